// When a pass by a body is closest: one rule for the orbit picture, which
// has the report's rows, and the accuracy tool, which samples its runs at
// the same interval, so that both show the same day for the same pass.
#pragma once

#include <algorithm>
#include <cmath>

namespace plot {

// Three rows evenly spaced in time about the row nearest the body, by their
// squared distances from it [distance units^2]: where between them the path
// is closest [rows from the middle one]. The vertex of the parabola through
// the three, exact for a flyby in a straight line at constant speed, kept
// within half a row; 0 where rows far out square to infinity.
inline double closest_offset(double before, double here, double after) {
  const double curve = before - 2 * here + after;  // > 0 at a strict minimum
  const double offset = (before - after) / (2 * curve);
  return std::isfinite(offset) ? std::clamp(offset, -0.5, 0.5) : 0;
}

// Whether the middle one of three rows is a pass's nearest: nearer than the
// row before it and no farther than the one after.
inline bool is_nearest(double before, double here, double after) {
  return here < before && here <= after;
}

}  // namespace plot
