#include "plot/rotating_layout.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "plot/label_text.hpp"
#include "plot/layout_parts.hpp"
#include "plot/passes.hpp"
#include "plot/picture_style.hpp"
#include "selvorin/constants.hpp"
#include "svg/text.hpp"

namespace plot {

namespace {

// Layout [px].
constexpr double plot_max_width = 900;
constexpr double plot_max_height = 560;
constexpr double panel_gap = 32;
constexpr int rows_per_arrow = 125;  // a direction arrow every 125 trace rows
// The passes by the Earth shown in the enlargement, each in its colour: the
// first few and the perigee's; the legend gives the days of all.
constexpr std::size_t most_passes_shown = std::size(pass_colours);
constexpr int most_days_listed = 24;  // of the passes in the legend

// The enlargement of the Earth's surroundings, drawn where a pass comes
// within near_earth Earth radii: a square about the Earth, its half-side
// inset_reach times the nearest pass's distance (at least inset_least_reach
// Earth radii), shown inset_side px wide below the plot, when that enlarges
// the plot least_zoom times or more and its frame in the plot is at least
// least_marker px across.
constexpr double near_earth = pass_reach;  // [Earth radii]
constexpr double inset_reach = 3.5;
constexpr double inset_least_reach = 3;  // [Earth radii]
constexpr double inset_side = 380;       // [px]
constexpr double inset_head = 34;        // heading above the square [px]
constexpr double inset_foot = 64;        // scale bar and note below it [px]
constexpr double least_zoom = 2;
constexpr double least_marker = 12;  // [px]

// The other reports' paths, in turn: far apart from the first's blue and
// from the marks' colours.
constexpr const char* overlay_colours[] = {"#e08214", "#1b9e77", "#b2182b",
                                           "#7570b3", "#66a61e", "#a6761d"};

class Layouter : private SystemTerms {
 public:
  Layouter(const ParsedReport& report, const std::string& source_name,
           const ZeroVelocityChoice& zero_velocity, std::optional<Bounds> window,
           const std::vector<Overlay>& others, const std::string& first_label)
      : SystemTerms(report),
        report_(report),
        run_(report.run),
        steps_per_unit_(1 / report.run.step),
        zero_velocity_choice_(zero_velocity),
        window_(window),
        others_(others),
        first_label_(first_label) {
    out_.source = shown_name(source_name);
    apsis_ = primary_ == "Earth" ? "Perigee" : "Periapsis";
    by_ = primary_ == "Earth" ? "the Earth" : primary_;
    out_.primary = primary_;
    out_.length_unit = unit_;
    out_.unit_length = per_unit_;
  }

  RotatingLayout run() {
    fit();
    out_.zero_velocity = lay_out_zero_velocity(report_, out_.frame, zero_velocity_choice_);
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
    return out_;
  }

 private:
  Point at(double x, double y) const { return {out_.frame.px(x), out_.frame.py(y)}; }

  // The region shown: everything drawn, padded, with equal scale on both axes.
  void fit() {
    Bounds b{report_.trace[0].x, report_.trace[0].x, report_.trace[0].y, report_.trace[0].y};
    for (const TracePoint& row : report_.trace) include_disc(b, row.x, row.y, 0);
    include_disc(b, run_.start_x, run_.start_y, 0);
    include_disc(b, -run_.mu, 0, r1_);
    include_disc(b, 1 - run_.mu, 0, r2_);
    for (const Overlay& other : others_) {
      for (const TracePoint& row : other.report->trace) include_disc(b, row.x, row.y, 0);
      include_disc(b, other.report->run.start_x, other.report->run.start_y, 0);
    }
    b = padded(b);
    if (window_) {
      b = *window_;
      out_.clipped = true;
    }
    Frame& frame = out_.frame;
    frame = fit_frame(b, plot_max_width, plot_max_height, margin_left, margin_top);
    out_.tick_step = axis_step(frame);
    // Room for the y labels and the axis title beside them, which labels far
    // out ("\u22122.5e152") need more of: 14 px from the title's baseline to
    // the picture's edge.
    out_.y_title_offset = y_title_offset(frame, out_.tick_step);
    frame.left = std::max(margin_left, out_.y_title_offset + 14);
    scene_.area = {frame.left + 4, frame.top + 4, frame.width() - 8, frame.height() - 8};
    add_axis_rules(scene_, frame);
    // Below the plot and its x title: the enlargement, if any, and the legend.
    const double band_top = frame.top + frame.height() + margin_bottom + band_gap;
    fit_inset(band_top);
    const double legend_x = out_.inset ? frame.left + inset_side + panel_gap : frame.left;
    out_.legend.panel = {legend_x, band_top, panel_width, 0};
    out_.title = primary_ == "Earth" && secondary_ == "Moon"
                     ? "Selvorin: a spacecraft's path past the Earth and the Moon"
                     : "Selvorin: a spacecraft's path past " + primary_ + " and " + secondary_;
    out_.subtitle = "Rotating " + primary_ + "\u2013" + secondary_ + " frame, " +
                    positions_text(report_.trace.size()) + " over " +
                    decimal_text(std::fabs(days_of(report_.trace.back().step)), 2) + " " +
                    time_word_ + (run_.step < 0 ? " back in time" : "") +
                    from_the_report(out_.source);
    if (!others_.empty()) {
      out_.subtitle += others_.size() == 1
                           ? ", with another report's path"
                           : ", with " + std::to_string(others_.size()) + " other reports' paths";
    }
    if (!report_.summary) {
      out_.warning = "The report is cut short: it ends after " +
                     std::to_string(report_.trace.size()) + " of " +
                     std::to_string(run_.steps / run_.every) +
                     " positions and has no summary, so no perigee or return is marked.";
    }
    out_.width = std::max({frame.left + frame.width(), legend_x + panel_width,
                           frame.left + text_width(out_.title, title_size, true),
                           frame.left + text_width(out_.subtitle, subtitle_size, false),
                           frame.left + text_width(out_.warning, subtitle_size, false)}) +
                 margin_right;
    out_.height =
        out_.inset ? out_.inset->square.y + inset_side + inset_foot + margin_bottom / 2 : 0;
  }

  // Whether the path comes near enough the Earth for an enlargement, and
  // where it goes: the square about the Earth, below the plot at its left.
  void fit_inset(double top) {
    const double earth_radius = r1_;  // [distance units]
    passes_ = passes_of(report_);
    if (window_) passes_.clear();  // a view has no enlargement, nor passes to tell
    double nearest = INFINITY;
    for (const Pass& p : passes_) nearest = std::min(nearest, p.distance);
    out_.enlarge_within = near_earth * earth_radius;
    if (!(nearest <= out_.enlarge_within)) return;
    const double reach = std::max(inset_reach * nearest, inset_least_reach * earth_radius);
    const double marker = 2 * reach * out_.frame.scale;  // [px]
    if (marker < least_marker || inset_side < least_zoom * marker) return;
    Inset inset{};
    inset.region = {-run_.mu - reach, -run_.mu + reach, -reach, reach};
    inset.square = {out_.frame.left, top + inset_head, inset_side, inset_side};
    inset.zoom = inset_scale(inset) / out_.frame.scale;
    out_.inset = inset;
  }

  // ---- the trajectory ---------------------------------------------------------

  void trajectory() {
    // The other reports' paths first, from their starts: the labels keep
    // clear of them too.
    for (std::size_t n = 0; n < others_.size(); ++n) {
      const ParsedReport& other = *others_[n].report;
      OtherPath drawn{{at(other.run.start_x, other.run.start_y)},
                      overlay_colours[n % std::size(overlay_colours)],
                      others_[n].label};
      for (const TracePoint& row : other.trace) {
        const Point p = at(row.x, row.y);
        add_segment(scene_, drawn.path.back(), p, 3);
        drawn.path.push_back(p);
      }
      out_.others.push_back(std::move(drawn));
    }
    for (std::size_t k = 0; k < report_.trace.size(); ++k) {
      const Point p = at(report_.trace[k].x, report_.trace[k].y);
      if (k > 0) add_segment(scene_, out_.path.back(), p, 3);
      out_.path.push_back(p);
    }
    scene_.points.push_back(out_.path.front());
    std::vector<Point> placed;
    for (std::size_t k = rows_per_arrow / 2; k + 1 < report_.trace.size(); k += rows_per_arrow) {
      // A later lap that retraces an earlier one gets no second arrow.
      const Point p = out_.path[k];
      const auto near = [&](Point q) { return std::hypot(q.x - p.x, q.y - p.y) < arrow_spacing; };
      if (std::any_of(placed.begin(), placed.end(), near)) continue;
      placed.push_back(p);
      if (const auto arrow = arrow_at(k)) out_.arrows.push_back(*arrow);
    }
  }

  // An arrowhead on trace row k, pointing the way the spacecraft goes.
  std::optional<Arrow> arrow_at(std::size_t k) const {
    return arrow_along(out_.path[k - 1], out_.path[k], out_.path[k + 1]);
  }

  // ---- the time along the path ------------------------------------------------

  // Where the craft is on day `day` [px], between the two trace rows about
  // it (or the start and the first row), and the way it goes there; false
  // past the last row.
  bool on_day(double day, Point& where, Point& along) const {
    const double step = day / days_per_unit_ * std::fabs(steps_per_unit_);
    // The first row at or past the step: the rows' steps grow.
    const auto found = std::partition_point(report_.trace.begin(), report_.trace.end(),
                                            [&](const TracePoint& row) { return row.step < step; });
    if (found == report_.trace.end()) return false;
    const TracePoint& row = *found;
    const TracePoint before =
        found == report_.trace.begin() ? TracePoint{0, run_.start_x, run_.start_y} : found[-1];
    const double f = (step - before.step) / (row.step - before.step);
    const Point a = at(before.x, before.y), b = at(row.x, row.y);
    where = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0) return false;
    along = {(b.x - a.x) / length, (b.y - a.y) / length};
    return true;
  }

  int days_per_tick() const {
    return plot::days_per_tick(out_.path, std::fabs(days_of(report_.trace.back().step)));
  }

  // A short tick across the path every whole day (or every 2, 5, 10, ...
  // days on a long run), longer every fifth; the later laps retrace the
  // first, so their ticks fall beside its own. A run backwards in time has
  // them on days -1, -2, ...
  void day_ticks() {
    Point where{}, along{};
    // In normalized units there are no days to tick.
    days_per_tick_ = normalized_ ? 0 : days_per_tick();
    if (days_per_tick_ == 0) return;
    const int sign = run_.step < 0 ? -1 : 1;
    const double last = std::fabs(days_of(report_.trace.back().step));
    days_per_label_ = days_per_label(days_per_tick_, last);
    for (int day = days_per_tick_; day <= last && on_day(day, where, along);
         day += days_per_tick_) {
      add_day_tick(day, sign, days_per_label_, where, along, out_.day_ticks, day_marks_, scene_);
    }
  }

  // The day labels, clear of everything placed before them.
  void day_labels() {
    if (window_) {
      std::erase_if(day_marks_, [&](const DayMark& m) { return !in_plot(m.at); });
    }
    add_day_labels(scene_, day_marks_, out_.day_labels);
  }

  // ---- the Earth, the Moon and the marks --------------------------------------

  void bodies() {
    out_.earth = {at(-run_.mu, 0), out_.frame.scale * r1_};
    // A disc under a pixel (the Sun seen from Jupiter, a body without a
    // radius) is marked by a ring, as the Moon is.
    out_.earth_ringed = out_.earth.radius < 1;
    out_.moon = {at(1 - run_.mu, 0), moon_ring_radius};
    out_.moon_radius = out_.frame.scale * r2_;
    if (report_.impact) {
      out_.impact = Mark{at(report_.impact->x, report_.impact->y), 7};
      block(scene_, *out_.impact);
    }
    block(scene_, earth_disc());
    block(scene_, moon_disc());
  }

  // The Earth's disc, or its ring where it has one.
  Mark earth_disc() const {
    return out_.earth_ringed ? Mark{out_.earth.at, moon_ring_radius} : out_.earth;
  }

  // The Moon's ring, or its disc where that is larger (a view about it).
  Mark moon_disc() const { return {out_.moon.at, std::max(out_.moon.radius, out_.moon_radius)}; }

  void marks() {
    out_.start = {at(run_.start_x, run_.start_y), start_radius};
    block(scene_, out_.start);
    out_.end = {out_.path.back(), end_half_side};
    block(scene_, out_.end);
    if (!report_.summary) return;
    out_.perigee = mark_at(report_.summary->perigee.time.value, perigee_radius);
    if (!report_.summary->no_return) {
      out_.closest = mark_at(report_.summary->closest_return.time.value, return_radius);
    }
    block(scene_, *out_.perigee);
    if (out_.closest) block(scene_, *out_.closest);
  }

  // Whether a point [px] lies in the plot: in a view the rest is cut off.
  bool in_plot(Point p) const {
    const Frame& f = out_.frame;
    return p.x >= f.left && p.x <= f.left + f.width() && p.y >= f.top && p.y <= f.top + f.height();
  }

  // The mark on the trace row nearest `time` [time units].
  Mark mark_at(double time, double radius) const {
    const TracePoint& row = nearest_row(report_.trace, time, run_.step);
    return {at(row.x, row.y), radius};
  }

  // ---- labels -------------------------------------------------------------------

  void labels() {
    std::vector<Wanted> wanted;
    if (report_.summary) {
      const Summary& s = *report_.summary;
      // In short lines: the label must fit where it hides no part of the path.
      std::vector<std::string> perigee = {
          apsis_ + ": " + when(s.perigee),
          how_far(s.perigee) + " from the centre" + (normalized_ ? "" : ",")};
      if (!normalized_)
        perigee.push_back(s.surface_miles.text + " " + unit_ + " above the surface");
      // Which pass it is, in two lines: the label must fit inside a lobe.
      // The days of many passes are the legend's.
      if (passes_.size() >= 2 && passes_.size() <= most_passes_shown) {
        perigee.push_back("pass " + std::to_string(perigee_pass() + 1) + " of " +
                          std::to_string(passes_.size()) + " by " + by_ + ",");
        perigee.push_back(passes_days(passes_.size()));
      } else if (passes_.size() > most_passes_shown) {
        perigee.push_back("pass " + std::to_string(perigee_pass() + 1) + " of " +
                          std::to_string(passes_.size()) + " by " + by_);
      }
      // Where there is no room for them, their first lines: the legend
      // gives the rest.
      wanted.push_back({*out_.perigee, "perigee-label", perigee, {perigee[0]}});
      if (out_.closest) {
        const std::string closest = "Closest return: " + when(s.closest_return);
        wanted.push_back({*out_.closest,
                          "closest-return-label",
                          {closest, how_far(s.closest_return) + " from the start"},
                          {closest}});
      }
    }
    if (out_.impact) {
      wanted.push_back({*out_.impact,
                        "impact-label",
                        {"Impact on " + (report_.impact->on_secondary ? secondary_ : primary_) +
                         ": " + days_text(report_.impact->step) + " " + time_word_}});
    }
    wanted.push_back({out_.start, "start-label", {"Start"}});
    const std::string end_days = days_text(report_.trace.back().step) + " " + time_word_;
    wanted.push_back({out_.end,
                      "end-label",
                      {report_.summary ? "End: " + end_days : "Report ends: " + end_days}});
    wanted.push_back({earth_disc(), "earth-label", {primary_}});
    if (out_.inset) wanted.push_back({marker_, "inset-marker-label", {"Enlarged below"}});
    wanted.push_back({moon_disc(), "moon-label", {secondary_}});
    // In a view, what lies outside the plot has no label.
    if (window_) std::erase_if(wanted, [&](const Wanted& w) { return !in_plot(w.mark.at); });
    // Placed in this order; where some find no free place, once more with
    // those first, and the better of the two kept.
    const Scene before = scene_;
    const std::size_t earlier = out_.labels.size();
    points_in_scene_ = false;
    for (const Wanted& l : wanted) label_clear_of_the_points(l);
    if (unplaced_.empty()) return;
    const Scene first_scene = scene_;
    const std::vector<PlacedLabel> first_labels = out_.labels;
    const std::vector<std::string> first_unplaced = unplaced_, first_shortened = shortened_;
    std::stable_partition(wanted.begin(), wanted.end(),
                          [&](const Wanted& l) { return !placed(l.id); });
    scene_ = before;
    out_.labels.resize(earlier);
    unplaced_.clear();
    shortened_.clear();
    points_in_scene_ = false;
    for (const Wanted& l : wanted) label_clear_of_the_points(l);
    if (unplaced_.size() >= first_unplaced.size()) {
      scene_ = first_scene;
      out_.labels = first_labels;
      unplaced_ = first_unplaced;
      shortened_ = first_shortened;
    }
  }

  struct Wanted {
    Mark mark;
    std::string id;
    std::vector<std::string> lines;
    std::vector<std::string> short_lines = {};  // where the lines find no room; none if empty
  };

  // A label in full, or where it finds no room in short, or none: the
  // legend tells what the plot has no room for.
  // label(l), kept clear of the equilibrium points' marks; but where that
  // would cut the perigee's or the return's label short, that label in
  // full over a point (the figures come first) and the points kept clear
  // of the labels after it.
  void label_clear_of_the_points(const Wanted& l) {
    if (!out_.zero_velocity) return label(l);
    const bool summary = l.id == "perigee-label" || l.id == "closest-return-label";
    if (points_in_scene_ || !summary) {
      block_points();
      return label_clear_of_the_names(l);
    }
    const Scene scene = scene_;
    const std::vector<PlacedLabel> labels = out_.labels;
    const std::vector<std::string> unplaced = unplaced_, shortened = shortened_;
    block_points();
    label_clear_of_the_names(l);
    if (placed(l.id) && shortened_.size() == shortened.size()) return;
    scene_ = scene;
    out_.labels = labels;
    unplaced_ = unplaced;
    shortened_ = shortened;
    points_in_scene_ = false;
    label(l);
  }

  // Each equilibrium point's mark in the scene, once.
  void block_points() {
    if (points_in_scene_) return;
    points_in_scene_ = true;
    const zero_velocity::Map& map = out_.zero_velocity->map;
    for (const equilibria::Point& p : out_.zero_velocity->points) {
      if (p.x < map.xmin || p.x > map.xmax || p.y < map.ymin || p.y > map.ymax) continue;
      block(scene_, Mark{{map.px(p.x), map.py(p.y)}, 5});
    }
  }

  // label(l) clear of the points' names as well (no box or leader over
  // one) where it finds a place in full so; else as label(l) places it, a
  // name, small, under it rather than the label cut short or left out.
  void label_clear_of_the_names(const Wanted& l) {
    const Scene scene = scene_;
    const std::vector<PlacedLabel> labels = out_.labels;
    const std::vector<std::string> unplaced = unplaced_, shortened = shortened_;
    const auto names_at = static_cast<std::ptrdiff_t>(scene_.blocked.size());
    const zero_velocity::Map& map = out_.zero_velocity->map;
    for (const equilibria::Point& p : out_.zero_velocity->points) {
      if (p.x < map.xmin || p.x > map.xmax || p.y < map.ymin || p.y > map.ymax) continue;
      const zero_velocity::NameBox n = zero_velocity::name_box(p, map);
      scene_.blocked.push_back({n.x - 1, n.y - 1, n.w + 2, n.h + 2});
    }
    const auto names = static_cast<std::ptrdiff_t>(scene_.blocked.size()) - names_at;
    label(l);
    if (placed(l.id) && shortened_.size() == shortened.size()) {
      scene_.blocked.erase(scene_.blocked.begin() + names_at,
                           scene_.blocked.begin() + names_at + names);
      return;
    }
    scene_ = scene;
    out_.labels = labels;
    unplaced_ = unplaced;
    shortened_ = shortened;
    label(l);
  }

  void label(const Wanted& l) {
    if (label(l.mark, l.id, l.lines)) return;
    if (!l.short_lines.empty() && label(l.mark, l.id, l.short_lines)) {
      shortened_.push_back(l.id);
      return;
    }
    unplaced_.push_back(l.id);
  }

  // "on days 6.4, 20.6, 33.3": the first `count` passes by the Earth at the
  // times of their nearest rows.
  std::string passes_days(std::size_t count) const {
    std::string text = "on days";
    for (std::size_t k = 0; k < count && k < passes_.size(); ++k) {
      text += (k == 0 ? " " : ", ") + decimal_text(days_of(report_.trace[passes_[k].row].step), 1);
    }
    return text;
  }

  bool label(const Mark& mark, const std::string& id, const std::vector<std::string>& lines) {
    // About the Earth the passes enclose the mark: the enlargement shows it.
    bool enclosed = false;
    if (out_.inset) {
      const Rect& m = out_.inset->marker;
      enclosed =
          mark.at.x >= m.x && mark.at.x <= m.x + m.w && mark.at.y >= m.y && mark.at.y <= m.y + m.h;
    }
    const std::optional<PlacedLabel> placed = label_beside(scene_, mark, id, lines, enclosed);
    if (placed) out_.labels.push_back(*placed);
    return placed.has_value();
  }

  bool placed(const std::string& id) const {
    return std::find(unplaced_.begin(), unplaced_.end(), id) == unplaced_.end();
  }

  // Whether the label is in the plot with all its lines.
  bool in_full(const std::string& id) const {
    return placed(id) && std::find(shortened_.begin(), shortened_.end(), id) == shortened_.end();
  }

  // ---- the enlargement near the Earth ----------------------------------------

  // The frame in the plot of what the enlargement shows, kept clear by labels.
  void inset_marker() {
    if (!out_.inset) return;
    const Frame& f = out_.frame;
    const Bounds& region = out_.inset->region;
    // Cut to the plot area where the Earth is near its edge.
    const double right = f.left + f.width(), bottom = f.top + f.height();
    const Point a{std::max(f.px(region.xmin), f.left), std::max(f.py(region.ymax), f.top)};
    const Point b{std::min(f.px(region.xmax), right), std::min(f.py(region.ymin), bottom)};
    out_.inset->marker = {a.x, a.y, b.x - a.x, b.y - a.y};
    add_segment(scene_, a, {b.x, a.y}, 3);
    add_segment(scene_, {b.x, a.y}, b, 3);
    add_segment(scene_, b, {a.x, b.y}, 3);
    add_segment(scene_, {a.x, b.y}, a, 3);
    marker_ = {{(a.x + b.x) / 2, b.y}, 0};
  }

  static double inset_scale(const Inset& inset) {  // [px per distance unit]
    return inset_side / (inset.region.xmax - inset.region.xmin);
  }

  Point inset_at(double x, double y) const {
    const Inset& inset = *out_.inset;
    return {inset.square.x + (x - inset.region.xmin) * inset_scale(inset),
            inset.square.y + (inset.region.ymax - y) * inset_scale(inset)};
  }

  bool in_inset(const TracePoint& row) const {
    const Bounds& r = out_.inset->region;
    return row.x >= r.xmin && row.x <= r.xmax && row.y >= r.ymin && row.y <= r.ymax;
  }

  // The pass the perigee of the summary is on: the one whose nearest row is
  // nearest its time; passes_.size() when there is no summary.
  std::size_t perigee_pass() const {
    std::size_t which = passes_.size();
    if (!report_.summary || passes_.empty()) return which;
    const double step = report_.summary->perigee.time.value / run_.step;
    const auto off = [&](std::size_t k) {
      return std::fabs(report_.trace[passes_[k].row].step - step);
    };
    which = 0;
    for (std::size_t k = 1; k < passes_.size(); ++k) {
      if (off(k) < off(which)) which = k;
    }
    return which;
  }

  // "pass 1, day 6.36": when the pass is closest by the rows about it, the
  // rule the accuracy tool's picture follows too (the perigee's own time is
  // in its label, as the summary gives it).
  std::string pass_text(std::size_t k) const {
    return "pass " + std::to_string(k + 1) + ", day " + decimal_text(days_of(passes_[k].step), 2);
  }

  // The square about the Earth: each pass near it in its own colour, the
  // report's rows on it as dots, the Earth to scale and the perigee.
  void inset() {
    if (!out_.inset) return;
    Inset& inset = *out_.inset;
    const Rect& sq = inset.square;
    Scene scene;
    scene.area = {sq.x + 4, sq.y + 4, sq.w - 8, sq.h - 8};
    inset.earth = {inset_at(-run_.mu, 0), inset_scale(inset) * r1_};
    block(scene, inset.earth);
    std::vector<std::size_t> shown;
    for (std::size_t k = 0; k < passes_.size(); ++k) {
      const bool few = k < most_passes_shown || k == perigee_pass();
      if (few && in_inset(report_.trace[passes_[k].row])) shown.push_back(k);
    }
    tracks_.assign(passes_.size(), {});
    for (std::size_t n = 0; n < shown.size(); ++n) inset_pass(shown[n], n, scene);
    const std::size_t perigee = perigee_pass();
    if (perigee < passes_.size() && in_inset(report_.trace[passes_[perigee].row])) {
      const TracePoint& row =
          nearest_row(report_.trace, report_.summary->perigee.time.value, run_.step);
      inset.perigee = Mark{inset_at(row.x, row.y), perigee_radius};
      block(scene, *inset.perigee);
    }
    for (std::size_t n = 0; n < shown.size(); ++n) inset_label(shown, n, scene);
    // A pass that no label tells of is left out (the legend gives its day),
    // but the perigee's.
    std::vector<int> told;
    for (const PlacedLabel& label : inset.labels) {
      for (const PlacedLabel::Line& line : label.lines) told.push_back(line.pass);
    }
    std::erase_if(inset.passes, [&](const InsetPass& p) {
      return static_cast<std::size_t>(p.number - 1) != perigee &&
             std::find(told.begin(), told.end(), p.number) == told.end();
    });
    constexpr double longest = 150;  // [px]
    inset.bar_miles = bar_miles(inset_scale(inset), longest, 1e9, per_unit_);
    inset.bar_length = inset.bar_miles / per_unit_ * inset_scale(inset);
  }

  // Pass k, the n-th shown: the rows from halfway after the pass before it
  // to halfway to the next, cut to the square.
  void inset_pass(std::size_t k, std::size_t n, Scene& scene) {
    const std::size_t first = k == 0 ? 0 : (passes_[k - 1].row + passes_[k].row) / 2;
    const std::size_t last = k + 1 == passes_.size() ? report_.trace.size() - 1
                                                     : (passes_[k].row + passes_[k + 1].row) / 2;
    InsetPass pass{static_cast<int>(k + 1),
                   pass_colours[n % std::size(pass_colours)],
                   std::max(narrowest_pass, widest_pass - pass_narrowing * n),
                   {},
                   {},
                   std::nullopt};
    Point previous{-1e9, -1e9};
    for (std::size_t j = first; j < last; ++j) {
      const TracePoint& a = report_.trace[j];
      const TracePoint& b = report_.trace[j + 1];
      Segment seg{a.x, a.y, b.x, b.y};
      if (!clip_to(out_.inset->region, seg)) continue;
      const Point p = inset_at(seg.x1, seg.y1), q = inset_at(seg.x2, seg.y2);
      if (std::hypot(p.x - previous.x, p.y - previous.y) > 0.01) pass.runs.push_back({p});
      pass.runs.back().push_back(q);
      add_segment(scene, p, q, 3);
      tracks_[k].push_back({p.x, p.y, q.x, q.y});
      previous = q;
    }
    for (std::size_t j = first; j <= last; ++j) {
      if (!in_inset(report_.trace[j])) continue;
      pass.rows.push_back(inset_at(report_.trace[j].x, report_.trace[j].y));
    }
    // An arrowhead the way the craft goes just after the pass, halfway
    // between its nearest row and the next.
    const TracePoint& a = report_.trace[passes_[k].row];
    const TracePoint& b = report_.trace[passes_[k].row + 1];
    const Point tail = inset_at(a.x, a.y), head = inset_at(b.x, b.y);
    const Point tip{(tail.x + head.x) / 2, (tail.y + head.y) / 2};
    const double length = std::hypot(head.x - tail.x, head.y - tail.y);
    if (length > 0 && in_inset(b)) {
      const double ux = (head.x - tail.x) / length, uy = (head.y - tail.y) / length;
      const double l = arrow_length + 3, w = arrow_half_width + 1;
      const Point base{tip.x - ux * l, tip.y - uy * l};
      pass.arrow = Arrow{{tip.x + ux * l / 2, tip.y + uy * l / 2},
                         {base.x - uy * w + ux * l / 2, base.y + ux * w + uy * l / 2},
                         {base.x + uy * w + ux * l / 2, base.y - ux * w + uy * l / 2}};
    }
    out_.inset->passes.push_back(pass);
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
        const double t =
            length2 == 0 ? 0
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
    const std::string colour = pass_colours[n % std::size(pass_colours)];
    const int number = static_cast<int>(k + 1);
    PlacedLabel placed{"inset-label-" + std::to_string(number), {}, {}, std::nullopt, colour};
    placed.lines.push_back({pass_text(k), colour, number});
    if (k == perigee_pass()) {
      placed.lines.push_back(
          {(primary_ == "Earth" ? "perigee, " : "periapsis, ") +
               (normalized_ ? report_.summary->perigee.distance.text + " " + unit_
                            : with_commas(report_.summary->perigee.miles.value) + " " + unit_) +
               " from the centre",
           "", number});
    }
    for (std::size_t later = n + 1; later < shown.size(); ++later) {
      if (earlier_track(shown[later]) != k) continue;
      placed.lines.push_back({pass_text(shown[later]) + ", on this track",
                              pass_colours[later % std::size(pass_colours)],
                              static_cast<int>(shown[later] + 1)});
    }
    double w = 0;
    for (const PlacedLabel::Line& l : placed.lines) {
      w = std::max(w, text_width(l.text, label_size, !l.colour.empty()));
    }
    w += 2 * label_pad;
    const double h = 2 * label_pad + (placed.lines.size() - 1) * label_line + label_size;
    const TracePoint& row = report_.trace[passes_[k].row];
    const Mark mark{inset_at(row.x, row.y), 4};
    // The passes about the Earth may leave no leader free of them: it may
    // cross them where it must.
    std::optional<Rect> box = free_place(scene, mark.at, w, h, mark.radius);
    if (!box) box = free_place(scene, mark.at, w, h, mark.radius, true);
    if (!box) {  // the legend gives its day
      passes_untold_ = true;
      return;
    }
    placed.box = *box;
    if (Line l{}; leader_from(mark.at, mark.radius, placed.box, l)) {
      placed.leader = Leader{l.a, l.b};
      add_segment(scene, l.a, l.b, 3);
    }
    scene.blocked.push_back(placed.box);
    out_.inset->labels.push_back(placed);
  }

  // ---- legend, scale bar and notes ----------------------------------------------

  void legend() {
    Legend& legend = out_.legend;
    const Rect& panel = legend.panel;
    legend.icon_x = panel.x + 22;
    double y = panel.y + 22 + 26;
    using Icon = LegendEntry::Icon;
    auto entry = [&](Icon icon, const std::string& name, const std::string& note) {
      legend.entries.push_back({icon, name, note, y});
      y += note.empty() ? 28 : 44;
    };
    out_.row_days = row_days();
    entry(Icon::trajectory, others_.empty() ? std::string("Trajectory") : first_label_,
          positions_text(report_.trace.size()) + ", one every " + out_.row_days + " " + time_word_);
    for (const OtherPath& other : out_.others) {
      legend.entries.push_back({Icon::trajectory, other.label,
                                positions_text(other.path.size() - 1) + ", its own marks not drawn",
                                y, other.colour});
      y += 44;
    }
    entry(Icon::direction, "Direction of flight", "");
    if (days_per_tick_ > 0) {
      entry(Icon::day_ticks, "Time from the start",
            day_ticks_note(days_per_tick_, days_per_label_));
    }
    entry(out_.earth_ringed ? Icon::earth_ringed : Icon::earth,
          primary_ + (r1_ > 0 ? ", true size" : "") + (out_.earth_ringed ? ", ringed" : ""),
          r1_ > 0 ? "radius " + length_text(r1_length_) + " " + unit_ : "no radius given");
    entry(Icon::moon, secondary_ + (r2_ > 0 ? ", true size, ringed" : ", ringed"),
          r2_ > 0 ? "radius " + length_text(r2_length_) + " " + unit_ : "no radius given");
    entry(Icon::start, "Start",
          "x = " + shortest_text(run_.start_x) + ", y = " + shortest_text(run_.start_y) +
              " at time 0");
    entry(Icon::end, report_.summary ? "End of the run" : "Last position in the report", "");
    if (report_.summary) {
      entry(Icon::perigee, apsis_, "closest approach to " + by_);
    }
    if (report_.summary && !report_.summary->no_return) {
      entry(Icon::closest, "Closest return",
            "nearest the start after the first " +
                decimal_text(std::fabs(days_of(static_cast<double>(run_.return_after))), 2) + " " +
                time_word_);
    }
    if (const auto& zv = out_.zero_velocity) {
      const std::string c = zero_velocity_c(*zv);
      if (zv->curve) {
        entry(Icon::zero_velocity, "Zero-velocity curve, C = " + c,
              std::string("shaded: out of reach, 2\u03a9 < C") +
                  (zv->from_start ? " (C the start's)" : ""));
      }
      if (zv->points_in_view > 0) {
        entry(Icon::equilibrium, "Equilibrium points L1\u2013L5",
              "a body at rest there stays at rest");
      }
    }
    legend.scale_y = y + 6;
    place_scale_bar(legend, out_.frame.scale, panel.w - 90);
    y = legend.scale_y + 30 + 36;
    char mass[96];
    // The built-in pair's bodies with their article, the others by name.
    const std::string moon = earth_moon() ? "the Moon" : secondary_;
    const std::string earth = earth_moon() ? "the Earth" : primary_;
    std::snprintf(mass, sizeof mass, "centre of mass (0, 0); %s has 1/%.2f of", moon.c_str(),
                  1 / run_.mu);
    legend.notes = {
        unit_note(),
        (earth_moon() ? std::string("distance") : std::string("distance between the bodies")) +
            ". The frame turns with " + moon + " about the",
        run_.mu > 0 ? std::string(mass)
                    : "centre of mass (0, 0), " + earth + "'s; " + moon + " has",
    };
    if (normalized_) legend.notes[1] = "bodies. The frame turns with " + moon + " about the";
    const std::string rest = run_.mu > 0 ? "the mass." : "no mass.";
    if (report_.summary) {
      legend.notes.push_back(rest + " " + apsis_ + " and return are marked at the");
      legend.notes.push_back("trace position nearest the time in the summary.");
    } else {
      legend.notes.push_back(rest);
    }
    if (!earth_moon()) {
      // Other names and units: the same words, broken where they fit.
      std::string text;
      for (const std::string& line : legend.notes) text += (text.empty() ? "" : " ") + line;
      legend.notes = svg::wrapped(text, panel.w - 28, note_size);
    }
    // What the plot had no free place for.
    if (report_.summary && !in_full("perigee-label")) {
      const Summary& s = *report_.summary;
      std::string text =
          apsis_ + ": " + when(s.perigee) + ", " + how_far(s.perigee) + " from the centre" +
          (normalized_ ? "" : ", " + s.surface_miles.text + " " + unit_ + " above the surface");
      if (passes_.size() >= 2) {
        text += ", pass " + std::to_string(perigee_pass() + 1) + " of " +
                std::to_string(passes_.size()) + " by " + by_;
        if (passes_.size() <= most_passes_shown) text += ", " + passes_days(passes_.size());
      }
      add_notes(text + ".");
    }
    if (report_.summary && out_.closest && !in_full("closest-return-label")) {
      const Summary& s = *report_.summary;
      add_notes("Closest return: " + when(s.closest_return) + ", " + how_far(s.closest_return) +
                " from the start.");
    }
    if (report_.impact) {
      // The built-in pair's bodies with their article, the others by name.
      const std::string body = report_.impact->on_secondary ? secondary_ : primary_;
      const bool named = body == "Earth" || body == "Moon";
      add_notes("The run ended inside " + (named ? "the " + body : body) + " at step " +
                std::to_string(report_.impact->step) + ", after " +
                days_text(report_.impact->step) + " " + time_word_ + " (the cross).");
    }
    if (passes_.size() > most_passes_shown || passes_untold_) add_notes(passes_note());
    if (const auto& zv = out_.zero_velocity) add_notes(zero_velocity_note(*zv));
    legend.notes_y = y + 4 + note_line;
    y = y + 4 + note_line * static_cast<double>(legend.notes.size()) + 12;
    legend.panel.h = y - panel.y;
    out_.height = std::max(out_.height, y + margin_bottom / 2);
  }

  // C for people, five decimals; the curve's data-jacobi has it exactly.
  static std::string zero_velocity_c(const ZeroVelocityLayer& zv) {
    return decimal_text(zv.jacobi, 5);
  }

  // What the zero-velocity curve says, or why none is drawn.
  std::string zero_velocity_note(const ZeroVelocityLayer& zv) const {
    const std::string c =
        (zv.from_start ? "The start's Jacobi constant C = " : "C = ") + zero_velocity_c(zv);
    if (zv.below_every_point) {
      return c + " is below every equilibrium point's (L4's and L5's " +
             decimal_text(zv.points[3].jacobi, 5) +
             "): the whole plane is open to the craft, no zero-velocity curve.";
    }
    if (!zero_velocity_choice_.regions) return c + "; its zero-velocity curve is not drawn.";
    if (!std::isfinite(zv.jacobi)) return c + ": no zero-velocity curve.";
    if (!zv.curve) return c + ": its zero-velocity curve lies outside the picture.";
    if (zv.jacobi <= zv.points[0].jacobi) {
      const std::string open = zv.jacobi <= zv.points[2].jacobi   ? "L1, L2 and L3"
                               : zv.jacobi <= zv.points[1].jacobi ? "L1 and L2"
                                                                  : "L1";
      return c + ": the way is open through " + open + ".";
    }
    return c + " is above L1's " + decimal_text(zv.points[0].jacobi, 5) +
           ": the craft cannot pass L1.";
  }

  // The legend's notes gain `text`, broken into lines that fit the panel.
  void add_notes(const std::string& text) {
    for (const std::string& line : svg::wrapped(text, out_.legend.panel.w - 28, note_size)) {
      out_.legend.notes.push_back(line);
    }
  }

  // "23 passes by the Earth, on days 1.2, 3.4, ... and 2 more, the last on
  // day 43.1; the first 6 are labelled in the enlargement."
  std::string passes_note() const {
    std::string text =
        std::to_string(passes_.size()) + " passes by " + by_ + ", " + passes_days(most_days_listed);
    if (passes_.size() > most_days_listed) {
      text += " and " + std::to_string(passes_.size() - most_days_listed) +
              " more, the last on day " +
              decimal_text(days_of(report_.trace[passes_.back().row].step), 1);
    }
    if (!out_.inset || out_.inset->passes.empty()) return text + ".";
    const std::vector<InsetPass>& shown = out_.inset->passes;
    text += "; the enlargement shows pass";
    for (std::size_t k = 0; k < shown.size(); ++k) {
      text += (k == 0                  ? (shown.size() > 1 ? "es " : " ")
               : k + 1 == shown.size() ? " and "
                                       : ", ") +
              std::to_string(shown[k].number);
    }
    return text + ".";
  }

  // The time of step `step` of the run [days]: step h 4.35.
  double days_of(double step) const { return step * days_per_unit_ / steps_per_unit_; }

  // When an approach was: "6.35970 days", or in time units.
  std::string when(const ApproachFigures& f) const {
    return normalized_ ? f.time.text + " time units" : f.days.text + " days";
  }
  // How far: "8250.70711 miles", or in distance units.
  std::string how_far(const ApproachFigures& f) const {
    return normalized_ ? f.distance.text + " distance units" : f.miles.text + " " + unit_;
  }

  std::string days_text(int step) const { return decimal_text(days_of(step), 2); }

  // The time between two trace rows [days], "0.0435".
  std::string row_days() const {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::fabs(days_of(static_cast<double>(run_.every))));
    return text;
  }

  const ParsedReport& report_;
  const selvorin::RunNumbers& run_;
  double steps_per_unit_;  // 1 / h [steps per time unit]
  ZeroVelocityChoice zero_velocity_choice_;
  bool points_in_scene_ = false;  // the equilibrium points' marks keep labels off
  std::optional<Bounds> window_;  // the view's region [distance units]
  const std::vector<Overlay>& others_;
  std::string first_label_;
  // The report's system: names, units and radii.
  std::string apsis_, by_;
  int days_per_label_ = 5;  // between two labelled day ticks
  int days_per_tick_ = 1;
  std::vector<std::string> unplaced_;   // the labels without a free place
  std::vector<std::string> shortened_;  // those placed with their first line only
  bool passes_untold_ = false;          // a pass in the enlargement without its label
  RotatingLayout out_{};
  Scene scene_;
  std::vector<Pass> passes_;                  // by the Earth
  std::vector<std::vector<Segment>> tracks_;  // of each pass in the enlargement [px]
  Mark marker_{};                             // the bottom of the enlargement's frame in the plot
  std::vector<DayMark> day_marks_;            // the labelled day ticks
};

}  // namespace

std::optional<Bounds> view_region(const ParsedReport& report, const View& view) {
  if (view.window) return view.window;
  if (view.around.empty()) return std::nullopt;
  const systems::Choice& c = report.system;
  const auto lower = [](std::string_view text) {
    std::string out;
    for (const char ch : text)
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
  };
  const std::string name = lower(view.around);
  bool secondary;
  if (name == "secondary" || name == lower(c.system.secondary)) {
    secondary = true;
  } else if (name == "primary" || name == lower(c.system.primary)) {
    secondary = false;
  } else {
    return std::nullopt;
  }
  const double mu = report.run.mu;
  const double cx = secondary ? 1 - mu : -mu;  // the body's centre [distance units]
  const double radius = secondary ? c.secondary_radius() : c.primary_radius();
  const double reach = secondary ? 2 * std::cbrt(mu / 3) : 0.5;
  Bounds b{cx, cx, 0, 0};
  include_disc(b, cx, 0, radius);
  bool near = false;
  const auto take = [&](double x, double y) {
    if (std::hypot(x - cx, y) <= reach) {
      include_disc(b, x, y, 0);
      near = true;
    }
  };
  take(report.run.start_x, report.run.start_y);
  for (const TracePoint& row : report.trace) take(row.x, row.y);
  if (!near) include_disc(b, cx, 0, radius > 0 ? 10 * radius : reach);
  return padded(b);
}

RotatingLayout lay_out_rotating(const ParsedReport& report, const std::string& source_name,
                                const ZeroVelocityChoice& zero_velocity, const View& view,
                                const std::vector<Overlay>& others,
                                const std::string& first_label) {
  return Layouter(report, source_name, zero_velocity, view_region(report, view), others,
                  first_label)
      .run();
}

}  // namespace plot
