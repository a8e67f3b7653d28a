// The tests' checks of where boxes stand: two boxes overlapping, one inside
// another (in picture coordinates [px]).
#pragma once

#include "plot/labels.hpp"

namespace plot::testing {

// Whether a and b share more than an edge.
inline bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether `inner` lies wholly inside `outer`, edges included.
inline bool within(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace plot::testing
