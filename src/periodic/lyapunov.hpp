// The first guess of a small planar Lyapunov orbit round a collinear point
// (xL, 0), from the equations of motion linearised there.
//
// With c2 = mustar/r1^3 + mu/r2^3 at the point, Uxx = 1 + 2 c2, Uyy = 1 - c2,
// Uxy = 0, the offsets (xi, eta) move by xi'' - 2 eta' = Uxx xi and
// eta'' + 2 xi' = Uyy eta. Its oscillating solution xi = A cos(w t),
// eta = -A (w^2 + Uxx) / (2 w) sin(w t) has
//   w^2 = (2 - c2 + sqrt(9 c2^2 - 8 c2)) / 2,
// so that the orbit starts at x0 = xL + A, y = 0 with vx = 0 and
// vy0 = -A (w^2 + Uxx) / 2, its half period pi / w later on the axis again.
#pragma once

namespace periodic {

struct Guess {
  double x0;   // [distance units]
  double vy0;  // [distance units per time unit]
};

// The guess at amplitude A (> 0: x0 beyond the point, away from the
// larger body's side). Reads mu and mustar as set_mass_fractions sets them.
Guess lyapunov_guess(double x_point, double amplitude);

}  // namespace periodic
