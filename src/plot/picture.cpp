#include "plot/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "plot/frame.hpp"
#include "plot/labels.hpp"
#include "plot/passes.hpp"
#include "selvorin/constants.hpp"
#include "svg/number.hpp"
#include "svg/shapes.hpp"
#include "svg/text.hpp"
#include "svg/ticks.hpp"
#include "svg/writer.hpp"

namespace plot {

namespace {

using selvorin::days_per_time_unit;
using selvorin::earth_moon_mu;
using selvorin::earth_radius_miles;
constexpr double miles_per_unit = selvorin::miles_per_distance_unit;
constexpr double moon_radius_miles = 1080;  // [miles], the Moon's mean radius of 1737.4 km

// Layout [px].
constexpr double margin_left = 86;
constexpr double margin_top = 104;
constexpr double margin_bottom = 72;
constexpr double margin_right = 24;
constexpr double plot_max_width = 900;
constexpr double plot_max_height = 560;
constexpr double plot_padding = 0.05;  // around what is drawn, of the larger span
constexpr double least_aspect = 0.45;  // the shorter side of the plot to the longer
constexpr double panel_gap = 32;
constexpr double panel_width = 440;  // the legend's, below the plot
constexpr double band_gap = 14;      // from the x title to the inset and the legend
constexpr int most_ticks = 12;  // on the longer axis
constexpr int rows_per_arrow = 125;  // a direction arrow every 125 trace rows
constexpr int days_per_day_label = 5;  // a day tick every day, labelled every fifth

// The enlargement of the Earth's surroundings, drawn where a pass comes
// within near_earth Earth radii: a square about the Earth, its half-side
// inset_reach times the nearest pass's distance (at least inset_least_reach
// Earth radii), shown inset_side px wide below the plot, when that enlarges
// the plot least_zoom times or more and its frame in the plot is at least
// least_marker px across.
constexpr double near_earth = 10;         // [Earth radii]
constexpr double inset_reach = 3.5;
constexpr double inset_least_reach = 3;   // [Earth radii]
constexpr double inset_side = 380;        // [px]
constexpr double inset_head = 34;         // heading above the square [px]
constexpr double inset_foot = 64;         // scale bar and note below it [px]
constexpr double least_zoom = 2;
constexpr double least_marker = 12;       // [px]

// Marks [px].
constexpr double start_radius = 7;
constexpr double perigee_radius = 5;
constexpr double return_radius = 3.5;
constexpr double moon_ring_radius = 9;
constexpr double end_half_side = 4;
constexpr double arrow_length = 11;
constexpr double arrow_half_width = 4.5;
constexpr double arrow_spacing = 60;  // least distance between two arrows
constexpr double day_tick_half = 4;    // across the path, either side
constexpr double labelled_tick_half = 7;

// Text [px].
constexpr double title_size = 26;
constexpr double subtitle_size = 16;
// Read at about 800 px, the picture is shown at some 0.8 of its size.
constexpr double tick_size = 14;
constexpr double label_size = 15;
constexpr double label_line = 19;  // baseline to baseline
constexpr double label_pad = 5;
constexpr double note_size = 14;
constexpr double note_line = 19;
constexpr double day_label_size = 14.5;
constexpr double day_label_pad = 2;

constexpr const char* path_colour = "#1f4e9c";
constexpr const char* earth_colour = "#2f80d1";
constexpr const char* moon_colour = "#8c8c8c";
constexpr const char* start_colour = "#1a9641";
constexpr const char* perigee_colour = "#d7301f";
constexpr const char* return_colour = "#f08c00";
constexpr const char* end_colour = "#3c3c3c";
constexpr const char* day_colour = "#7a2e8e";
constexpr const char* marker_colour = "#4d4d4d";
// The passes in the enlargement, each its own colour and width: a later
// pass along an earlier one's track is drawn narrower on top of it.
constexpr const char* pass_colours[] = {"#1f4e9c", "#e66101", "#1b9e77", "#7b3294"};
constexpr double widest_pass = 5.5;    // [px]
constexpr double narrowest_pass = 1.8;
constexpr double pass_narrowing = 1.85;

// ---- text -----------------------------------------------------------------

using svg::Attributes;
using svg::line;
using svg::num;
using svg::text_width;
using svg::Writer;

void text_at(Writer& w, double x, double y, std::string_view cls, std::string_view content,
             const Attributes& more = {}) {
  svg::text(w, x, y, cls, content, more);
}

std::string with_commas(double whole_number) {
  const long value = std::lround(whole_number);
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
    text += digits[k];
  }
  return text;
}

// Miles on the scale bar: with commas, or as "5e154" where that would run long.
std::string miles_text(double miles) {
  return miles < 1e10 ? with_commas(miles) : svg::tick_text(miles, miles);
}

std::string days_text(int step) {  // the time of a step [days], two decimals
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", step * days_per_time_unit / steps_per_time_unit);
  return text;
}

// ---- the picture ------------------------------------------------------------

struct Mark {
  Point at;       // [px]
  double radius;  // [px]
};

struct Label {
  std::string id;
  std::vector<std::string> lines;  // the first one bold
};

class Picture {
 public:
  Picture(const ParsedReport& report, const std::string& source_name)
      : report_(report),
        source_(svg::readable(std::filesystem::path(source_name).filename().string())) {}

  std::string draw() {
    fit();
    axes();
    trajectory();
    day_ticks();
    bodies();
    marks();
    inset_marker();
    // The day labels first: they must stand by their ticks, while the
    // others may stand off with a leader.
    day_labels();
    labels();
    inset();
    legend();
    // The height is known once the legend is laid out.
    Writer doc = head();
    doc.append(svg_);
    doc.end("svg");
    return doc.str();
  }

 private:
  // The region shown: everything drawn, padded, with equal scale on both axes.
  void fit() {
    Bounds b{report_.trace[0].x, report_.trace[0].x, report_.trace[0].y, report_.trace[0].y};
    for (const TracePoint& row : report_.trace) include_disc(b, row.x, row.y, 0);
    include_disc(b, selvorin::start_x, selvorin::start_y, 0);
    include_disc(b, -earth_moon_mu, 0, earth_radius_miles / miles_per_unit);
    include_disc(b, 1 - earth_moon_mu, 0, moon_radius_miles / miles_per_unit);
    const double pad = plot_padding * std::max(b.xmax - b.xmin, b.ymax - b.ymin);
    b = {b.xmin - pad, b.xmax + pad, b.ymin - pad, b.ymax + pad};
    widen(b.xmin, b.xmax, least_aspect * (b.ymax - b.ymin));
    widen(b.ymin, b.ymax, least_aspect * (b.xmax - b.xmin));
    frame_ = fit_frame(b, plot_max_width, plot_max_height, margin_left, margin_top);
    // Room for the y labels and the axis title beside them, which labels far
    // out ("\u22122.5e152") need more of: 14 px from the title's baseline to
    // the picture's edge.
    frame_.left = std::max(margin_left, y_title_offset() + 14);
    scene_.area = {frame_.left + 4, frame_.top + 4, frame_.width() - 8, frame_.height() - 8};
    // Below the plot and its x title: the enlargement, if any, and the legend.
    const double band_top = frame_.top + frame_.height() + margin_bottom + band_gap;
    fit_inset(band_top);
    const double legend_x = inset_ ? frame_.left + inset_side + panel_gap : frame_.left;
    panel_ = {legend_x, band_top, panel_width, 0};
    width_ = std::max({frame_.left + frame_.width(), panel_.x + panel_width,
                       frame_.left + text_width(subtitle(), subtitle_size, false),
                       frame_.left + text_width(warning(), subtitle_size, false)}) +
             margin_right;
    height_ = inset_ ? inset_square_.y + inset_side + inset_foot + margin_bottom / 2 : 0;
  }

  // Whether the path comes near enough the Earth for an enlargement, and
  // where it goes: the square about the Earth, below the plot at its left.
  void fit_inset(double top) {
    const double earth_radius = earth_radius_miles / miles_per_unit;  // [distance units]
    passes_ = passes_by(report_.trace, -earth_moon_mu, 0);
    double nearest = INFINITY;
    for (const Pass& p : passes_) nearest = std::min(nearest, p.distance);
    if (!(nearest <= near_earth * earth_radius)) return;
    const double reach = std::max(inset_reach * nearest, inset_least_reach * earth_radius);
    const double marker = 2 * reach * frame_.scale;  // [px]
    if (marker < least_marker || inset_side < least_zoom * marker) return;
    inset_ = true;
    inset_region_ = {-earth_moon_mu - reach, -earth_moon_mu + reach, -reach, reach};
    inset_square_ = {frame_.left, top + inset_head, inset_side, inset_side};
  }

  static void widen(double& lo, double& hi, double least) {
    const double grow = least - (hi - lo);
    if (grow <= 0) return;
    lo -= grow / 2;
    hi += grow / 2;
  }

  Point at(double x, double y) const { return {frame_.px(x), frame_.py(y)}; }

  Writer head() const {
    Writer svg;
    svg.declaration();
    svg.start("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"width", width_},
                      {"height", height_}, {"viewBox", "0 0 " + num(width_) + " " + num(height_)}});
    svg.element("title", {}, "Selvorin: the spacecraft's trajectory from " + source_);
    svg.start_text("style");
    svg.text(style());
    svg.end("style");
    svg.element("rect", {{"x", "0"}, {"y", "0"}, {"width", width_}, {"height", height_},
                         {"fill", "#ffffff"}});
    text_at(svg, frame_.left, 40, "title",
            "Selvorin: a spacecraft's path past the Earth and the Moon");
    text_at(svg, frame_.left, 68, "subtitle", subtitle());
    if (!report_.summary) {
      text_at(svg, frame_.left, 88, "subtitle warning", warning());
    }
    return svg;
  }

  std::string warning() const {  // for a report cut short; empty for a whole one
    if (report_.summary) return "";
    return "The report is cut short: it ends after " + std::to_string(report_.trace.size()) +
           " of " + std::to_string(report_rows) +
           " positions and has no summary, so no perigee or return is marked.";
  }

  std::string subtitle() const {
    const int last = report_.trace.back().step;
    return "Rotating Earth\u2013Moon frame, " + std::to_string(report_.trace.size()) +
           " positions over " + days_text(last) + " days, from the report " + source_;
  }

  static std::string style() {
    auto size = [](double px) { return "font-size:" + num(px) + "px;"; };
    return "\n"
           "text{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;fill:#222222;}\n"
           ".title{" + size(title_size) + "font-weight:bold;}\n"
           ".subtitle{" + size(subtitle_size) + "fill:#555555;}\n"
           ".warning{fill:#b34700;}\n"
           ".x-tick-label,.y-tick-label{" + size(tick_size) + "fill:#444444;}\n"
           ".axis-title{" + size(label_size) + "}\n"
           ".label,.legend{" + size(label_size) + "}\n"
           ".bold{font-weight:bold;}\n"
           ".note{" + size(note_size) + "fill:#555555;}\n"
           ".day-label{" + size(day_label_size) + "fill:" + day_colour + ";font-weight:bold;}\n";
  }

  // ---- axes -----------------------------------------------------------------

  // The finest tick step whose widest x label leaves room between
  // neighbours (labels far out, "\u22128e299", are wider than "\u22121.25").
  double axis_step() const {
    const Bounds& r = frame_.region;
    const double span = std::max(r.xmax - r.xmin, r.ymax - r.ymin);
    double step = svg::tick_step(span, most_ticks);
    for (int most = most_ticks - 1; most >= 2 && !labels_fit(step); --most) {
      step = svg::tick_step(span, most);
    }
    return step;
  }

  bool labels_fit(double step) const {
    constexpr double gap = 8;  // [px] between two labels
    const double widest = widest_label(frame_.region.xmin, frame_.region.xmax, step);
    return widest + gap <= step * frame_.scale;
  }

  static double widest_label(double lo, double hi, double step) {  // [px]
    double widest = 0;
    for (const double v : svg::ticks(lo, hi, step)) {
      widest = std::max(widest, text_width(svg::tick_text(v, step), tick_size, false));
    }
    return widest;
  }

  // From the plot area's left edge to the y title's baseline [px]: clear of
  // the widest y label by 11 px.
  double y_title_offset() const {
    const double widest = widest_label(frame_.region.ymin, frame_.region.ymax, axis_step());
    return std::max(58.0, 9 + widest + 11);
  }

  void axes() {
    const Bounds& r = frame_.region;
    const double step = axis_step();
    const double left = frame_.left;
    const double top = frame_.top;
    const double right = left + frame_.width();
    const double bottom = top + frame_.height();
    svg_.element("rect", {{"x", left}, {"y", top}, {"width", frame_.width()},
                          {"height", frame_.height()}, {"fill", "#fbfcfe"}});
    svg_.start("g", {{"id", "axes"}, {"stroke-width", "1"}});
    for (const double x : svg::ticks(r.xmin, r.xmax, step)) {
      const double px = frame_.px(x);
      line(svg_, px, top, px, bottom, grid_colour(x, step));
      line(svg_, px, bottom, px, bottom + 5, "#444444");
      text_at(svg_, px, bottom + 20, "x-tick-label", svg::tick_text(x, step),
              {{"text-anchor", "middle"}});
    }
    for (const double y : svg::ticks(r.ymin, r.ymax, step)) {
      const double py = frame_.py(y);
      line(svg_, left, py, right, py, grid_colour(y, step));
      line(svg_, left - 5, py, left, py, "#444444");
      text_at(svg_, left - 9, py + 4.5, "y-tick-label", svg::tick_text(y, step),
              {{"text-anchor", "end"}});
    }
    svg_.element("rect", {{"x", left}, {"y", top}, {"width", frame_.width()},
                          {"height", frame_.height()}, {"fill", "none"}, {"stroke", "#444444"}});
    svg_.end("g");
    text_at(svg_, (left + right) / 2, bottom + 46, "axis-title",
            "x  [distance units, 1 unit = " + with_commas(miles_per_unit) + " miles]",
            {{"text-anchor", "middle"}});
    const double tx = left - y_title_offset();
    const double ty = (top + bottom) / 2;
    text_at(svg_, tx, ty, "axis-title", "y  [distance units]",
            {{"text-anchor", "middle"},
             {"transform", "rotate(-90 " + num(tx) + " " + num(ty) + ")"}});
  }

  static std::string grid_colour(double value, double step) {
    return std::fabs(value) < step * 1e-6 ? "#b8c0cc" : "#e4e8ee";
  }

  // ---- the trajectory ---------------------------------------------------------

  void trajectory() {
    std::string d;
    Point previous{};
    for (std::size_t k = 0; k < report_.trace.size(); ++k) {
      const Point p = at(report_.trace[k].x, report_.trace[k].y);
      d += (k == 0 ? "M" : k == 1 ? " L" : "") + std::string(" ") + num(p.x) + "," + num(p.y);
      if (k > 0) add_segment(scene_, previous, p, 3);
      previous = p;
    }
    scene_.points.push_back(at(report_.trace[0].x, report_.trace[0].y));
    svg_.element("path", {{"id", "trajectory"}, {"d", d}, {"fill", "none"}, {"stroke", path_colour},
                          {"stroke-width", "1.6"}, {"stroke-linejoin", "round"},
                          {"stroke-linecap", "round"}});
    svg_.start("g", {{"id", "arrows"}, {"fill", path_colour}});
    std::vector<Point> placed;
    for (std::size_t k = rows_per_arrow / 2; k + 1 < report_.trace.size(); k += rows_per_arrow) {
      // A later lap that retraces an earlier one gets no second arrow.
      const Point p = at(report_.trace[k].x, report_.trace[k].y);
      const auto near = [&](Point q) { return std::hypot(q.x - p.x, q.y - p.y) < arrow_spacing; };
      if (std::any_of(placed.begin(), placed.end(), near)) continue;
      placed.push_back(p);
      arrow(k);
    }
    svg_.end("g");
  }

  // An arrowhead on trace row k, pointing the way the spacecraft goes.
  void arrow(std::size_t k) {
    const Point a = at(report_.trace[k - 1].x, report_.trace[k - 1].y);
    const Point tip = at(report_.trace[k].x, report_.trace[k].y);
    const Point b = at(report_.trace[k + 1].x, report_.trace[k + 1].y);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0) return;
    const double ux = (b.x - a.x) / length;  // along the flight
    const double uy = (b.y - a.y) / length;
    const Point base{tip.x - ux * arrow_length, tip.y - uy * arrow_length};
    svg_.element("polygon", {{"points", num(tip.x) + "," + num(tip.y) + " " +
                                            num(base.x - uy * arrow_half_width) + "," +
                                            num(base.y + ux * arrow_half_width) + " " +
                                            num(base.x + uy * arrow_half_width) + "," +
                                            num(base.y - ux * arrow_half_width)}});
  }

  // ---- the time along the path ------------------------------------------------

  // Where the craft is on day `day` [px], between the two trace rows about
  // it (or the start and the first row), and the way it goes there; false
  // past the last row.
  bool on_day(double day, Point& where, Point& along) const {
    const double step = day / days_per_time_unit * steps_per_time_unit;
    TracePoint before{0, selvorin::start_x, selvorin::start_y};
    for (const TracePoint& row : report_.trace) {
      if (row.step >= step) {
        const double f = (step - before.step) / (row.step - before.step);
        const Point a = at(before.x, before.y), b = at(row.x, row.y);
        where = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0) return false;
        along = {(b.x - a.x) / length, (b.y - a.y) / length};
        return true;
      }
      before = row;
    }
    return false;
  }

  // A short tick across the path every whole day, longer every fifth; the
  // later laps retrace the first, so their ticks fall beside its own.
  void day_ticks() {
    svg_.start("g", {{"id", "day-ticks"}, {"stroke", day_colour}});
    Point where{}, along{};
    for (int day = 1; on_day(day, where, along); ++day) {
      const bool labelled = day % days_per_day_label == 0;
      const double half = labelled ? labelled_tick_half : day_tick_half;
      line(svg_, where.x - along.y * half, where.y + along.x * half, where.x + along.y * half,
           where.y - along.x * half, day_colour,
           {{"class", "day-tick"}, {"data-day", day}, {"stroke-width", labelled ? "2.2" : "1.4"}});
      if (labelled) day_marks_.push_back({day, where});
      scene_.points.push_back(where);
    }
    svg_.end("g");
  }

  // "day 5", "day 10", ... beside their ticks, clear of everything placed
  // before them.
  void day_labels() {
    svg_.start("g", {{"id", "day-labels"}});
    for (const auto& [day, where] : day_marks_) {
      const std::string text = "day " + std::to_string(day);
      const double w = text_width(text, day_label_size, true) + 2 * day_label_pad;
      const double h = day_label_size + 2 * day_label_pad;
      const Rect box = place_label(scene_, where, w, h);
      scene_.blocked.push_back(box);
      svg_.element("rect", {{"x", box.x}, {"y", box.y}, {"width", box.w}, {"height", box.h},
                            {"rx", "3"}, {"fill", "#ffffff"}, {"fill-opacity", "0.85"}});
      text_at(svg_, box.x + day_label_pad, box.y + day_label_pad + 0.8 * day_label_size,
              "day-label", text, {{"data-day", day}});
    }
    svg_.end("g");
  }

  // ---- the Earth, the Moon and the marks --------------------------------------

  void bodies() {
    const double earth_r = frame_.scale * earth_radius_miles / miles_per_unit;
    const double moon_r = frame_.scale * moon_radius_miles / miles_per_unit;
    earth_ = {at(-earth_moon_mu, 0), earth_r};
    moon_ = {at(1 - earth_moon_mu, 0), moon_ring_radius};
    circle("earth", earth_.at, earth_r,
           {{"fill", earth_colour}, {"stroke", "#174a7c"}, {"stroke-width", "0.8"}});
    circle("moon-ring", moon_.at, moon_ring_radius,
           {{"fill", "none"}, {"stroke", "#777777"}, {"stroke-width", "1"},
            {"stroke-dasharray", "3 2"}});
    circle("moon", moon_.at, moon_r,
           {{"fill", moon_colour}, {"stroke", "#555555"}, {"stroke-width", "0.4"}});
    block(earth_);
    block(moon_);
  }

  void marks() {
    start_ = {at(selvorin::start_x, selvorin::start_y), start_radius};
    circle("start-mark", start_.at, start_radius,
           {{"fill", "none"}, {"stroke", start_colour}, {"stroke-width", "2.5"}});
    block(start_);
    const TracePoint& last = report_.trace.back();
    end_ = {at(last.x, last.y), end_half_side};
    svg_.element("rect", {{"id", "end-mark"}, {"x", end_.at.x - end_half_side},
                          {"y", end_.at.y - end_half_side}, {"width", 2 * end_half_side},
                          {"height", 2 * end_half_side}, {"fill", end_colour}});
    block(end_);
    if (!report_.summary) return;
    perigee_ = mark_at(report_.summary->perigee.time.value, perigee_radius);
    closest_ = mark_at(report_.summary->closest_return.time.value, return_radius);
    circle("perigee-mark", perigee_.at, perigee_radius,
           {{"fill", perigee_colour}, {"stroke", "#ffffff"}, {"stroke-width", "1.5"}});
    circle("closest-return-mark", closest_.at, return_radius,
           {{"fill", return_colour}, {"stroke", "#5c3500"}, {"stroke-width", "1"}});
    block(perigee_);
    block(closest_);
  }

  // The mark on the trace row nearest `time` [time units].
  Mark mark_at(double time, double radius) const {
    const TracePoint& row = nearest_row(report_.trace, time);
    return {at(row.x, row.y), radius};
  }

  void block(const Mark& m) {
    const double r = m.radius + 1;
    scene_.blocked.push_back({m.at.x - r, m.at.y - r, 2 * r, 2 * r});
  }

  void circle(std::string_view id, Point c, double r, const Attributes& paint) {
    svg_.element("circle", svg::joined({{"id", id}, {"cx", c.x}, {"cy", c.y}, {"r", r}}, paint));
  }

  // ---- labels -------------------------------------------------------------------

  void labels() {
    if (report_.summary) {
      const Summary& s = *report_.summary;
      std::vector<std::string> perigee = {"Perigee: " + s.perigee.days.text + " days",
                                          s.perigee.miles.text + " miles from the Earth's centre",
                                          s.surface_miles.text + " miles above its surface"};
      const std::string passes = passes_text();
      if (!passes.empty()) perigee.push_back(passes);
      label(perigee_, {"perigee-label", perigee});
      label(closest_, {"closest-return-label",
                       {"Closest return: " + s.closest_return.days.text + " days",
                        s.closest_return.miles.text + " miles from the start"}});
    }
    label(start_, {"start-label", {"Start"}});
    const std::string end_days = days_text(report_.trace.back().step) + " days";
    label(end_, {"end-label", {report_.summary ? "End: " + end_days : "Report ends: " + end_days}});
    label(earth_, {"earth-label", {"Earth"}});
    if (inset_) label(marker_, {"inset-marker-label", {"Enlarged below"}});
    label(moon_, {"moon-label", {"Moon"}});
  }

  // Which pass by the Earth the perigee is: "pass 1 of 3 (days 6.4, 20.6,
  // 33.3)", at the times of their nearest rows; empty with a single pass.
  std::string passes_text() const {
    std::vector<int> passes;  // the steps of their rows
    for (const Pass& p : passes_) passes.push_back(report_.trace[p.row].step);
    if (passes.size() < 2) return "";
    const std::size_t which = perigee_pass();
    std::string text = "pass " + std::to_string(which + 1) + " of " +
                       std::to_string(passes.size()) + " by the Earth (days";
    for (std::size_t k = 0; k < passes.size(); ++k) {
      char day[16];
      std::snprintf(day, sizeof day, "%s %.1f", k == 0 ? "" : ",",
                    passes[k] * days_per_time_unit / steps_per_time_unit);
      text += day;
    }
    return text + ")";
  }

  void label(const Mark& mark, const Label& text) {
    double w = 0;
    for (std::size_t k = 0; k < text.lines.size(); ++k) {
      w = std::max(w, text_width(text.lines[k], label_size, k == 0));
    }
    w += 2 * label_pad;
    const double h = 2 * label_pad + (text.lines.size() - 1) * label_line + label_size;
    const Rect box = place_label(scene_, mark.at, w, h);
    leader(mark, box);
    scene_.blocked.push_back(box);
    svg_.start("g", {{"id", text.id}, {"class", "label"}});
    svg_.element("rect", {{"x", box.x}, {"y", box.y}, {"width", box.w}, {"height", box.h},
                          {"rx", "4"}, {"fill", "#ffffff"}, {"fill-opacity", "0.92"},
                          {"stroke", "#c4c8ce"}});
    for (std::size_t k = 0; k < text.lines.size(); ++k) {
      text_at(svg_, box.x + label_pad, box.y + label_pad + 0.78 * label_size + k * label_line,
              k == 0 ? "label bold" : "label", text.lines[k]);
    }
    svg_.end("g");
  }

  // A line from the mark's edge to the label, when the label stands off.
  void leader(const Mark& mark, const Rect& box) {
    const Point end = nearest_on(box, mark.at);
    const double gap = std::hypot(end.x - mark.at.x, end.y - mark.at.y);
    if (gap < mark.radius + 5) return;
    const Point begin{mark.at.x + (end.x - mark.at.x) * mark.radius / gap,
                      mark.at.y + (end.y - mark.at.y) * mark.radius / gap};
    line(svg_, begin.x, begin.y, end.x, end.y, "#707070", {{"stroke-width", "1"}});
    add_segment(scene_, begin, end, 3);
  }

  // ---- the enlargement near the Earth ----------------------------------------

  // The frame in the plot of what the enlargement shows, kept clear by labels.
  void inset_marker() {
    if (!inset_) return;
    // Cut to the plot area where the Earth is near its edge.
    const double right = frame_.left + frame_.width(), bottom = frame_.top + frame_.height();
    const Point a{std::max(frame_.px(inset_region_.xmin), frame_.left),
                  std::max(frame_.py(inset_region_.ymax), frame_.top)};
    const Point b{std::min(frame_.px(inset_region_.xmax), right),
                  std::min(frame_.py(inset_region_.ymin), bottom)};
    svg_.element("rect", {{"id", "inset-marker"}, {"x", a.x}, {"y", a.y}, {"width", b.x - a.x},
                          {"height", b.y - a.y}, {"fill", "none"}, {"stroke", marker_colour},
                          {"stroke-width", "1.3"}, {"stroke-dasharray", "5 3"}});
    add_segment(scene_, a, {b.x, a.y}, 3);
    add_segment(scene_, {b.x, a.y}, b, 3);
    add_segment(scene_, b, {a.x, b.y}, 3);
    add_segment(scene_, {a.x, b.y}, a, 3);
    marker_ = {{(a.x + b.x) / 2, b.y}, 0};
  }

  double inset_scale() const {  // [px per distance unit]
    return inset_side / (inset_region_.xmax - inset_region_.xmin);
  }

  Point inset_at(double x, double y) const {
    return {inset_square_.x + (x - inset_region_.xmin) * inset_scale(),
            inset_square_.y + (inset_region_.ymax - y) * inset_scale()};
  }

  bool in_inset(const TracePoint& row) const {
    const Bounds& r = inset_region_;
    return row.x >= r.xmin && row.x <= r.xmax && row.y >= r.ymin && row.y <= r.ymax;
  }

  // The pass the perigee of the summary is on: the one whose nearest row is
  // nearest its time; passes_.size() when there is no summary.
  std::size_t perigee_pass() const {
    std::size_t which = passes_.size();
    if (!report_.summary || passes_.empty()) return which;
    const double step = report_.summary->perigee.time.value * steps_per_time_unit;
    const auto off = [&](std::size_t k) { return std::fabs(report_.trace[passes_[k].row].step - step); };
    which = 0;
    for (std::size_t k = 1; k < passes_.size(); ++k) {
      if (off(k) < off(which)) which = k;
    }
    return which;
  }

  // "pass 1, day 6.36": the perigee's pass at the summary's time, the others
  // at the time worked out from the rows about them.
  std::string pass_text(std::size_t k) const {
    const double days = k == perigee_pass()
                            ? report_.summary->perigee.days.value
                            : passes_[k].step * days_per_time_unit / steps_per_time_unit;
    char text[64];
    std::snprintf(text, sizeof text, "pass %zu, day %.2f", k + 1, days);
    return text;
  }

  // The square about the Earth: each pass near it in its own colour, the
  // report's rows on it as dots, the Earth to scale and the perigee.
  void inset() {
    if (!inset_) return;
    const Rect& sq = inset_square_;
    const double zoom = inset_scale() / frame_.scale;
    char heading[96];
    std::snprintf(heading, sizeof heading, "Near the Earth, enlarged %.*f times",
                  zoom < 10 ? 1 : 0, zoom);
    svg_.start("g", {{"id", "inset"}});
    text_at(svg_, sq.x, sq.y - 12, "legend bold", heading, {{"id", "inset-heading"}});
    svg_.element("rect", {{"id", "inset-frame"}, {"x", sq.x}, {"y", sq.y}, {"width", sq.w},
                          {"height", sq.h}, {"fill", "#fbfcfe"}, {"stroke", marker_colour},
                          {"stroke-width", "1.3"}, {"stroke-dasharray", "5 3"}});
    Scene scene;
    scene.area = {sq.x + 4, sq.y + 4, sq.w - 8, sq.h - 8};
    const Mark earth{inset_at(-earth_moon_mu, 0),
                     inset_scale() * earth_radius_miles / miles_per_unit};
    circle("inset-earth", earth.at, earth.radius,
           {{"fill", earth_colour}, {"stroke", "#174a7c"}, {"stroke-width", "0.8"}});
    block(scene, earth);
    std::vector<std::size_t> shown;
    for (std::size_t k = 0; k < passes_.size(); ++k) {
      if (in_inset(report_.trace[passes_[k].row])) shown.push_back(k);
    }
    tracks_.assign(passes_.size(), {});
    for (std::size_t n = 0; n < shown.size(); ++n) inset_pass(shown[n], n, scene);
    if (earth.radius >= 16) {
      text_at(svg_, earth.at.x, earth.at.y + 5, "label bold", "Earth",
              {{"text-anchor", "middle"}, {"style", "fill:#ffffff"}});
    }
    const std::size_t perigee = perigee_pass();
    if (perigee < passes_.size() && in_inset(report_.trace[passes_[perigee].row])) {
      const TracePoint& row = nearest_row(report_.trace, report_.summary->perigee.time.value);
      const Mark mark{inset_at(row.x, row.y), perigee_radius};
      circle("inset-perigee-mark", mark.at, perigee_radius,
             {{"fill", perigee_colour}, {"stroke", "#ffffff"}, {"stroke-width", "1.5"}});
      block(scene, mark);
    }
    for (std::size_t n = 0; n < shown.size(); ++n) inset_label(shown, n, scene);
    inset_scale_bar();
    svg_.end("g");
  }

  // Pass k, the n-th shown: the rows from halfway after the pass before it
  // to halfway to the next, cut to the square.
  void inset_pass(std::size_t k, std::size_t n, Scene& scene) {
    const std::size_t first = k == 0 ? 0 : (passes_[k - 1].row + passes_[k].row) / 2;
    const std::size_t last = k + 1 == passes_.size() ? report_.trace.size() - 1
                                                     : (passes_[k].row + passes_[k + 1].row) / 2;
    const std::string colour = pass_colours[n % std::size(pass_colours)];
    const double width = std::max(narrowest_pass, widest_pass - pass_narrowing * n);
    std::string d;
    Point previous{-1e9, -1e9};
    for (std::size_t j = first; j < last; ++j) {
      const TracePoint& a = report_.trace[j];
      const TracePoint& b = report_.trace[j + 1];
      Segment seg{a.x, a.y, b.x, b.y};
      if (!clip_to(inset_region_, seg)) continue;
      const Point p = inset_at(seg.x1, seg.y1), q = inset_at(seg.x2, seg.y2);
      if (std::hypot(p.x - previous.x, p.y - previous.y) > 0.01) {
        d += (d.empty() ? "M " : " M ") + num(p.x) + "," + num(p.y);
      }
      d += " L " + num(q.x) + "," + num(q.y);
      add_segment(scene, p, q, 3);
      tracks_[k].push_back({p.x, p.y, q.x, q.y});
      previous = q;
    }
    const std::string id = std::to_string(k + 1);
    svg_.element("path", {{"id", "inset-pass-" + id}, {"class", "inset-pass"}, {"d", d},
                          {"fill", "none"}, {"stroke", colour}, {"stroke-width", width},
                          {"stroke-linejoin", "round"}, {"stroke-linecap", "round"},
                          {"stroke-opacity", "0.9"}});
    // The report's rows, and an arrowhead the way the craft goes just after
    // the pass.
    svg_.start("g", {{"class", "inset-rows"}, {"data-pass", id}, {"fill", colour},
                     {"stroke", "#ffffff"}, {"stroke-width", "0.8"}});
    for (std::size_t j = first; j <= last; ++j) {
      if (!in_inset(report_.trace[j])) continue;
      const Point p = inset_at(report_.trace[j].x, report_.trace[j].y);
      svg_.element("circle", {{"cx", p.x}, {"cy", p.y}, {"r", "2.8"}});
    }
    svg_.end("g");
    const std::size_t row = passes_[k].row;
    const TracePoint& a = report_.trace[row];
    const TracePoint& b = report_.trace[row + 1];
    const Point tail = inset_at(a.x, a.y), head = inset_at(b.x, b.y);
    const Point tip{(tail.x + head.x) / 2, (tail.y + head.y) / 2};
    const double length = std::hypot(head.x - tail.x, head.y - tail.y);
    if (length > 0 && in_inset(b)) {
      const double ux = (head.x - tail.x) / length, uy = (head.y - tail.y) / length;
      const double l = arrow_length + 3, w = arrow_half_width + 1;
      const Point base{tip.x - ux * l, tip.y - uy * l};
      svg_.element("polygon",
                   {{"class", "inset-arrow"},
                    {"points", num(tip.x + ux * l / 2) + "," + num(tip.y + uy * l / 2) + " " +
                                   num(base.x - uy * w + ux * l / 2) + "," +
                                   num(base.y + ux * w + uy * l / 2) + " " +
                                   num(base.x + uy * w + ux * l / 2) + "," +
                                   num(base.y - ux * w + uy * l / 2)},
                    {"fill", colour}});
    }
  }

  // The earlier pass whose track in the enlargement pass k runs along (its
  // nearest row within 3 px of it), or k when there is none.
  std::size_t earlier_track(std::size_t k) const {
    const TracePoint& row = report_.trace[passes_[k].row];
    const Point p = inset_at(row.x, row.y);
    for (std::size_t j = 0; j < k; ++j) {
      for (const Segment& s : tracks_[j]) {
        const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
        const double length2 = dx * dx + dy * dy;
        const double t = length2 == 0 ? 0
                         : std::clamp(((p.x - s.x1) * dx + (p.y - s.y1) * dy) / length2, 0.0, 1.0);
        if (std::hypot(s.x1 + t * dx - p.x, s.y1 + t * dy - p.y) < 3) return j;
      }
    }
    return k;
  }

  // The label of the n-th shown pass k by its nearest row: "pass 1, day
  // 6.36" in the pass's colour, the perigee's distance on the perigee's pass,
  // and the passes along its track, each in its own colour; a pass along an
  // earlier one's track is told in that one's label and has none of its own.
  void inset_label(const std::vector<std::size_t>& shown, std::size_t n, Scene& scene) {
    const std::size_t k = shown[n];
    if (earlier_track(k) < k) return;
    struct Line {
      std::string text;
      std::string colour;  // bold in this colour, or plain when empty
      std::size_t pass;
    };
    const std::string colour = pass_colours[n % std::size(pass_colours)];
    std::vector<Line> lines = {{pass_text(k), colour, k}};
    if (k == perigee_pass()) {
      lines.push_back({"perigee, " + with_commas(report_.summary->perigee.miles.value) +
                           " miles from the centre", "", k});
    }
    for (std::size_t later = n + 1; later < shown.size(); ++later) {
      if (earlier_track(shown[later]) != k) continue;
      lines.push_back({pass_text(shown[later]) + ", on this track",
                       pass_colours[later % std::size(pass_colours)], shown[later]});
    }
    double w = 0;
    for (const Line& l : lines) w = std::max(w, text_width(l.text, label_size, !l.colour.empty()));
    w += 2 * label_pad;
    const double h = 2 * label_pad + (lines.size() - 1) * label_line + label_size;
    const TracePoint& row = report_.trace[passes_[k].row];
    const Mark mark{inset_at(row.x, row.y), 4};
    const Rect box = place_label(scene, mark.at, w, h);
    const Point end = nearest_on(box, mark.at);
    if (std::hypot(end.x - mark.at.x, end.y - mark.at.y) > mark.radius + 5) {
      line(svg_, mark.at.x, mark.at.y, end.x, end.y, colour, {{"stroke-width", "1"}});
      add_segment(scene, mark.at, end, 3);
    }
    scene.blocked.push_back(box);
    svg_.start("g", {{"id", "inset-label-" + std::to_string(k + 1)}, {"class", "inset-label"}});
    svg_.element("rect", {{"x", box.x}, {"y", box.y}, {"width", box.w}, {"height", box.h},
                          {"rx", "4"}, {"fill", "#ffffff"}, {"fill-opacity", "0.92"},
                          {"stroke", colour}});
    for (std::size_t j = 0; j < lines.size(); ++j) {
      const Line& l = lines[j];
      Attributes more = {{"data-pass", static_cast<int>(l.pass + 1)}};
      if (!l.colour.empty()) more.push_back({"style", "fill:" + l.colour});
      text_at(svg_, box.x + label_pad, box.y + label_pad + 0.78 * label_size + j * label_line,
              l.colour.empty() ? "label" : "label bold", l.text, more);
    }
    svg_.end("g");
  }

  // Below the square: a bar of a round number of miles, and what the dots are.
  void inset_scale_bar() {
    const double longest = 150;  // [px]
    double miles = 1;
    for (double m = 1; m <= 1e9; m *= 10) {
      for (const double k : {1.0, 2.0, 5.0}) {
        if (k * m / miles_per_unit * inset_scale() <= longest) miles = k * m;
      }
    }
    const double length = miles / miles_per_unit * inset_scale();  // [px]
    const double x = inset_square_.x + 2;
    const double y = inset_square_.y + inset_side + 14;
    svg_.element("rect", {{"id", "inset-scale-bar"}, {"x", x}, {"y", y}, {"width", length},
                          {"height", "6"}, {"fill", "#333333"}});
    text_at(svg_, x + length + 10, y + 7, "note", with_commas(miles) + " miles",
            {{"id", "inset-scale-text"}});
    char every[96];
    std::snprintf(every, sizeof every, "Dots: the report's positions, one every %g days",
                  steps_per_row * days_per_time_unit / steps_per_time_unit);
    text_at(svg_, x, y + 30, "note", every);
    text_at(svg_, x, y + 30 + note_line, "note", "(straight between them, as in the plot)");
  }

  static void block(Scene& scene, const Mark& m) {
    const double r = m.radius + 1;
    scene.blocked.push_back({m.at.x - r, m.at.y - r, 2 * r, 2 * r});
  }

  // ---- legend, scale bar and notes ----------------------------------------------

  void legend() {
    double y = panel_.y + 22;
    Writer items;
    text_at(items, panel_.x + 14, y, "legend bold", "Legend");
    y += 26;
    const double x = panel_.x + 22;  // centre of the icons
    // The icon drawn about (x, y), its name and a note below.
    auto entry = [&](const auto& icon, const std::string& name, const std::string& note) {
      icon();
      text_at(items, panel_.x + 46, y + 5, "legend", name);
      if (!note.empty()) text_at(items, panel_.x + 46, y + 22, "note", note);
      y += note.empty() ? 28 : 44;
    };
    const auto disc = [&](double r, std::string_view colour) {
      items.element("circle", {{"cx", x}, {"cy", y}, {"r", r}, {"fill", colour}});
    };
    const auto ring = [&](double r, std::string_view colour, double width, bool dashed) {
      Attributes a = {{"cx", x}, {"cy", y}, {"r", r}, {"fill", "none"}, {"stroke", colour},
                      {"stroke-width", width}};
      if (dashed) a.push_back({"stroke-dasharray", "3 2"});
      items.element("circle", a);
    };
    char every[64];
    std::snprintf(every, sizeof every, " positions, one every %g days",
                  steps_per_row * days_per_time_unit / steps_per_time_unit);
    entry([&] { line(items, x - 14, y, x + 14, y, path_colour, {{"stroke-width", "2"}}); },
          "Trajectory", std::to_string(report_.trace.size()) + every);
    entry([&] {
            items.element("polygon", {{"points", num(x + 7) + "," + num(y) + " " + num(x - 4) +
                                                     "," + num(y - arrow_half_width) + " " +
                                                     num(x - 4) + "," + num(y + arrow_half_width)},
                                      {"fill", path_colour}});
            line(items, x - 14, y, x + 2, y, path_colour, {{"stroke-width", "1.6"}});
          },
          "Direction of flight", "");
    entry([&] {
            line(items, x, y - labelled_tick_half, x, y + labelled_tick_half, day_colour,
                 {{"stroke-width", "2.2"}});
            line(items, x - 10, y - day_tick_half, x - 10, y + day_tick_half, day_colour,
                 {{"stroke-width", "1.4"}});
            line(items, x + 10, y - day_tick_half, x + 10, y + day_tick_half, day_colour,
                 {{"stroke-width", "1.4"}});
          },
          "Time from the start", "a tick every day, every 5th labelled");
    entry([&] { disc(6, earth_colour); }, "Earth, true size",
          "radius " + with_commas(earth_radius_miles) + " miles");
    entry([&] {
            disc(1.6, moon_colour);
            ring(moon_ring_radius, "#777777", 1, true);
          },
          "Moon, true size, ringed", "radius " + with_commas(moon_radius_miles) + " miles");
    entry([&] { ring(start_radius, start_colour, 2.5, false); }, "Start", start_text());
    entry([&] {
            items.element("rect", {{"x", x - end_half_side}, {"y", y - end_half_side},
                                   {"width", 2 * end_half_side}, {"height", 2 * end_half_side},
                                   {"fill", end_colour}});
          },
          report_.summary ? "End of the run" : "Last position in the report", "");
    if (report_.summary) {
      entry([&] { disc(perigee_radius, perigee_colour); }, "Perigee",
            "closest approach to the Earth");
      entry([&] { disc(return_radius, return_colour); }, "Closest return",
            "nearest the start after the first " + days_text(selvorin::return_after) + " days");
    }
    y = scale_bar(y + 6, items);
    y = notes(y + 4, items);
    svg_.start("g", {{"id", "legend"}});
    svg_.element("rect", {{"x", panel_.x}, {"y", panel_.y}, {"width", panel_.w},
                          {"height", y - panel_.y}, {"rx", "6"}, {"fill", "#f7f8fa"},
                          {"stroke", "#c4c8ce"}});
    svg_.append(items);
    svg_.end("g");
    height_ = std::max(height_, y + margin_bottom / 2);
  }

  // The scale bar in miles, with its heading; returns the y below it.
  double scale_bar(double y, Writer& out) const {
    const double longest = panel_.w - 90;  // [px]
    // Up to 1e306 miles: a report's rows reach 1e300 distance units.
    double miles = 1;
    for (double m = 1; m <= 1e306; m *= 10) {
      for (const double k : {1.0, 2.0, 5.0}) {
        if (k * m / miles_per_unit * frame_.scale <= longest) miles = k * m;
      }
    }
    const double length = miles / miles_per_unit * frame_.scale;  // [px]
    const double x = panel_.x + 18;
    text_at(out, panel_.x + 14, y + 14, "legend bold", "Scale");
    const double bar_y = y + 30;
    out.start("g", {{"id", "scale"}});
    out.element("rect", {{"x", x}, {"y", bar_y}, {"width", length / 2}, {"height", "7"},
                         {"fill", "#333333"}});
    out.element("rect", {{"id", "scale-bar"}, {"x", x}, {"y", bar_y}, {"width", length},
                         {"height", "7"}, {"fill", "none"}, {"stroke", "#333333"}});
    text_at(out, x, bar_y + 24, "note", "0", {{"text-anchor", "middle"}});
    text_at(out, x + length / 2, bar_y + 24, "note", miles_text(miles / 2),
            {{"text-anchor", "middle"}});
    text_at(out, x + length, bar_y + 24, "note", miles_text(miles), {{"text-anchor", "middle"}});
    text_at(out, x + length + 12, bar_y + 7.5, "legend", "miles", {{"id", "scale-bar-unit"}});
    out.end("g");
    return bar_y + 36;
  }

  static std::string start_text() {
    char text[64];
    std::snprintf(text, sizeof text, "x = %g, y = %g at time 0", selvorin::start_x,
                  selvorin::start_y);
    return text;
  }

  double notes(double y, Writer& out) const {
    char mass[96];
    std::snprintf(mass, sizeof mass, "centre of mass (0, 0); the Moon has 1/%.2f of",
                  1 / earth_moon_mu);
    std::vector<std::string> lines = {
        "1 distance unit = " + with_commas(miles_per_unit) + " miles, the Earth\u2013Moon",
        "distance. The frame turns with the Moon about the",
        mass,
    };
    if (report_.summary) {
      lines.push_back("the mass. Perigee and return are marked at the");
      lines.push_back("trace position nearest the time in the summary.");
    } else {
      lines.push_back("the mass.");
    }
    for (const std::string& text : lines) {
      y += note_line;
      text_at(out, panel_.x + 14, y, "note", text);
    }
    return y + 12;
  }

  const ParsedReport& report_;
  std::string source_;
  std::vector<Pass> passes_;   // by the Earth
  bool inset_ = false;         // the enlargement is drawn
  Bounds inset_region_{};      // what it shows [distance units]
  Rect inset_square_{};        // where [px]
  std::vector<std::vector<Segment>> tracks_;  // of each pass in the enlargement [px]
  Frame frame_{};
  Rect panel_{};     // the legend's panel [px]; its height is set as it is drawn
  double width_ = 0;   // [px]
  double height_ = 0;  // [px]
  Scene scene_;
  Mark earth_{}, moon_{}, start_{}, end_{}, perigee_{}, closest_{};
  Mark marker_{};  // the bottom of the enlargement's frame in the plot
  struct DayMark {
    int day;
    Point at;  // [px]
  };
  std::vector<DayMark> day_marks_;  // the labelled day ticks
  Writer svg_;
};

}  // namespace

std::string draw_picture(const ParsedReport& report, const std::string& source_name) {
  return Picture(report, source_name).draw();
}

}  // namespace plot
