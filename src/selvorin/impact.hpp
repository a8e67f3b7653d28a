// Whether a point of the run lies inside one of the two bodies: the larger
// at (-mu, 0), the smaller at (mustar, 0), each a disc of its radius. The
// distances are the searches' own (the same roundings), so that a start the
// check refuses and a step it stops at agree with the report's distances.
#pragma once

#include "dynamics/dynamics.hpp"
#include "numeric/ext.hpp"

namespace selvorin {

enum class Inside { none, primary, secondary };

// The bodies' radii [distance units]; 0 for a body without one.
struct Radii {
  double primary = 0;
  double secondary = 0;
};

// The body whose disc holds (x, y) (its distance from the centre below the
// radius), the larger body first; none where neither does or a radius is 0.
// Reads mu and mustar as the run sets them.
template <class T = numeric::ext>
Inside inside(double x, double y, const Radii& radii);

// The distance from (x, y) to the body's centre, as inside() takes it
// [distance units].
template <class T = numeric::ext>
double distance_to(Inside body, double x, double y);

}  // namespace selvorin
