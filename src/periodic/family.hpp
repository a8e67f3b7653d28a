// A family of symmetric periodic orbits continued from one corrected orbit
// by pseudo-arclength continuation in the plane of (x0, vy0).
//
// The family is the curve G(x0, vy0) = vx_c = 0. At an orbit z = (x0, vy0)
// with gradient g = (dvx/dx0, dvx/dvy0) the tangent is tau = (-g2, g1)/|g|,
// turned to keep the last step's direction (the first step's sign of dx0 is
// the sign of ds). The next orbit is predicted at z_p = z + |ds| tau and
// corrected by Newton on the pair G(z) = 0, tau . (z - z_p) = 0, so that a
// fold of the family in x0 (where dvx/dvy0 = 0 and x0 alone could not go
// on) is passed like any other point. Continuing in x0 alone would be
// enough where the family is a graph over x0; the arclength costs one
// linear solve of 2 x 2 more per iteration and does not fail at a fold.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "periodic/corrector.hpp"

namespace periodic {

struct FamilyStep {
  Corrected orbit;
  double tangent_x0;  // tau at the orbit, unit length in (x0, vy0)
  double tangent_vy0;
};

// The tangent at a corrected orbit, turned so that its dot product with
// `previous` (x0, vy0) is positive: the first step's previous is (ds, 0).
FamilyStep tangent_at(const Corrected& orbit, double previous_x0, double previous_vy0);

// The next orbit along the family after `from`, |ds| on along its tangent;
// nothing, with the failure, where Newton does not settle.
std::optional<FamilyStep> next_orbit(const FamilyStep& from, double ds, const Settings& settings,
                                     Failure& failure);

}  // namespace periodic
