/*
 * Turns the flat list of triples a sweep has gathered into one complete SVG text; no file is
 * written here. The section picture first fits its window to the crossings, then paints the
 * zero-velocity curve, the dots, the axes and the legend. The map picture first fills a table of
 * colours indexed by start, then paints it as rows of rectangles under the axes and the legend.
 * Both send plane coordinates through the same View, so cells, dots, curves and ticks agree, and
 * later elements cover earlier ones.
 */
#include "sweep/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/number_text.hpp"
#include "equilibria/equilibria.hpp"
#include "svg/document.hpp"
#include "svg/number.hpp"
#include "svg/shapes.hpp"
#include "svg/ticks.hpp"
#include "svg/writer.hpp"
#include "systems/choice.hpp"

namespace sweep {

namespace {

// The picture's frame [px].
constexpr double width = 1000, height = 760;
// The plot ends at x = 730 and y = 670. The legend column at 770 and the units line at y = 740
// rely on that room, so a larger plot needs a larger frame.
constexpr double plot_left = 90, plot_top = 70, plot_width = 640, plot_height = 600;
constexpr double legend_left = 770;

// The shortest digits that read back, without an exponent where that reads well.
std::string shortest(double value) { return systems::plain(value); }

// A body's name as a picture writes it: "Earth", where the CSV has "earth".
std::string capitalised(std::string name) {
  // Only an ASCII small letter is changed; an empty name or one starting otherwise comes back as
  // it was.
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

std::string hex(int r, int g, int b) {
  // Seven characters and the terminator, which is enough only while each part is within 0 to 255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

// The plane's window and its pixels.
struct View {
  // Each hi must be greater than its lo, or the divisions below fail. SVG's y grows downwards, so
  // py measures from y_hi. Nothing is clamped: a point outside the window lands outside the plot.
  // With x from 0 to 2, x = 0.5 gives 90 + 0.25 * 640 = 250.
  double x_lo, x_hi, y_lo, y_hi;
  double px(double x) const { return plot_left + (x - x_lo) / (x_hi - x_lo) * plot_width; }
  double py(double y) const { return plot_top + (y_hi - y) / (y_hi - y_lo) * plot_height; }
};

// A span at least a little wide, widened by `pad` of itself on each side.
void widened(double& lo, double& hi, double pad) {
  // A span of no width would make View divide by zero. Both ends at 2 become 1.9 and 2.1; both at
  // 0 become -0.05 and 0.05.
  if (!(hi > lo)) {
    const double half = std::max(std::fabs(lo) * 0.05, 0.05);
    lo -= half, hi += half;
    return;
  }
  // Taken before either end moves, so both sides get the same margin: 1 to 3 with a pad of 0.08
  // becomes 0.84 to 3.16.
  const double d = (hi - lo) * pad;
  lo -= d, hi += d;
}

void axes(svg::Writer& w, const View& v, const std::string& x_name, const std::string& y_name) {
  w.element("rect", {{"x", plot_left},
                     {"y", plot_top},
                     {"width", plot_width},
                     {"height", plot_height},
                     {"fill", "none"},
                     {"stroke", "#888888"}});
  const double x_step = svg::tick_step(v.x_hi - v.x_lo, 7);
  for (double t : svg::ticks(v.x_lo, v.x_hi, x_step)) {
    const double x = v.px(t);
    svg::line(w, x, plot_top + plot_height, x, plot_top + plot_height + 5, "#888888");
    svg::text(w, x, plot_top + plot_height + 20, "tick", svg::tick_text(t, x_step),
              {{"text-anchor", "middle"}});
  }
  const double y_step = svg::tick_step(v.y_hi - v.y_lo, 7);
  for (double t : svg::ticks(v.y_lo, v.y_hi, y_step)) {
    const double y = v.py(t);
    svg::line(w, plot_left - 5, y, plot_left, y, "#888888");
    svg::text(w, plot_left - 8, y + 4, "tick", svg::tick_text(t, y_step), {{"text-anchor", "end"}});
  }
  svg::text(w, plot_left + plot_width / 2, plot_top + plot_height + 44, "axis", x_name,
            {{"text-anchor", "middle"}});
  const double mid = plot_top + plot_height / 2;
  // The rotation is about the text's own anchor, so the name turns in place and reads upwards,
  // centred on the plot's height.
  svg::text(w, plot_left - 62, mid, "axis", y_name,
            {{"text-anchor", "middle"},
             {"transform", "rotate(-90 " + svg::num(plot_left - 62) + " " + svg::num(mid) + ")"}});
}

std::string style() {
  return svg::common_style(20, 13) + ".tick{" + svg::font_size(11) + "}\n.axis{" +
         svg::font_size(13) + "}\n.legend{" + svg::font_size(12) + "}\n";
}

std::string system_line(const Options& options) {
  const Bodies& b = options.bodies;
  // The formatter is given one byte less than the buffer, which leaves room for the terminator put
  // where its text ends.
  char mu[32];
  *common::format_general(mu, mu + sizeof mu - 1, b.mu, 6).ptr = '\0';
  return capitalised(b.primary) + " and " + capitalised(b.secondary) + ", mu = " + mu +
         ", each start run to t = " + shortest(time_limit(options)) + " time units";
}

// The system's units under the plot, where it has them.
void units_line(svg::Writer& w, const Options& options) {
  const Bodies& b = options.bodies;
  if (b.length_unit.empty()) return;
  char days[32];
  *common::format_general(days, days + sizeof days - 1, b.days_per_time_unit, 6).ptr = '\0';
  svg::text(w, plot_left, plot_top + plot_height + 70, "legend",
            "1 distance unit = " + systems::grouped(b.distance) + " " + b.length_unit +
                ", the distance between the bodies; 1 time unit = " + days + " days");
}

// A palette of starts, told apart by hue.
std::string start_colour(std::int64_t start) {
  static const char* const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                        "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};
  // The colours repeat after ten: starts 3 and 13 look alike. A start must not be negative, as it
  // would index before the table.
  return colours[start % 10];
}

}  // namespace

// Needs options.jacobi to be set, as it is read without a test; only its first value counts, a
// section being at one C.
std::string section_picture(const Options& options, const std::vector<double>& data) {
  const double c = options.jacobi->first;
  const double mu = options.bodies.mu;
  // The window holds all but the farthest of the crossings (a few that
  // wander far out would leave the rest a speck): 0.5% cut from each end.
  std::vector<double> xs, vxs;
  // Comparing k + 2 with the size, rather than k with the size less 2, keeps an empty list from
  // wrapping round and skips an incomplete last triple.
  for (std::size_t k = 0; k + 2 < data.size(); k += 3) {
    xs.push_back(data[k + 1]);
    vxs.push_back(data[k + 2]);
  }
  double x_lo, x_hi, v_lo, v_hi;
  // Needs at least one value. It sorts x and vx each on its own, which breaks their pairing, so
  // the dots are drawn later from `data` and not from these copies.
  const auto spread = [](std::vector<double>& values, double& lo, double& hi) {
    std::sort(values.begin(), values.end());
    // Whole division: below 200 values nothing is cut; of 1000, five go at each end and the window
    // runs from values[5] to values[994].
    const std::size_t cut = values.size() / 200;
    lo = values[cut], hi = values[values.size() - 1 - cut];
  };
  if (!xs.empty()) {
    spread(xs, x_lo, x_hi);
    spread(vxs, v_lo, v_hi);
  } else {  // no crossing: the starts' span
    // The range may be given downwards, while the window needs its lower end first.
    x_lo = std::min(options.x0.first, options.x0.last);
    x_hi = std::max(options.x0.first, options.x0.last);
    v_lo = -1, v_hi = 1;
  }
  widened(x_lo, x_hi, 0.08);
  widened(v_lo, v_hi, 0.08);
  const View v{x_lo, x_hi, v_lo, v_hi};

  svg::Writer w;
  const std::string title = "Poincare section y = 0 at C = " + shortest(c);
  svg::start_document(w, {width, height, title, style()});
  svg::text(w, plot_left, 32, "title", title);
  svg::text(w, plot_left, 54, "subtitle", system_line(options));
  w.start("defs");
  // Crossings left out of the window are still drawn below, and this clip is what keeps them from
  // spilling over the labels and legend.
  w.start("clipPath", {{"id", "plane"}});
  w.element("rect",
            {{"x", plot_left}, {"y", plot_top}, {"width", plot_width}, {"height", plot_height}});
  w.end("clipPath");
  w.end("defs");

  // The zero-velocity boundary on the section: vx^2 = 2 Omega(x, 0) - C,
  // where vy is 0; no motion outside it.
  w.start("g", {{"clip-path", "url(#plane)"},
                {"fill", "none"},
                {"stroke", "#555555"},
                {"stroke-width", "1.2"},
                {"stroke-dasharray", "5 3"}});
  // The two roots of vx^2, the upper and the lower branch of the boundary.
  for (const double sign : {1.0, -1.0}) {
    std::string points;
    // Ends one unbroken piece of the curve. A space stands between points, so a piece with a
    // single point has none and is dropped.
    const auto flush = [&] {
      if (points.find(' ') != std::string::npos) w.element("polyline", {{"points", points}});
      points.clear();
    };
    constexpr int samples = 800;
    for (int k = 0; k <= samples; ++k) {
      const double x = x_lo + (x_hi - x_lo) * k / samples;
      const double room = equilibria::two_omega(mu, x, 0.0) - c;
      // Where motion is forbidden, or the value is not finite as at a body's centre, the piece
      // ends here; otherwise a straight line would bridge the gap.
      if (!(room >= 0) || !std::isfinite(room)) {
        flush();
        continue;
      }
      const double vx = sign * std::sqrt(room);
      if (!points.empty()) points += ' ';
      // Near a body the speed grows without bound. Holding it one unit beyond the window keeps the
      // coordinates moderate, and the clip hides the held part.
      points += svg::num(v.px(x)) + "," + svg::num(v.py(std::clamp(vx, v_lo - 1, v_hi + 1)));
    }
    flush();
  }
  w.end("g");

  // The crossings.
  w.start("g", {{"clip-path", "url(#plane)"}, {"stroke", "none"}});
  for (std::size_t k = 0; k + 2 < data.size(); k += 3) {
    w.element("circle", {{"cx", v.px(data[k + 1])},
                         {"cy", v.py(data[k + 2])},
                         {"r", "1.4"},
                         {"fill", start_colour(static_cast<std::int64_t>(data[k]))}});
  }
  w.end("g");
  // Outside the clipped groups, since the tick marks and names lie beyond the plot's edge.
  axes(w, v, "x [distance units]", "vx [distance units per time unit]");
  units_line(w, options);

  // The legend.
  double y = plot_top + 10;
  svg::text(w, legend_left, y, "axis", std::to_string(options.x0.count) + " starts on y = 0");
  svg::text(w, legend_left, y += 20, "legend",
            "x0 from " + shortest(options.x0.first) + " to " + shortest(options.x0.last));
  svg::text(w, legend_left, y += 18, "legend",
            std::string("vx = 0, vy ") + (options.positive ? "> 0" : "< 0") + " from C");
  // Counts every crossing in the list, those outside the window too.
  svg::text(w, legend_left, y += 18, "legend",
            std::to_string(data.size() / 3) + " crossings, " +
                (options.direction == Direction::up     ? "upward"
                 : options.direction == Direction::down ? "downward"
                                                        : "both ways"));
  svg::text(w, legend_left, y += 30, "legend", "dots: a colour per start");
  y += 22;
  svg::line(w, legend_left, y - 4, legend_left + 30, y - 4, "#555555",
            {{"stroke-dasharray", "5 3"}, {"stroke-width", "1.2"}});
  svg::text(w, legend_left + 38, y, "legend", "zero velocity (vy = 0)");
  w.end("svg");
  return w.str();
}

namespace {

// The colour of an outcome, an escape or an impact shaded by its time:
// dark early, light late (`late` from 0 to 1, in eight shades).
std::string outcome_colour(Outcome outcome, double late) {
  // The factor 7.999 keeps late = 1 in the eighth shade, where 8 would open a ninth beyond the
  // light end. So 0 gives 0, 0.5 gives 3/7 and 1 gives 1; times out of range are clamped first.
  const double shade = std::floor(std::clamp(late, 0.0, 1.0) * 7.999) / 7;  // 0 to 1
  // Moves each channel from dark to light by the shade: an escape at late = 0.5 has shade 3/7 and
  // becomes 72, 114, 158, or #48729e.
  const auto mix = [&](int dark_r, int dark_g, int dark_b, int light_r, int light_g, int light_b) {
    return hex(static_cast<int>(std::lround(dark_r + (light_r - dark_r) * shade)),
               static_cast<int>(std::lround(dark_g + (light_g - dark_g) * shade)),
               static_cast<int>(std::lround(dark_b + (light_b - dark_b) * shade)));
  };
  switch (outcome) {
    case Outcome::bound:
      return "#e8e8e8";
    case Outcome::escape:
      return mix(8, 48, 107, 158, 202, 225);
    case Outcome::impact_primary:
      return mix(103, 0, 13, 252, 146, 114);
    case Outcome::impact_secondary:
      return mix(0, 68, 27, 161, 217, 155);
    case Outcome::inside_primary:
    case Outcome::inside_secondary:
      return "#222222";
    case Outcome::forbidden:
      return "#ffffff";
  }
  // Reached only by a number that names no outcome, which the cast from the data allows.
  return "#ffffff";
}

}  // namespace

std::string map_picture(const Options& options, const std::vector<double>& data) {
  // One of the two ranges must be set; jacobi wins where both are.
  const Range& inner = options.jacobi ? *options.jacobi : *options.vy0;
  const std::int64_t columns = options.x0.count, rows = inner.count;
  // Each start a cell about its value; the window one cell wider.
  const auto span = [](const Range& r, double& lo, double& hi) {
    lo = std::min(r.first, r.last), hi = std::max(r.first, r.last);
    // Half a cell on each side puts each value at its cell's centre: 0, 1, 2 give a window from
    // -0.5 to 2.5. A single value has no spacing, so it gets a fixed width.
    const double half = r.count > 1 ? (hi - lo) / static_cast<double>(r.count - 1) / 2 : 0.05;
    lo -= half, hi += half;
  };
  View v{};
  span(options.x0, v.x_lo, v.x_hi);
  span(inner, v.y_lo, v.y_hi);
  const double until = time_limit(options);
  // A start absent from the data stays white.
  std::vector<std::string> colours(static_cast<std::size_t>(columns * rows), "#ffffff");
  for (std::size_t k = 0; k + 2 < data.size(); k += 3) {
    const auto index = static_cast<std::size_t>(data[k]);
    // An index beyond the grid is ignored rather than written past the table.
    if (index < colours.size()) {
      colours[index] = outcome_colour(static_cast<Outcome>(static_cast<int>(data[k + 1])),
                                      until > 0 ? data[k + 2] / until : 0);
    }
  }

  svg::Writer w;
  const std::string title =
      "What becomes of " + std::to_string(columns * rows) + " starts on y = 0";
  svg::start_document(w, {width, height, title, style()});
  svg::text(w, plot_left, 32, "title", title);
  svg::text(w, plot_left, 54, "subtitle", system_line(options));
  // The cells, row by row (the grid's inner coordinate upwards), cells of a
  // colour side by side as one rectangle.
  const double cell_w = plot_width / static_cast<double>(columns);
  const double cell_h = plot_height / static_cast<double>(rows);
  const bool downwards = inner.last < inner.first;
  const bool leftwards = options.x0.last < options.x0.first;
  w.start("g", {{"shape-rendering", "crispEdges"}, {"stroke", "none"}});
  for (std::int64_t j = 0; j < rows; ++j) {
    // The axis always grows upwards, whichever way the range runs. With three rows, j = 0 goes to
    // row 2 from the top if the range ascends, to row 0 if it descends.
    const std::int64_t row = downwards ? j : rows - 1 - j;  // from the top
    for (std::int64_t i = 0; i < columns;) {
      const auto colour = [&](std::int64_t at) -> const std::string& {
        // `at` counts columns from the left of the picture; for a descending x0 the leftmost
        // column is the last start.
        const std::int64_t x_index = leftwards ? columns - 1 - at : at;
        // The inner coordinate runs fastest in the numbering: with three rows, x index 2 and j = 1
        // is start 7.
        return colours[static_cast<std::size_t>(x_index * rows + j)];
      };
      // Begins past i, so each pass moves on by at least one column. Colours A A B B A give
      // rectangles 2, 2 and 1 wide.
      std::int64_t end = i + 1;
      while (end < columns && colour(end) == colour(i)) ++end;
      // The extra 0.3 px makes neighbours overlap, so no hairline of background shows between
      // them.
      w.element("rect", {{"x", plot_left + static_cast<double>(i) * cell_w},
                         {"y", plot_top + static_cast<double>(row) * cell_h},
                         {"width", static_cast<double>(end - i) * cell_w + 0.3},
                         {"height", cell_h + 0.3},
                         {"fill", colour(i)}});
      i = end;
    }
  }
  w.end("g");
  // Drawn after the cells, so that the frame covers their slight overhang.
  axes(w, v, "x0 [distance units]",
       options.jacobi ? "Jacobi constant C [distance units^2 per time unit^2]"
                      : "vy0 [distance units per time unit]");
  units_line(w, options);

  // The legend: each outcome, and the shades of time.
  double y = plot_top + 10;
  svg::text(w, legend_left, y, "axis", "Outcome");
  // Moves y down before drawing, so the order of the calls is the order of the legend.
  const auto entry = [&](const std::string& colour, const std::string& what) {
    y += 24;
    w.element("rect", {{"x", legend_left},
                       {"y", y - 12},
                       {"width", 16},
                       {"height", 16},
                       {"fill", colour},
                       {"stroke", "#888888"}});
    svg::text(w, legend_left + 24, y + 1, "legend", what);
  };
  // Time 0 picks the darkest shade as the key colour of an escape or impact.
  entry(outcome_colour(Outcome::escape, 0),
        "escape beyond " + shortest(options.bodies.escape_radius));
  entry(outcome_colour(Outcome::impact_primary, 0),
        "impact on " + capitalised(options.bodies.primary));
  entry(outcome_colour(Outcome::impact_secondary, 0),
        "impact on " + capitalised(options.bodies.secondary));
  entry(outcome_colour(Outcome::bound, 0), "bound (neither)");
  // One entry serves both bodies, as both inside outcomes share a colour.
  entry(outcome_colour(Outcome::inside_primary, 0), "starts inside a body");
  if (options.jacobi) entry(outcome_colour(Outcome::forbidden, 0), "no motion at C");
  y += 40;
  svg::text(w, legend_left, y, "axis", "Time of the escape or impact");
  y += 14;
  // The middle of each eighth falls clear of the steps between shades, so each of the eight
  // appears once. The strip is 8 * 22 = 176 px long, where the end time is aligned.
  for (int s = 0; s < 8; ++s) {
    w.element("rect", {{"x", legend_left + s * 22},
                       {"y", y},
                       {"width", 22},
                       {"height", 14},
                       {"fill", outcome_colour(Outcome::escape, (s + 0.5) / 8)}});
  }
  svg::text(w, legend_left, y + 30, "legend", "0");
  svg::text(w, legend_left + 176, y + 30, "legend", shortest(until), {{"text-anchor", "end"}});
  svg::text(w, legend_left, y + 50, "legend", "dark early, light late");
  w.end("svg");
  return w.str();
}

}  // namespace sweep
