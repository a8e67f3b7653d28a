#include "plot/inertial_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "plot/label_text.hpp"
#include "plot/layout_parts.hpp"
#include "plot/picture_style.hpp"
#include "selvorin/constants.hpp"
#include "svg/text.hpp"

namespace plot {

namespace {

// The plot: the Moon's circle is round, so the largest plot is square-ish,
// with the legend at its right [px].
constexpr double plot_max_width = 900;
constexpr double plot_max_height = 720;
constexpr double legend_gap = 28;  // from the plot's right edge to the legend
constexpr int arrows_along = 10;   // direction arrows along the whole path, at most
constexpr double sharing_gap = 2;  // marks less apart than this share a label [px]

class InertialLayouter : private SystemTerms {
 public:
  InertialLayouter(const ParsedReport& report, const std::string& source_name)
      : SystemTerms(report), report_(report), run_(report.run) {
    out_.source = shown_name(source_name);
    out_.primary = primary_;
    out_.length_unit = unit_;
    out_.unit_length = per_unit_;
  }

  InertialLayout run() {
    positions();
    fit();
    trajectory();
    day_ticks();
    bodies();
    marks();
    place_labels();
    legend();
    return out_;
  }

 private:
  // The day labels first, which must stand by their ticks, while the
  // others may stand off with a leader; but where that leaves a mark's
  // label no room, the marks' labels first, if that places more of them.
  void place_labels() {
    const Scene scene = scene_;
    day_labels();
    labels();
    if (unplaced_.empty()) return;
    const Scene first_scene = scene_;
    const std::vector<PlacedLabel> first_labels = out_.labels;
    const std::vector<DayLabel> first_days = out_.day_labels;
    const std::vector<std::string> first_unplaced = unplaced_;
    scene_ = scene;
    out_.labels.clear();
    out_.day_labels.clear();
    unplaced_.clear();
    labels();
    day_labels();
    if (out_.labels.size() <= first_labels.size()) {
      scene_ = first_scene;
      out_.labels = first_labels;
      out_.day_labels = first_days;
      unplaced_ = first_unplaced;
    }
  }

  // Time of step n [time units], which is also the angle the report's frame
  // has turned by [radians].
  double time_of(double step) const { return step * run_.step; }
  // The day of step n: below 0 for a run backwards in time.
  double days_of(double step) const { return time_of(step) * days_per_unit_; }
  std::string days_text(double step) const { return decimal_text(days_of(step), 2); }

  Point at(SpacePoint p) const { return {out_.frame.px(p.x), out_.frame.py(p.y)}; }

  // The start at step 0, then every row, turned into the inertial frame.
  void positions() {
    steps_.push_back(0);
    space_.push_back(to_inertial(run_.start_x, run_.start_y, 0));
    for (const TracePoint& row : report_.trace) {
      steps_.push_back(row.step);
      space_.push_back(to_inertial(row.x, row.y, time_of(row.step)));
    }
  }

  double last_step() const { return steps_.back(); }

  // The region shown: the path and both circles with the bodies on them,
  // padded, with one scale for both axes; the legend at the plot's right.
  void fit() {
    const double moon_orbit = 1 - run_.mu, earth_orbit = run_.mu;  // [distance units]
    Bounds b{space_[0].x, space_[0].x, space_[0].y, space_[0].y};
    for (const SpacePoint& p : space_) include_disc(b, p.x, p.y, 0);
    include_disc(b, 0, 0, moon_orbit + r2_);
    include_disc(b, 0, 0, earth_orbit + r1_);
    Frame& frame = out_.frame;
    frame = fit_frame(padded(b), plot_max_width, plot_max_height, margin_left, margin_top);
    out_.tick_step = axis_step(frame);
    out_.y_title_offset = y_title_offset(frame, out_.tick_step);
    frame.left = std::max(margin_left, out_.y_title_offset + 14);
    scene_.area = {frame.left + 4, frame.top + 4, frame.width() - 8, frame.height() - 8};
    add_axis_rules(scene_, frame);
    out_.legend.panel = {frame.left + frame.width() + legend_gap, frame.top, panel_width, 0};
    out_.title = "Selvorin: a spacecraft's path in the inertial frame";
    out_.subtitle = "Inertial frame about the " + primary_ + "\u2013" + secondary_ +
                    " centre of mass, not turning, " + positions_text(report_.trace.size()) +
                    " over " + days_text(last_step()) + " " + time_word_ +
                    from_the_report(out_.source);
    if (!report_.summary) {
      const long long rows = run_.steps / run_.every;
      out_.warning = "The report is cut short: it ends after " +
                     std::to_string(report_.trace.size()) + " of " + std::to_string(rows) +
                     " positions.";
    }
    out_.width = std::max({out_.legend.panel.x + panel_width,
                           frame.left + text_width(out_.subtitle, subtitle_size, false),
                           frame.left + text_width(out_.warning, subtitle_size, false)}) +
                 margin_right;
    out_.height = frame.top + frame.height() + margin_bottom;
  }

  // ---- the trajectory ---------------------------------------------------------

  void trajectory() {
    for (std::size_t k = 0; k < space_.size(); ++k) {
      const Point p = at(space_[k]);
      if (k > 0) add_segment(scene_, out_.path.back(), p, 3);
      out_.path.push_back(p);
    }
    // Arrows spread along the path, none within arrow_spacing of another.
    const std::size_t every = std::max<std::size_t>(1, out_.path.size() / arrows_along);
    std::vector<Point> placed;
    for (std::size_t k = every / 2 + 1; k + 1 < out_.path.size(); k += every) {
      const Point p = out_.path[k];
      const auto near = [&](Point q) { return std::hypot(q.x - p.x, q.y - p.y) < arrow_spacing; };
      if (std::any_of(placed.begin(), placed.end(), near)) continue;
      placed.push_back(p);
      if (const auto arrow = arrow_along(out_.path[k - 1], p, out_.path[k + 1])) {
        out_.arrows.push_back(*arrow);
      }
    }
  }

  // ---- the time along the path ------------------------------------------------

  // A short tick across the path every whole day (or every 2, 5, 10, ...
  // days on a long run), on the chord between the positions about it;
  // longer and labelled every fifth. A run backwards in time has them on
  // days -1, -2, ...
  void day_ticks() {
    const double last = std::fabs(days_of(last_step()));
    days_per_tick_ = normalized_ ? 0 : days_per_tick(out_.path, last);
    if (days_per_tick_ == 0) return;
    days_per_label_ = days_per_label(days_per_tick_, last);
    const int sign = run_.step < 0 ? -1 : 1;
    std::size_t k = 1;
    for (int day = days_per_tick_; day <= last; day += days_per_tick_) {
      while (k < steps_.size() && std::fabs(days_of(steps_[k])) < day) ++k;
      if (k == steps_.size()) return;
      const double d0 = std::fabs(days_of(steps_[k - 1])), d1 = std::fabs(days_of(steps_[k]));
      const double f = (day - d0) / (d1 - d0);
      const Point a = out_.path[k - 1], b = out_.path[k];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (length == 0) continue;
      const Point where{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
      const Point along{(b.x - a.x) / length, (b.y - a.y) / length};
      add_day_tick(day, sign, days_per_label_, where, along, out_.day_ticks, day_marks_, scene_);
    }
  }

  void day_labels() { add_day_labels(scene_, day_marks_, out_.day_labels); }

  // ---- the Earth, the Moon and the marks --------------------------------------

  // The Moon on its circle of radius 1 - mu, the Earth on its of radius mu,
  // across the centre of mass from each other: at angle t at time t.
  void bodies() {
    const double t_end = time_of(last_step());
    const Point centre = at({0, 0});
    out_.orbits = {{"moon-orbit", {centre, (1 - run_.mu) * out_.frame.scale}},
                   {"earth-orbit", {centre, run_.mu * out_.frame.scale}}};
    const double earth_radius = out_.frame.scale * r1_;
    out_.earth = {at(to_inertial(-run_.mu, 0, 0)), earth_radius};
    out_.earth_at_end = Mark{at(to_inertial(-run_.mu, 0, t_end)), earth_radius};
    out_.moon = {at(to_inertial(1 - run_.mu, 0, 0)), moon_ring_radius};
    out_.moon_at_end = Mark{at(to_inertial(1 - run_.mu, 0, t_end)), moon_ring_radius};
    out_.moon_radius = out_.frame.scale * r2_;
    for (const Mark& m : {out_.earth, out_.earth_at_end, out_.moon, out_.moon_at_end}) {
      block(scene_, m);
    }
  }

  void marks() {
    out_.start = {out_.path.front(), start_radius};
    out_.end = {out_.path.back(), end_half_side};
    block(scene_, out_.start);
    block(scene_, out_.end);
  }

  // ---- labels -------------------------------------------------------------------

  // Marks that touch share one label, a line for each day, "Moon
  // and Earth: day 43.50": the Earth's two places lie within 2 mu of each
  // other, the Moon's may meet the start, and far out all are one point.
  // Each goes where it is free of the path and the other labels, or else
  // with its leader across the path; where a crowded picture leaves no room
  // for it, its lines go to the legend (unplaced_).
  void labels() {
    const std::string day_word = normalized_ ? "t = " : "day ";
    const std::string start_day = day_word + "0", end_day = day_word + days_text(last_step());
    struct Named {
      Mark mark;
      std::string name, day;
    };
    struct Group {
      std::string id;
      std::vector<Named> members;
    };
    std::vector<Group> groups;
    const auto add = [&](const Mark& mark, const std::string& id, const std::string& name,
                         const std::string& day) {
      for (Group& g : groups) {
        for (const Named& n : g.members) {
          if (std::hypot(mark.at.x - n.mark.at.x, mark.at.y - n.mark.at.y) <=
              mark.radius + n.mark.radius + sharing_gap) {
            g.members.push_back({mark, name, day});
            return;
          }
        }
      }
      groups.push_back({id, {{mark, name, day}}});
    };
    add(out_.start, "start-label", "Start", start_day);
    add(out_.end, "end-label", report_.summary ? "End" : "Report ends", end_day);
    add(out_.moon, "moon-label", secondary_, start_day);
    add(out_.moon_at_end, "moon-at-end-label", secondary_, end_day);
    add(out_.earth, "earth-label", primary_, start_day);
    add(out_.earth_at_end, "earth-at-end-label", primary_, end_day);
    for (const Group& g : groups) {
      std::vector<Mark> marks;
      for (const Named& n : g.members) marks.push_back(n.mark);
      std::vector<std::string> lines;
      for (const std::string& day : {start_day, end_day}) {
        std::vector<std::string> names;
        for (const Named& n : g.members) {
          if (n.day == day) names.push_back(n.name);
        }
        if (!names.empty()) lines.push_back(listed(names) + ": " + day);
      }
      const Mark mark = enclosing(marks);
      std::optional<PlacedLabel> label = label_beside(scene_, mark, g.id, lines);
      if (!label) label = label_beside(scene_, mark, g.id, lines, true);
      if (label) {
        out_.labels.push_back(*label);
      } else {
        unplaced_.insert(unplaced_.end(), lines.begin(), lines.end());
      }
    }
  }

  // "Start", "Start and Moon", "Start, Moon and Earth".
  static std::string listed(const std::vector<std::string>& names) {
    std::string text = names[0];
    for (std::size_t k = 1; k < names.size(); ++k) {
      text += (k + 1 == names.size() ? " and " : ", ") + names[k];
    }
    return text;
  }

  // A mark about the middle of `marks` that holds them all.
  static Mark enclosing(const std::vector<Mark>& marks) {
    Point centre{0, 0};
    for (const Mark& m : marks) centre = {centre.x + m.at.x, centre.y + m.at.y};
    centre = {centre.x / marks.size(), centre.y / marks.size()};
    double radius = 0;
    for (const Mark& m : marks) {
      radius = std::max(radius, std::hypot(m.at.x - centre.x, m.at.y - centre.y) + m.radius);
    }
    return {centre, radius};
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
    char every[64];
    std::snprintf(every, sizeof every, ", one every %g %s",
                  std::fabs(days_of(static_cast<double>(run_.every))), time_word_.c_str());
    entry(Icon::trajectory, "Trajectory", positions_text(report_.trace.size()) + every);
    entry(Icon::direction, "Direction of flight", "");
    if (days_per_tick_ > 0) {
      entry(Icon::day_ticks, "Time from the start",
            day_ticks_note(days_per_tick_, days_per_label_));
    }
    entry(Icon::earth, primary_ + (r1_ > 0 ? ", true size" : "") + ", at the start and the end",
          r1_ > 0 ? "radius " + length_text(r1_length_) + " " + unit_ : "no radius given");
    entry(
        Icon::moon,
        secondary_ + (r2_ > 0 ? ", true size, ringed" : ", ringed") + ", at the start and the end",
        r2_ > 0 ? "radius " + length_text(r2_length_) + " " + unit_ : "no radius given");
    char circles[96];
    std::snprintf(circles, sizeof circles, "radii 1 \u2212 mu and mu, mu = %g", run_.mu);
    entry(Icon::orbit,
          earth_moon() ? std::string("Circles of the Moon and the Earth")
                       : "Circles of " + secondary_ + " and " + primary_,
          circles);
    entry(Icon::start, "Start",
          "x = " + shortest_text(run_.start_x) + ", y = " + shortest_text(run_.start_y) +
              " at time 0");
    entry(Icon::end, report_.summary ? "End of the run" : "Last position in the report", "");
    legend.scale_y = y + 6;
    place_scale_bar(legend, out_.frame.scale, panel.w - 90);
    y = legend.scale_y + 30 + 36;
    char turn[96];
    const std::string moon = earth_moon() ? "the Moon" : secondary_;
    std::snprintf(turn, sizeof turn, "start. %s%s goes round once in %.2f %s.",
                  earth_moon() ? "The" : "", earth_moon() ? " Moon" : secondary_.c_str(),
                  2 * std::numbers::pi * days_per_unit_, time_word_.c_str());
    legend.notes = {
        unit_note(),
        (earth_moon() ? std::string("distance") : std::string("distance between the bodies")) +
            ". The frame does not turn: its origin is",
        "the centre of mass, its x axis towards " + moon + " at the",
        turn,
    };
    if (!earth_moon()) {
      // Other names and units: the same words, broken where they fit.
      std::string text;
      for (const std::string& line : legend.notes) text += (text.empty() ? "" : " ") + line;
      legend.notes = svg::wrapped(text, panel.w - 28, note_size);
    }
    if (!unplaced_.empty()) {
      legend.notes.push_back("Not labelled in the plot, for want of room:");
      legend.notes.insert(legend.notes.end(), unplaced_.begin(), unplaced_.end());
    }
    legend.notes_y = y + 4 + note_line;
    y = y + 4 + note_line * static_cast<double>(legend.notes.size()) + 12;
    legend.panel.h = y - panel.y;
    out_.height = std::max(out_.height, y + margin_bottom / 2);
  }

  const ParsedReport& report_;
  const selvorin::RunNumbers& run_;
  // The report's system: names, units and radii.
  InertialLayout out_{};
  Scene scene_;
  std::vector<double> steps_;          // of the start and each row
  std::vector<SpacePoint> space_;      // where they are in the inertial frame
  std::vector<DayMark> day_marks_;     // the labelled day ticks
  int days_per_label_ = 5;             // between two labelled day ticks
  int days_per_tick_ = 0;              // between two day ticks, 0 for none
  std::vector<std::string> unplaced_;  // the lines of the labels the plot has no room for
};

}  // namespace

SpacePoint to_inertial(double x, double y, double t) {
  const double c = std::cos(t), s = std::sin(t);
  return {x * c - y * s, x * s + y * c};
}

InertialLayout lay_out_inertial(const ParsedReport& report, const std::string& source_name) {
  return InertialLayouter(report, source_name).run();
}

}  // namespace plot
