/*
 * Gives both orbit-picture layouts their shared arithmetic: units and names of the system, padded
 * bounds, axis steps, the scale bar, day ticks, arrows and labels. Sizes are picked by walking a
 * 1-2-5 series, or shrinking tick counts, until the result fits the pixels at hand. Labels work
 * through a shared Scene: each placement asks free_place for room and then records what it took,
 * so the order of calls decides who gets the good places. Day ticks are therefore added first,
 * with their labelled marks set aside, and add_day_labels runs once the rest is placed.
 */
#include "plot/layout_parts.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "plot/label_text.hpp"
#include "plot/picture_style.hpp"
#include "selvorin/constants.hpp"
#include "svg/text.hpp"
#include "svg/ticks.hpp"

namespace plot {

// With both factors at 1 in normalized units, the same multiplications and divisions serve either
// kind of system.
SystemTerms::SystemTerms(const ParsedReport& report) {
  const systems::Choice& c = report.system;
  primary_ = std::string(c.system.primary);
  secondary_ = std::string(c.system.secondary);
  normalized_ = c.normalized;
  unit_ = std::string(c.system.length_unit);
  per_unit_ = c.normalized ? 1 : c.system.distance;
  days_per_unit_ = c.normalized ? 1 : c.system.days_per_time_unit;
  time_word_ = c.normalized ? "time units" : "days";
  r1_ = c.primary_radius();
  r2_ = c.secondary_radius();
  r1_length_ = c.system.primary_radius;
  r2_length_ = c.system.secondary_radius;
}

std::string SystemTerms::length_text(double value) const {
  return normalized_ ? shortest_text(value) : miles_text(value);
}

void SystemTerms::place_scale_bar(Legend& legend, double scale, double longest) const {
  // Up to 1e306 length units: a report's rows reach 1e300 distance units.
  legend.bar_miles = normalized_ ? bar_miles(scale, longest, 1e306, 1000) / 1000
                                 : bar_miles(scale, longest, 1e306, per_unit_);
  legend.bar_length = legend.bar_miles / per_unit_ * scale;
}

// The text breaks off in mid-sentence, so the caller's next note line has to carry on from "the".
std::string SystemTerms::unit_note() const {
  if (normalized_) return "1 distance unit = the distance between the";
  return "1 distance unit = " + with_commas(per_unit_) + " " + unit_ +
         (earth_moon() ? ", the Earth\u2013Moon" : ", the");
}

namespace {

// Each tick is measured, not just the two ends, because a label between them can be the longer
// text. With no ticks the width is 0.
double widest_label(double lo, double hi, double step) {  // [px]
  double widest = 0;
  for (const double v : svg::ticks(lo, hi, step)) {
    widest = std::max(widest, svg::text_width(svg::tick_text(v, step), style::tick_size, false));
  }
  return widest;
}

// Neighbouring labels are centred step * scale px apart. A step of 0.5 at 100 px a unit leaves 50
// px, enough for labels up to 42 px wide.
bool labels_fit(const Frame& frame, double step) {
  constexpr double gap = 8;  // [px] between two labels
  const double widest = widest_label(frame.region.xmin, frame.region.xmax, step);
  return widest + gap <= step * frame.scale;
}

}  // namespace

std::string shown_name(const std::string& source_name) {
  return svg::readable(std::filesystem::path(source_name).filename().string());
}

std::string from_the_report(const std::string& shown_name) {
  return ", from the report " + shown_name;
}

void widen(double& lo, double& hi, double least) {
  const double grow = least - (hi - lo);
  if (grow <= 0) return;
  lo -= grow / 2;
  hi += grow / 2;
}

// For a region 10 by 1 the padding is 0.5, giving 11 by 2, and the height then grows to 0.45 * 11
// = 4.95. Since least_aspect is below 1, at most one of the two widenings takes effect. A single
// point stays a point.
Bounds padded(Bounds b) {
  const double pad = plot_padding * std::max(b.xmax - b.xmin, b.ymax - b.ymin);
  b = {b.xmin - pad, b.xmax + pad, b.ymin - pad, b.ymax + pad};
  widen(b.xmin, b.xmax, least_aspect * (b.ymax - b.ymin));
  widen(b.ymin, b.ymax, least_aspect * (b.xmax - b.xmin));
  return b;
}

void add_axis_rules(Scene& scene, const Frame& frame) {
  const Bounds& r = frame.region;
  const double right = frame.left + frame.width(), bottom = frame.top + frame.height();
  // An axis outside the region is skipped, as its rule would lie off the plot.
  if (r.ymin <= 0 && r.ymax >= 0) {
    scene.rules.push_back({{frame.left, frame.py(0)}, {right, frame.py(0)}});
  }
  if (r.xmin <= 0 && r.xmax >= 0) {
    scene.rules.push_back({{frame.px(0), frame.top}, {frame.px(0), bottom}});
  }
}

void block(Scene& scene, const Mark& m) {
  const double r = m.radius + 1;
  scene.blocked.push_back({m.at.x - r, m.at.y - r, 2 * r, 2 * r});
}

// Candidates rise steadily, so the last one that fits is the largest. Where even 1 is too long, 1
// is still returned and the bar exceeds `longest`.
double bar_miles(double scale, double longest, double largest, double per_unit) {
  double miles = 1;
  for (double m = 1; m <= largest; m *= 10) {
    for (const double k : {1.0, 2.0, 5.0}) {
      if (k * m / per_unit * scale <= longest) miles = k * m;
    }
  }
  return miles;
}

double axis_step(const Frame& frame) {
  const Bounds& r = frame.region;
  const double span = std::max(r.xmax - r.xmin, r.ymax - r.ymin);
  double step = svg::tick_step(span, most_ticks);
  // Allowing fewer ticks coarsens the step until the x labels fit. At two ticks the search stops
  // and that step is used, fitting or not.
  for (int most = most_ticks - 1; most >= 2 && !labels_fit(frame, step); --most) {
    step = svg::tick_step(span, most);
  }
  return step;
}

double y_title_offset(const Frame& frame, double step) {
  const double widest = widest_label(frame.region.ymin, frame.region.ymax, step);
  // The 9 px are the gap at which the picture sets the y labels left of the plot. Labels up to 38
  // px wide leave the offset at its least, 58.
  return std::max(58.0, 9 + widest + 11);
}

int days_per_tick(const std::vector<Point>& path, double days) {
  double length = 0;  // [px]
  for (std::size_t k = 1; k < path.size(); ++k) {
    length += std::hypot(path[k].x - path[k - 1].x, path[k].y - path[k - 1].y);
  }
  for (int power = 1; power <= 100000000; power *= 10) {
    for (const int k : {1, 2, 5}) {
      // Over 43.5 days and 600 px, daily ticks would need 1044 px, but every second day needs 522,
      // so the answer is 2.
      if (days / (k * power) * least_tick_spacing <= length) return k * power;
    }
  }
  return 0;
}

// Needs a nonzero days_per_tick, so a caller must first rule out the 0 that means no ticks.
int days_per_label(int days_per_tick, double days) {
  for (long long power = 1; power <= 100000000; power *= 10) {
    for (const long long k : {5, 10, 20}) {
      const long long every = k * power;  // 5, 10, 20, 50, 100, 200, ...
      // With ticks every 20 days over 500 days, 20 would give 25 labels, 50 is no whole number of
      // ticks, and 100 gives 5.
      if (every % days_per_tick == 0 && days / static_cast<double>(every) <= most_day_labels) {
        return static_cast<int>(every);
      }
    }
  }
  // A billion is a multiple of every nonzero interval days_per_tick can return, so labels still
  // fall on ticks.
  return 1000000000;
}

std::string day_ticks_note(int days_per_tick, int days_per_label) {
  const std::string ticks = days_per_tick == 1
                                ? std::string("a tick every day")
                                : "a tick every " + std::to_string(days_per_tick) + " days";
  if (days_per_label == ticks_per_day_label * days_per_tick) {
    return ticks + ", every " + std::to_string(ticks_per_day_label) + "th labelled";
  }
  return ticks + ", every " + std::to_string(days_per_label) + " days labelled";
}

std::optional<Arrow> arrow_along(Point a, Point tip, Point b) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Two equal points have no direction, and the divisions below would be by zero.
  if (length == 0) return std::nullopt;
  const double ux = (b.x - a.x) / length;  // along the flight
  const double uy = (b.y - a.y) / length;
  const Point base{tip.x - ux * style::arrow_length, tip.y - uy * style::arrow_length};
  const double half = style::arrow_half_width;
  return Arrow{
      tip, {base.x - uy * half, base.y + ux * half}, {base.x + uy * half, base.y - ux * half}};
}

std::optional<PlacedLabel> label_beside(Scene& scene, const Mark& mark, const std::string& id,
                                        const std::vector<std::string>& lines, bool enclosed) {
  using namespace style;
  PlacedLabel placed{id, {}, {}, std::nullopt, ""};
  double w = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The first line is measured bold because it is drawn bold.
    w = std::max(w, svg::text_width(lines[k], label_size, k == 0));
    placed.lines.push_back({lines[k], "", 0});
  }
  w += 2 * label_pad;
  // Needs at least one line: size() is unsigned, so the - 1 would wrap on an empty list.
  const double h = 2 * label_pad + (lines.size() - 1) * label_line + label_size;
  const std::optional<Rect> box = free_place(scene, mark.at, w, h, mark.radius, enclosed);
  if (!box) return std::nullopt;
  placed.box = *box;
  if (Line l{}; leader_from(mark.at, mark.radius, placed.box, l)) {
    placed.leader = Leader{l.a, l.b};
    add_segment(scene, l.a, l.b, 3);
  }
  scene.blocked.push_back(placed.box);
  return placed;
}

std::optional<DayLabel> day_label_by(Scene& scene, int day, Point where) {
  using namespace style;
  const std::string text = "day " + decimal_text(day, 0);
  const double w = svg::text_width(text, day_label_size, true) + 2 * day_label_pad;
  const double h = day_label_size + 2 * day_label_pad;
  const std::optional<Rect> box = free_place(scene, where, w, h);
  if (!box) return std::nullopt;
  scene.blocked.push_back(*box);
  return DayLabel{day, text, *box};
}

std::string positions_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " position" : " positions");
}

// `day` counts up from the start even in a backward run. The sign is applied only to the stored
// days, so the remainder test works on a positive number.
void add_day_tick(int day, int sign, int days_per_label, Point where, Point along,
                  std::vector<DayTick>& ticks, std::vector<DayMark>& marks, Scene& scene) {
  const bool labelled = day % days_per_label == 0;
  const double half = labelled ? style::labelled_tick_half : style::day_tick_half;
  // The ends: half a tick either side of the path, along its normal.
  ticks.push_back({sign * day,
                   {where.x - along.y * half, where.y + along.x * half},
                   {where.x + along.y * half, where.y - along.x * half},
                   labelled});
  if (labelled) marks.push_back({sign * day, where});
  scene.points.push_back(where);
}

void add_day_labels(Scene& scene, const std::vector<DayMark>& marks,
                    std::vector<DayLabel>& labels) {
  // Earlier marks get first choice of the room, since each placed label blocks its box for those
  // after it.
  for (const auto& [day, at] : marks) {
    if (const std::optional<DayLabel> label = day_label_by(scene, day, at)) {
      labels.push_back(*label);
    }
  }
}

}  // namespace plot
