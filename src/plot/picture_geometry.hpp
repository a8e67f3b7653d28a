// The geometry of the orbit picture that both frames' layouts return: plain
// shapes in picture coordinates [px], with every text that is measured to
// place it. The layouts (rotating_layout.hpp, inertial_layout.hpp) fill it
// and draw nothing; picture.cpp writes it out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plot/frame.hpp"
#include "plot/labels.hpp"

namespace plot {

struct Mark {
  Point at;       // [px]
  double radius;  // [px]
};

// A line from a mark to the label that stands off from it.
struct Leader {
  Point from, to;  // [px]
};

// A label box beside its mark: the first line bold, unless the lines say
// otherwise (the enlargement's, each in its pass's colour or plain).
struct PlacedLabel {
  std::string id;
  struct Line {
    std::string text;
    std::string colour;  // bold in this colour; empty: as the label's kind has it
    int pass = 0;        // the pass the line tells of (enlargement labels), from 1
  };
  std::vector<Line> lines;
  Rect box;  // [px]
  std::optional<Leader> leader;
  std::string colour;  // of the box's edge and the leader (enlargement labels)
};

// The days are the run's time, below 0 for a run backwards in time.
struct DayTick {
  int day;
  Point a, b;  // the ends, across the path [px]
  bool labelled;
};

struct DayLabel {
  int day;
  std::string text;  // "day 5", "day \u22125"
  Rect box;          // [px]
};

struct Arrow {
  Point tip, left, right;  // [px]
};

// One entry of the legend: its icon is drawn about (icon_x, y).
struct LegendEntry {
  enum class Icon {
    trajectory,
    direction,
    day_ticks,
    earth,
    earth_ringed,  // a disc too small to see, in a ring as the Moon's
    moon,
    start,
    end,
    perigee,
    closest,
    orbit,
    zero_velocity,  // a curve over its shaded region
    equilibrium     // a point's mark
  };
  Icon icon;
  std::string name, note;
  double y;                 // [px]
  std::string colour = "";  // of a trajectory's line, the first report's where empty
};

// Another report's path drawn over the first's.
struct OtherPath {
  std::vector<Point> path;  // [px]
  std::string colour;
  std::string label;  // its legend entry's name
};

struct Legend {
  Rect panel;  // [px], its height set by what is in it
  std::vector<LegendEntry> entries;
  double icon_x;      // centre of the icons [px]
  double scale_y;     // the top of the scale bar's block [px]
  double bar_length;  // [px]
  double bar_miles;   // [length unit]
  std::vector<std::string> notes;
  double notes_y;  // the baseline of the first note [px]
};

// What the picture of either frame has: its text, its plot, the path with
// its marks and labels, and the legend.
struct PictureLayout {
  double width, height;                  // [px]
  std::string title, subtitle, warning;  // the warning empty for a whole report
  std::string source;                    // the report's name as the picture shows it
  std::string row_days;                  // the time between two trace rows, "0.0435" [days]
  Frame frame;
  double tick_step;         // of both axes [distance units]
  double y_title_offset;    // from the plot area's left edge to the y title [px]
  std::vector<Point> path;  // the trajectory [px]
  std::vector<Arrow> arrows;
  std::vector<DayTick> day_ticks;
  std::vector<DayLabel> day_labels;
  Mark earth, moon, start, end;  // the Moon's radius is its ring's
  double moon_radius;            // [px], to scale
  bool earth_ringed = false;     // the larger body's disc under a pixel: in a ring too
  std::optional<Mark> perigee, closest;
  std::vector<PlacedLabel> labels;  // in the order they were placed
  Legend legend;
  // The report's system as the picture names it: the larger body, the
  // length unit and one distance unit in it.
  std::string primary = "Earth";
  std::string length_unit = "miles";
  double unit_length = 238000;    // [length unit per distance unit]
  std::optional<Mark> impact;     // where the run ended inside a body
  bool clipped = false;           // the path and marks cut at the plot's edge (a view)
  std::vector<OtherPath> others;  // further reports of the same system, over the first
};

}  // namespace plot
