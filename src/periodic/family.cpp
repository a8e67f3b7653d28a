/*
 * Steps along a curve of periodic orbits, correcting x0 and vy0 together. tangent_at() turns an
 * orbit's two derivatives into a unit direction, and next_orbit() predicts along it, corrects by
 * Newton and calls tangent_at() on the result. Each FamilyStep therefore carries what the next
 * call needs, and the direction of travel passes from step to step through the tangent.
 */
#include "periodic/family.hpp"

#include <cmath>

#include "numeric/ext.hpp"

namespace periodic {

using numeric::ext;

// Needs g1 and g2 not both 0. For g = (3, 4) the raw tangent is (-0.8, 0.6); a previous direction
// of (1, 0) gives the dot product -0.8, so it turns to (0.8, -0.6). The previous vector's length
// does not matter, as its sign alone decides.
FamilyStep tangent_at(const Corrected& orbit, double previous_x0, double previous_vy0) {
  const double g1 = orbit.half.dvx_dx0, g2 = orbit.half.dvx_dvy0;
  // |g| = sqrt(g1^2 + g2^2)
  const ext norm =
      numeric::root(numeric::to_double(numeric::product(g1, g1) + numeric::product(g2, g2)));
  double tx = numeric::to_double((ext(0) - ext(g2)) / norm);  // -g2 / |g|
  double tv = numeric::to_double(ext(g1) / norm);             // g1 / |g|
  // Turned along the previous direction.
  const double dot =
      numeric::to_double(numeric::product(tx, previous_x0) + numeric::product(tv, previous_vy0));
  if (dot < 0) {
    tx = -tx;
    tv = -tv;
  }
  return FamilyStep{orbit, tx, tv};
}

std::optional<FamilyStep> next_orbit(const FamilyStep& from, double ds, const Settings& settings,
                                     Failure& failure) {
  failure = Failure{};
  // The sign of ds is dropped because the tangent already holds the direction; using it again
  // would turn the walk back.
  const double step = std::fabs(ds);
  double px, pv;  // z_p = z + |ds| tau
  numeric::store_sum_product(px, from.tangent_x0, step, from.orbit.x0);
  numeric::store_sum_product(pv, from.tangent_vy0, step, from.orbit.vy0);
  double x0 = px, vy0 = pv;
  const double tx = from.tangent_x0, tv = from.tangent_vy0;
  for (int iteration = 0;; ++iteration) {
    const auto half = tried_half_orbit(x0, vy0, iteration, settings, failure);
    if (!half) return std::nullopt;
    const double vx = half->crossing.state[2];
    // J = [[g1, g2], [tx, tv]], F = (vx, tau . (z - z_p)); J d = -F by Cramer's rule.
    const double g1 = half->dvx_dx0, g2 = half->dvx_dvy0;
    // f2 is 0 on the first pass, which starts at the prediction (px, pv); that point stays fixed
    // while x0 and vy0 move.
    const ext f2 = (ext(x0) - ext(px)) * tx + (ext(vy0) - ext(pv)) * tv;
    // With tau perpendicular to the same g, |det| = |g|, so it stays away from 0 even where g2 =
    // 0. For g = (3, 4), tau = (-0.8, 0.6), vx = 0.5 and f2 = 0, det is 5 and the correction
    // (-0.06, -0.08).
    const ext det = numeric::product(g1, tv) - numeric::product(g2, tx);
    const ext dx = (ext(f2) * g2 - ext(vx) * tv) / det;  // (-F1 tv + F2 g2) / det
    const ext dv = (ext(vx) * tx - f2 * g1) / det;       // (F1 tx - g1 F2) / det
    double next_x0, next_vy0;
    numeric::store(next_x0, ext(x0) + dx);
    numeric::store(next_vy0, ext(vy0) + dv);
    // Both corrections must be under the floor, since one coordinate can stand still while the
    // other still moves.
    if (std::fabs(vx) <= settings.tolerance ||
        (below_floor(next_x0, x0, settings) && below_floor(next_vy0, vy0, settings))) {
      const double t = half->crossing.t;
      const Corrected orbit{x0,
                            vy0,
                            t,
                            numeric::to_double(ext(t) * 2.0),
                            jacobi_constant(x0, 0.0, 0.0, vy0),
                            iteration,
                            std::fabs(vx),
                            *half};
      // The old tangent serves as the previous direction, which keeps the walk from reversing
      // where x0 turns back.
      return tangent_at(orbit, tx, tv);
    }
    if (iteration == settings.most_iterations) {
      failure.trouble = Trouble::slow;
      return std::nullopt;
    }
    if (!std::isfinite(next_x0) || !std::isfinite(next_vy0) || std::fabs(next_vy0) > 100.0 ||
        std::fabs(next_x0) > 100.0) {
      failure.trouble = Trouble::diverging;
      return std::nullopt;
    }
    x0 = next_x0;
    vy0 = next_vy0;
  }
}

}  // namespace periodic
