#include "accuracy/accuracy_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "accuracy/units.hpp"
#include "selvorin/constants.hpp"
#include "selvorin/run.hpp"
#include "svg/document.hpp"
#include "svg/number.hpp"
#include "svg/shapes.hpp"
#include "svg/text.hpp"
#include "svg/ticks.hpp"
#include "svg/writer.hpp"

namespace selvorin::accuracy {

namespace {

// Layout [px]: 800 wide, as the README shows it.
constexpr double width = 800;
constexpr double left = 84;           // of the plot areas
constexpr double right = width - 22;  // of the plot areas
constexpr double drift_top = 118;     // panel A, the whole width
constexpr double drift_bottom = 348;
constexpr double lower_top = 448;  // panels B and C, side by side
constexpr double lower_bottom = 668;
constexpr double split_gap = 116;  // between B and C, room for C's axis
constexpr double notes_top = 742;
constexpr double note_line = 16;
constexpr double notes_left = 24;

// Text [px].
constexpr double title_size = 19;
constexpr double subtitle_size = 13;
constexpr double panel_title_size = 14.5;
constexpr double axis_title_size = 13;
constexpr double tick_size = 12;
constexpr double note_size = 12.5;

// One colour per run, the same in every panel (Okabe and Ito's palette,
// told apart also by the colour-blind), from the built-in step down.
constexpr const char* step_colours[] = {"#d55e00", "#e69f00", "#009e73", "#0072b2"};
constexpr const char* converged_colour = "#222222";
constexpr const char* pass_line_colour = "#9aa3ad";

// ---- text ---------------------------------------------------------------------

using svg::Attributes;
using svg::line;
using svg::num;
using svg::printed;
using svg::Writer;

// 10 with the exponent raised, as a tspan: "10<sup>-6</sup>", in a text
// element of class `cls` at (x, y).
void power_of_ten(Writer& w, double x, double y, const std::string& cls, int exponent,
                  const Attributes& more) {
  const std::string sign = exponent < 0 ? "\u2212" : "";
  w.start_text("text", svg::joined({{"x", x}, {"y", y}, {"class", cls}}, more));
  w.text("10");
  w.element("tspan", {{"dy", "-5"}, {"font-size", "9"}}, sign + std::to_string(std::abs(exponent)));
  w.end("text");
}

// ---- axes -----------------------------------------------------------------------

// One axis of a panel: values lo..hi onto pixels from..to, linear or
// logarithmic.
struct Axis {
  double lo, hi;    // [the quantity's unit]
  double from, to;  // [px]: where lo and hi go
  bool log;

  double at(double v) const {
    const double f = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo))
                         : (v - lo) / (hi - lo);
    return from + f * (to - from);
  }
  // Inside the axis's range, with a little slack for rounding.
  bool holds(double v) const {
    const double slack = 1e-9 * std::fabs(hi - lo);
    return v >= std::min(lo, hi) - slack && v <= std::max(lo, hi) + slack;
  }
};

struct Panel {
  Axis x, y;
  std::string id;  // prefix of the element ids and classes
};

// A tick of axis `name` ("x" or "y") of the panel with its value in
// data-value, so that a reader of the document can map it back; labelled
// `label`, or 10 to the power `exponent` where the label is empty.
void tick(Writer& w, const Panel& p, char name, double value, const std::string& label, bool grid,
          int exponent = 0) {
  const std::string cls = p.id + "-" + name + "-tick tick";
  const std::string data = printed("%.17g", value);
  double x, y;
  std::string anchor;
  if (name == 'x') {
    const double px = p.x.at(value);
    if (grid) line(w, px, p.y.to, px, p.y.from, "#e6e9ee");
    line(w, px, p.y.from, px, p.y.from + 5, "#444444");
    x = px, y = p.y.from + 19, anchor = "middle";
  } else {
    const double py = p.y.at(value);
    if (grid) line(w, p.x.from, py, p.x.to, py, "#e6e9ee");
    line(w, p.x.from - 5, py, p.x.from, py, "#444444");
    x = p.x.from - 8, y = py + 4, anchor = "end";
  }
  const Attributes more = {{"text-anchor", anchor}, {"data-value", data}};
  if (label.empty()) {
    power_of_ten(w, x, y, cls, exponent, more);
  } else {
    svg::text(w, x, y, cls, label, more);
  }
}

void minor_tick(Writer& w, const Panel& p, char name, double value) {
  if (name == 'x') {
    const double px = p.x.at(value);
    line(w, px, p.y.from, px, p.y.from + 3, "#666666");
    return;
  }
  const double py = p.y.at(value);
  line(w, p.x.from - 3, py, p.x.from, py, "#666666");
}

// Decades on a log axis, labelled every `every` decades, the others short.
void log_ticks(Writer& w, const Panel& p, char name, int every) {
  const Axis& a = name == 'x' ? p.x : p.y;
  const int first = static_cast<int>(std::ceil(std::log10(a.lo) - 1e-9));
  const int last = static_cast<int>(std::floor(std::log10(a.hi) + 1e-9));
  for (int e = first; e <= last; ++e) {
    const double value = std::pow(10.0, e);
    if (e % every == 0) {
      tick(w, p, name, value, "", true, e);
    } else {
      minor_tick(w, p, name, value);
    }
  }
}

void linear_ticks(Writer& w, const Panel& p, char name, int most) {
  const Axis& a = name == 'x' ? p.x : p.y;
  const double step = svg::tick_step(a.hi - a.lo, most);
  for (const double v : svg::ticks(a.lo, a.hi, step)) {
    tick(w, p, name, v, svg::tick_text(v, step), true);
  }
}

void frame_of(Writer& w, const Panel& p) {
  w.element("rect", {{"x", p.x.from},
                     {"y", p.y.to},
                     {"width", p.x.to - p.x.from},
                     {"height", p.y.from - p.y.to},
                     {"fill", "none"},
                     {"stroke", "#555555"}});
}

void background_of(Writer& w, const Panel& p) {
  w.element("rect", {{"x", p.x.from},
                     {"y", p.y.to},
                     {"width", p.x.to - p.x.from},
                     {"height", p.y.from - p.y.to},
                     {"fill", "#fbfcfe"}});
}

void titles(Writer& w, const Panel& p, const std::string& letter_and_title,
            const std::string& x_title, const std::string& y_title, double y_title_offset) {
  svg::text(w, p.x.from, p.y.to - 12, "panel-title", letter_and_title, {{"id", p.id + "-title"}});
  svg::text(w, (p.x.from + p.x.to) / 2, p.y.from + 40, "axis-title", x_title,
            {{"text-anchor", "middle"}, {"id", p.id + "-x-title"}});
  // One or two lines, the first outermost.
  const double ty = (p.y.from + p.y.to) / 2;
  std::size_t begin = 0;
  for (int k = 0; begin <= y_title.size(); ++k) {
    const std::size_t end = std::min(y_title.find('\n', begin), y_title.size());
    const double tx = p.x.from - y_title_offset + k * (axis_title_size + 3);
    svg::text(w, tx, ty, "axis-title", y_title.substr(begin, end - begin),
              {{"text-anchor", "middle"},
               {"id", p.id + "-y-title" + (k > 0 ? "-" + std::to_string(k + 1) : "")},
               {"transform", "rotate(-90 " + num(tx) + " " + num(ty) + ")"}});
    begin = end + 1;
  }
}

// ---- the runs as the picture sees them --------------------------------------------

struct Run {
  std::string name;  // in the legend
  std::string key;   // in the element ids
  const char* colour;
  double step;  // [time units]; 0 for the converged run
  const DriftTrack* drift;
  std::vector<Approach> passes;
  Approach perigee;
  double x, y;  // the end [distance units]
};

std::vector<Run> runs_of(const Runs& runs) {
  std::vector<Run> out;
  for (std::size_t k = 0; k < runs.trials.size(); ++k) {
    const Trial& t = runs.trials[k];
    const std::string step = printed("%g", t.step);
    out.push_back({step + (k == 0 ? " (the run's)" : ""), step,
                   step_colours[k % std::size(step_colours)], t.step, &t.drift_track, t.passes,
                   t.perigee, t.x, t.y});
  }
  if (runs.converged) {
    const Converged& c = *runs.converged;
    out.push_back({"converged (dopri5)", "converged", converged_colour, 0, &c.drift_track, c.passes,
                   c.perigee, c.end[0], c.end[1]});
  }
  return out;
}

// ---- the legend -------------------------------------------------------------------

void legend(Writer& w, const std::vector<Run>& runs, double y) {
  w.start("g", {{"id", "legend"}});
  svg::text(w, left, y, "legend bold", "Step:");
  double x = left + 48;
  for (const Run& r : runs) {
    line(w, x, y - 4, x + 26, y - 4, r.colour, {{"stroke-width", r.step == 0 ? 1.6 : 2.4}});
    w.element("circle", {{"cx", x + 13}, {"cy", y - 4}, {"r", "3.5"}, {"fill", r.colour}});
    svg::text(w, x + 32, y, "legend", r.name);
    x += 32 + svg::text_width(r.name, axis_title_size, false) + 14;
  }
  w.end("g");
}

// ---- A: the drift of the Jacobi constant over the run -------------------------------

// `pass_times`: when the run's passes by the Earth are closest [time units].
void drift_panel(Writer& w, const std::vector<Run>& runs, const std::vector<double>& pass_times,
                 double t_end) {
  double smallest = 1, largest = 0;
  for (const Run& r : runs) {
    for (const double d : r.drift->largest) {
      if (d > 0) smallest = std::min(smallest, d);
      largest = std::max(largest, d);
    }
  }
  // Whole decades around what is drawn; a drift of exactly 0 sits on the floor.
  // The largest drift stays a third of a decade below the top, clear of the
  // frame, which would hide it.
  const double floor = std::pow(10.0, std::floor(std::log10(std::max(smallest, 1e-18))));
  const double ceiling =
      std::pow(10.0, std::ceil(std::log10(std::max(largest, 10 * floor)) + 1.0 / 3));
  const Panel p{{0, days(t_end), left, right, false},
                {floor, ceiling, drift_bottom, drift_top, true},
                "drift"};
  w.start("g", {{"id", "drift-panel"}});
  background_of(w, p);
  linear_ticks(w, p, 'x', 10);
  log_ticks(w, p, 'y', 2);
  // The passes by the Earth, where the drift jumps.
  for (std::size_t k = 0; k < pass_times.size(); ++k) {
    const double day = days(pass_times[k]);
    const double px = p.x.at(day);
    line(w, px, drift_top, px, drift_bottom, pass_line_colour,
         {{"stroke-dasharray", "5 4"}, {"class", "pass-line"}, {"data-day", printed("%.4f", day)}});
    svg::text(w, px + 4, drift_bottom - 8, "pass-label",
              "pass " + std::to_string(k + 1) + ", day " + printed("%.2f", day));
  }
  for (const Run& r : runs) {
    const DriftTrack& track = *r.drift;
    std::string points;
    for (std::size_t k = 0; k < track.largest.size(); ++k) {
      const double t = std::min((k + 0.5) * track.stretch, t_end);  // the middle of the stretch
      const double d = std::clamp(track.largest[k], floor, ceiling);
      points += num(p.x.at(days(t))) + "," + num(p.y.at(d)) + " ";
    }
    w.element("polyline", {{"id", "drift-" + r.key},
                           {"class", "drift"},
                           {"points", points},
                           {"fill", "none"},
                           {"stroke", r.colour},
                           {"stroke-width", r.step == 0 ? "1.3" : "1.8"},
                           {"stroke-linejoin", "round"}});
  }
  frame_of(w, p);
  titles(w, p, "A   Drift of the Jacobi constant at each step", "time from the start  [days]",
         "largest |C \u2212 C(0)| in each hour\n[(distance unit / time unit)\u00b2]", 64);
  w.end("g");
}

// ---- B: the error of the end against the step ------------------------------------------

// The least-squares slope of log error against log step.
double fitted_slope(const std::vector<double>& steps, const std::vector<double>& errors) {
  const double n = static_cast<double>(steps.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const double x = std::log(steps[k]), y = std::log(errors[k]);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void order_panel(Writer& w, const std::vector<Run>& runs, const Run& reference, double panel_right,
                 std::vector<std::string>& notes) {
  std::vector<double> steps, errors;
  std::vector<const Run*> shown;
  for (const Run& r : runs) {
    if (r.step == 0 || &r == &reference) continue;
    steps.push_back(r.step);
    errors.push_back(std::hypot(r.x - reference.x, r.y - reference.y));
    shown.push_back(&r);
  }
  if (steps.size() < 2) return;
  const auto [least_error, most_error] = std::minmax_element(errors.begin(), errors.end());
  const Panel p{{steps.back() / 1.5, steps.front() * 1.5, left, panel_right, true},
                {std::pow(10.0, std::floor(std::log10(*least_error)) - 1),
                 std::pow(10.0, std::ceil(std::log10(*most_error))), lower_bottom, lower_top, true},
                "order"};
  w.start("g", {{"id", "order-panel"}});
  background_of(w, p);
  // The steps themselves, where the points are: h, h/2, ...
  for (std::size_t k = 0; k < steps.size(); ++k) {
    tick(w, p, 'x', steps[k], k == 0 ? "h" : "h/" + std::to_string(1 << k), true);
  }
  log_ticks(w, p, 'y', 1);
  // Slope 4 through the finest point: error = e_finest (h / h_finest)^4.
  const double h0 = steps.back(), e0 = errors.back(), h1 = steps.front();
  const double e1 = e0 * std::pow(h1 / h0, 4);
  const double below = 1.0 / 3;  // beside the points, not on them
  line(w, p.x.at(h0), p.y.at(e0 * below), p.x.at(h1), p.y.at(e1 * below), "#555555",
       {{"id", "slope-4"}, {"stroke-width", "1.4"}, {"stroke-dasharray", "7 4"}});
  // Its label along it, on the side away from the points.
  const double ax = p.x.at(h1) - p.x.at(h0), ay = p.y.at(e1) - p.y.at(e0);
  const double length = std::hypot(ax, ay);
  const double ux = ax / length, uy = ay / length;
  const double lx = p.x.at(h0) + 0.12 * ax - uy * 14, ly = p.y.at(e0 * below) + 0.12 * ay + ux * 14;
  svg::text(w, lx, ly, "slope-label", "slope 4: 16\u00d7 less per halving",
            {{"id", "slope-4-label"},
             {"transform", "rotate(" + num(std::atan2(uy, ux) * 180 / std::acos(-1.0)) + " " +
                               num(lx) + " " + num(ly) + ")"}});
  std::string d;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    d += (k == 0 ? "M " : " L ") + num(p.x.at(steps[k])) + "," + num(p.y.at(errors[k]));
  }
  w.element("path", {{"id", "end-error"},
                     {"d", d},
                     {"fill", "none"},
                     {"stroke", "#333333"},
                     {"stroke-width", "1.4"}});
  for (std::size_t k = 0; k < steps.size(); ++k) {
    w.element("circle", {{"class", "end-error-point"},
                         {"data-step", printed("%g", steps[k])},
                         {"data-error", printed("%.6e", errors[k])},
                         {"cx", p.x.at(steps[k])},
                         {"cy", p.y.at(errors[k])},
                         {"r", "5"},
                         {"fill", shown[k]->colour},
                         {"stroke", "#ffffff"},
                         {"stroke-width", "1.2"}});
  }
  const double slope = fitted_slope(steps, errors);
  const double per_halving = std::pow(errors.front() / errors.back(), 1.0 / (steps.size() - 1));
  // In the lower right corner, which the points, falling to the left, leave free.
  svg::text(w, p.x.to - 10, p.y.from - 10, "panel-note",
            "measured: slope " + printed("%.2f", slope) + ", " + printed("%.0f", per_halving) +
                "\u00d7 less per halving",
            {{"id", "order-measured"}, {"text-anchor", "end"}});
  frame_of(w, p);
  const bool converged = reference.step == 0;
  titles(w, p, "B   Error of the end after 43.5 days", "step  [h = 0.001 time units = 6.3 minutes]",
         converged ? "end vs converged end  [distance units]"
                   : "end vs the finest run  [distance units]",
         52);
  notes.push_back(std::string("B: the distance of each run's end from the ") +
                  (converged ? "converged run's" : "finest run's") +
                  " (10\u207b\u00b3 distance units = 238 miles). The dashed line has slope 4, "
                  "RK4's order, a third below the points; here the error falls faster than that.");
  w.end("g");
}

// ---- C: the depth of each pass by the Earth ------------------------------------------------

void passes_panel(Writer& w, const std::vector<Run>& runs, const Run* converged,
                  const std::vector<double>& pass_times, double panel_left,
                  std::vector<std::string>& notes) {
  std::size_t count = 0;
  double shallowest = 0, deepest = 1e300;
  for (const Run& r : runs) {
    count = std::max(count, r.passes.size());
    for (const Approach& a : r.passes) {
      shallowest = std::max(shallowest, miles(a.distance));
      deepest = std::min(deepest, miles(a.distance));
    }
  }
  if (count == 0) return;
  // Five-mile ticks, a little room above and below.
  const double lo = std::floor((deepest - 2) / 5) * 5, hi = std::ceil((shallowest + 2) / 5) * 5;
  const Panel p{{0.5, count + 0.5, panel_left, right, false},
                {lo, hi, lower_bottom, lower_top, false},
                "passes"};
  w.start("g", {{"id", "passes-panel"}});
  background_of(w, p);
  linear_ticks(w, p, 'y', 8);
  for (std::size_t k = 0; k < count; ++k) {
    const double px = p.x.at(k + 1.0);
    const int pass = static_cast<int>(k + 1);
    line(w, px, lower_bottom, px, lower_bottom + 5, "#444444");
    svg::text(w, px, lower_bottom + 19, "passes-x-tick tick", "pass " + std::to_string(pass),
              {{"text-anchor", "middle"}, {"data-value", pass}});
    if (k < pass_times.size()) {
      svg::text(w, px, lower_bottom + 34, "passes-x-day tick",
                "day " + printed("%.2f", days(pass_times[k])), {{"text-anchor", "middle"}});
    }
  }
  if (converged && !converged->passes.empty()) {
    const double depth = miles(converged->perigee.distance);
    line(w, p.x.from, p.y.at(depth), p.x.to, p.y.at(depth), converged_colour,
         {{"id", "passes-converged"},
          {"stroke-width", "1.3"},
          {"stroke-dasharray", "6 3"},
          {"data-miles", printed("%.4f", depth)}});
    svg::text(w, p.x.from + 6, p.y.at(depth) + 19, "panel-note",
              "converged: " + printed("%.2f", depth) + " miles at every pass",
              {{"id", "passes-converged-label"}});
  }
  // The runs side by side at each pass, the built-in step leftmost.
  std::size_t fixed = 0;
  for (const Run& r : runs) fixed += r.step != 0;
  const double spread = 17;  // [px] between runs
  std::size_t index = 0;
  for (const Run& r : runs) {
    if (r.step == 0) continue;
    const double shift = (static_cast<double>(index++) - (fixed - 1) / 2.0) * spread;
    for (std::size_t k = 0; k < r.passes.size(); ++k) {
      const Approach& a = r.passes[k];
      const double cx = p.x.at(k + 1.0) + shift, cy = p.y.at(miles(a.distance));
      const bool perigee = a.t == r.perigee.t && a.distance == r.perigee.distance;
      const Attributes data = {{"data-step", r.key},
                               {"data-pass", static_cast<int>(k + 1)},
                               {"data-miles", printed("%.4f", miles(a.distance))}};
      if (perigee) {
        w.element("circle", svg::joined(svg::joined({{"class", "passes-perigee"}}, data),
                                        {{"cx", cx},
                                         {"cy", cy},
                                         {"r", "8"},
                                         {"fill", "none"},
                                         {"stroke", r.colour},
                                         {"stroke-width", "2"}}));
      }
      if (perigee && index == 1) {
        // The run's own step: this is the perigee the report gives.
        svg::text(w, cx - 9, cy - 13, "panel-note",
                  "the report's perigee, " + printed("%.2f", miles(a.distance)) + " miles",
                  {{"id", "passes-report-perigee"}});
      }
      w.element("circle", svg::joined(svg::joined({{"class", "pass-point"}}, data),
                                      {{"cx", cx}, {"cy", cy}, {"r", "4"}, {"fill", r.colour}}));
    }
  }
  frame_of(w, p);
  titles(w, p, "C   Depth of each pass by the Earth", "",
         "nearest step point of the pass\n[miles from the Earth's centre]", 66);
  notes.push_back(
      "C: the nearest step point of each pass, as the report's search sees it; ringed, the "
      "deepest of each run, its perigee. The true passes are equally deep, so the step's errors "
      "choose the perigee: a step point falls up to half a step (880 miles at step 0.001) from "
      "the lowest point, and the coarser runs' paths drift.");
  w.end("g");
}

std::string style() {
  auto size = svg::font_size;
  return svg::common_style(title_size, subtitle_size) + ".panel-title{" + size(panel_title_size) +
         "font-weight:bold;}\n"
         ".axis-title{" +
         size(axis_title_size) +
         "}\n"
         ".tick{" +
         size(tick_size) +
         "fill:#444444;}\n"
         ".legend{" +
         size(axis_title_size) +
         "}\n"
         ".pass-label,.slope-label,.panel-note{" +
         size(tick_size) +
         "fill:#444444;}\n"
         ".note{" +
         size(note_size) + "fill:#555555;}\n";
}

}  // namespace

std::string draw_accuracy_picture(const Runs& runs) {
  const std::vector<Run> shown = runs_of(runs);
  const double t_end = steps * step_size;
  const Run* converged = runs.converged ? &shown.back() : nullptr;
  const Run& reference = converged ? *converged : shown[runs.trials.size() - 1];
  std::vector<std::string> notes;

  Writer body;
  svg::text(body, left, 30, "title", "How accurate is the run? The built-in start at four steps");
  svg::text(
      body, left, 52, "subtitle",
      std::string("RK4 at the run's step (0.001 time units) and at 1/2, 1/4, 1/8 of it, over ") +
          printed("%.1f", days(t_end)) + " days" + (converged ? ", beside a converged run" : ""));
  legend(body, shown, 80);
  // The days of the passes are the run's own, by the rule the orbit picture
  // applies to the report's rows: both pictures show the same digits.
  const std::vector<double>& pass_times = runs.trials.front().pass_times;
  drift_panel(body, shown, pass_times, t_end);
  const double split = left + (right - left - split_gap) / 2;
  order_panel(body, shown, reference, split, notes);
  passes_panel(body, shown, converged, pass_times, split + split_gap, notes);
  notes.insert(notes.begin(),
               "A: the Jacobi constant C = x\u00b2 + y\u00b2 + 2(1\u2212\u03bc)/r\u2081 + "
               "2\u03bc/r\u2082 \u2212 v\u00b2 is fixed on the true path; every run's drift "
               "jumps at the three passes by the Earth, where the path bends hardest.");
  double y = notes_top;
  for (const std::string& paragraph : notes) {
    for (const std::string& text : svg::wrapped(paragraph, width - 2 * notes_left, note_size)) {
      svg::text(body, notes_left, y, "note", text);
      y += note_line;
    }
    y += 4;
  }
  const double height = y + 10;
  Writer svg;
  const std::string sheet = style();
  svg::start_document(svg,
                      {width, height, "Selvorin: how accurate the run is, at four steps", sheet});
  svg.append(body);
  svg.end("svg");
  return svg.str();
}

}  // namespace selvorin::accuracy
