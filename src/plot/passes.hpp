// The passes by a body in a report's trace, and segments cut to a box: what
// the picture's enlargement of the Earth's surroundings is drawn from.
#pragma once

#include <cstddef>
#include <vector>

#include "plot/frame.hpp"
#include "plot/report_reader.hpp"

namespace plot {

struct Pass {
  std::size_t row;  // the trace row nearest the body on this pass
  double step;      // when the pass is closest [steps], between the rows about it
  double distance;  // of that row from the body [distance units]
};

// The passes by the body at (cx, cy): each trace row nearer than the one
// before it and no farther than the one after (the first and last rows are
// none). The time of each is the vertex of the parabola through the squared
// distances of the rows about it, exact for a flyby in a straight line at
// constant speed.
std::vector<Pass> passes_by(const std::vector<TracePoint>& trace, double cx, double cy);

// How near an approach must come to the larger body to be a pass, and to be
// enlarged: ten of its radii.
constexpr double pass_reach = 10;  // [the body's radii]

// The passes by the larger body of the report's system, at (-mu, 0): those
// of passes_by within pass_reach of its radii. The farther minima of the
// distance are none.
std::vector<Pass> passes_of(const ParsedReport& report);

struct Segment {
  double x1, y1, x2, y2;  // [distance units]
};

// The part of `s` inside `box` (edges included), or false when none is.
bool clip_to(const Bounds& box, Segment& s);

}  // namespace plot
