// What the layouts of the orbit picture share, in the rotating frame and the
// inertial one: the margins about the plot, its axes' ticks, the scale bar,
// the direction arrows and the labels beside their marks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/frame.hpp"
#include "plot/labels.hpp"
#include "plot/picture_geometry.hpp"
#include "plot/picture_style.hpp"
#include "plot/report_reader.hpp"
#include "selvorin/constants.hpp"
#include "svg/text.hpp"

namespace plot {

// What both layouts (and only they) take by short names: the marks' and
// text's sizes, the run's units, the width of a text.
using namespace style;
using selvorin::days_per_time_unit;
using selvorin::earth_radius_miles;
using svg::text_width;
constexpr double miles_per_unit = selvorin::miles_per_distance_unit;

// The report's system as both layouts tell it: the bodies' names, the units
// and the radii. Each frame's layouter holds one, by these names.
struct SystemTerms {
  explicit SystemTerms(const ParsedReport& report);
  // The built-in pair, told with its articles and its one-line unit.
  bool earth_moon() const { return primary_ == "Earth" && secondary_ == "Moon"; }
  // A length of the legend: "4,000" in miles or km, "0.05" in distance units.
  std::string length_text(double value) const;
  // The scale bar of a plot drawn at `scale` [px per distance unit], at
  // most `longest` px long; in normalized units a bar may be a fraction of a
  // unit (counted in thousandths, then told in units).
  void place_scale_bar(Legend& legend, double scale, double longest) const;
  // The legend notes' first line: what one distance unit is.
  std::string unit_note() const;
  std::string primary_, secondary_, unit_, time_word_;
  bool normalized_ = false;
  double per_unit_ = 0;       // [length unit per distance unit]
  double days_per_unit_ = 0;  // [days per time unit]; 1 in normalized units (time units)
  double r1_ = 0, r2_ = 0;    // the bodies' radii [distance units]
  double r1_length_ = 0, r2_length_ = 0;  // [length unit]
};

constexpr double moon_radius_miles = 1080;  // [miles], the Moon's mean radius of 1737.4 km

// Layout [px]: the title and subtitle above the plot, the tick labels and the
// x title below it, the y labels and title at its left.
constexpr double margin_left = 86;
constexpr double margin_top = 104;
constexpr double margin_bottom = 72;
constexpr double margin_right = 24;
constexpr double plot_padding = 0.05;  // around what is drawn, of the larger span
constexpr double least_aspect = 0.45;  // the shorter side of the plot to the longer
constexpr double panel_width = 440;    // the legend's, below the plot
constexpr double band_gap = 14;        // from the x title to the inset and the legend
constexpr int most_ticks = 12;         // on the longer axis
constexpr double arrow_spacing = 60;   // least distance between two arrows [px]
constexpr int ticks_per_day_label =
    5;  // a day tick every day (or 2, 5, 10, ...), every fifth labelled
constexpr double least_tick_spacing = 24;  // of the day ticks along the path, on average [px]

// The report's name as the picture shows it, in its title and subtitle: the
// file name of `source_name` (a path), in readable text.
std::string shown_name(const std::string& source_name);

// The end of the subtitle, naming the report by its shown name: ", from the
// report selvorin.txt".
std::string from_the_report(const std::string& shown_name);

// Widens [lo, hi] about its middle to at least `least`.
void widen(double& lo, double& hi, double least);

// `b` padded by plot_padding of its larger span, each side at least
// least_aspect of the other.
Bounds padded(Bounds b);

// The axes at 0, which a leader along them would seem to point along: as
// rules of the scene.
void add_axis_rules(Scene& scene, const Frame& frame);

// Keeps labels off the disc of m, with 1 px to spare.
void block(Scene& scene, const Mark& m);

// The largest round number of miles (1, 2 or 5 times a power of ten, up to
// 5 times `largest`) whose bar at `scale` px a unit is at most `longest` px.
double bar_miles(double scale, double longest, double largest, double per_unit = miles_per_unit);

// The finest tick step of both axes of `frame` whose widest x label leaves
// room between neighbours (labels far out, "\u22128e299", are wider than
// "\u22121.25").
double axis_step(const Frame& frame);

// From the plot area's left edge to the y title's baseline [px]: clear of
// the widest y label at tick step `step` by 11 px.
double y_title_offset(const Frame& frame, double step);

// Days between two day ticks: 1, 2, 5, 10, ..., the least that leaves the
// ticks least_tick_spacing px apart on average along `path` [px], which
// runs for `days`; 0 (no ticks) where even 500,000,000 days leave them
// closer.
int days_per_tick(const std::vector<Point>& path, double days);

// Days between two labelled day ticks: 5, 10, 20, 50, 100, 200, 500, ...,
// the least that is a whole number of ticks apart and labels no more than
// most_day_labels ticks over `days`.
constexpr int most_day_labels = 12;
int days_per_label(int days_per_tick, double days);

// What the day ticks are, for the legend: "a tick every 2 days, every 5th
// labelled", or "..., every 20 days labelled".
std::string day_ticks_note(int days_per_tick, int days_per_label);

// "1 position", "1000 positions": the count of the trace's rows in words.
std::string positions_text(std::size_t count);

// An arrowhead at `tip` pointing from a to b, the way the craft goes; none
// where a and b are one point.
std::optional<Arrow> arrow_along(Point a, Point tip, Point b);

// The label of `lines` (the first bold) beside `mark`, where it is free of
// what `scene` holds (free_place), with its leader where it stands off; the
// scene then keeps clear of both. None where there is no such place.
// `enclosed`: the path surrounds the mark, so its leader may cross it.
std::optional<PlacedLabel> label_beside(Scene& scene, const Mark& mark, const std::string& id,
                                        const std::vector<std::string>& lines,
                                        bool enclosed = false);

// A labelled day tick: its day and where it crosses the path [px], for its
// label once everything else is placed.
struct DayMark {
  int day;
  Point at;  // [px]
};

// The tick of whole day `day` (> 0) across the path at `where`, whose
// direction there is the unit vector `along`: on day -day where `sign` is -1
// (a run backwards in time); longer, and its mark kept in `marks`, every
// `days_per_label` days. The scene keeps clear of its place.
void add_day_tick(int day, int sign, int days_per_label, Point where, Point along,
                  std::vector<DayTick>& ticks, std::vector<DayMark>& marks, Scene& scene);

// "day 5", "day 10", ... beside each of `marks`, with no leader; a tick where
// a crowded picture leaves no room goes without.
void add_day_labels(Scene& scene, const std::vector<DayMark>& marks, std::vector<DayLabel>& labels);

// "day 5" ("day \u22125" before the start) by its tick at `where`, with no
// leader, where it is free of what `scene` holds; the scene then keeps clear
// of it. None where there is no such place.
std::optional<DayLabel> day_label_by(Scene& scene, int day, Point where);

}  // namespace plot
