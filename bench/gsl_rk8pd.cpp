// The peer of selvorin-orbit --method dop853 in the benchmark: the same
// equations of motion stepped with GSL's adaptive rk8pd (Prince-Dormand
// 8(9), gsl_odeiv2_driver) in plain double, from a start to an end time at
// one tolerance, relative and absolute. Prints the end state, the number of
// steps and the distance from the start, for the benchmark's tables; with
// EVERY, first a row "t x y" at every multiple of EVERY up to T (rk8pd has
// no dense output: the driver steps to each row's time).
//
//   selvorin_gsl_rk8pd MU X Y VX VY T TOL [EVERY]
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

namespace {

// x, y, vx, vy of the turning frame, mu the Moon's mass fraction.
int rates(double, const double s[], double d[], void* parameters) {
  const double mu = *static_cast<double*>(parameters);
  const double mustar = 1 - mu;
  const double x = s[0], y = s[1], vx = s[2], vy = s[3];
  const double r1 = std::sqrt((x + mu) * (x + mu) + y * y);          // to the Earth
  const double r2 = std::sqrt((x - mustar) * (x - mustar) + y * y);  // to the Moon
  const double p1 = mustar / (r1 * r1 * r1), p2 = mu / (r2 * r2 * r2);
  d[0] = vx;
  d[1] = vy;
  d[2] = 2 * vy + x - (x + mu) * p1 - (x - mustar) * p2;
  d[3] = -2 * vx + y - y * p1 - y * p2;
  return GSL_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 && argc != 9) {
    std::fputs("usage: selvorin_gsl_rk8pd MU X Y VX VY T TOL [EVERY]\n", stderr);
    return 1;
  }
  double mu = std::strtod(argv[1], nullptr);
  double s[4];
  for (int k = 0; k < 4; ++k) s[k] = std::strtod(argv[2 + k], nullptr);
  const double start[4] = {s[0], s[1], s[2], s[3]};
  const double end = std::strtod(argv[6], nullptr);
  const double tol = std::strtod(argv[7], nullptr);

  gsl_odeiv2_system system = {rates, nullptr, 4, &mu};
  gsl_odeiv2_driver* driver =
      gsl_odeiv2_driver_alloc_y_new(&system, gsl_odeiv2_step_rk8pd, 1e-6, tol, tol);
  double t = 0;
  int status = GSL_SUCCESS;
  if (argc == 9) {
    const double every = std::strtod(argv[8], nullptr);
    for (long k = 1; status == GSL_SUCCESS && k * every <= end; ++k) {
      status = gsl_odeiv2_driver_apply(driver, &t, k * every, s);
      std::printf("%.5f %.5f %.5f\n", t, s[0], s[1]);
    }
  }
  if (status == GSL_SUCCESS && t < end) status = gsl_odeiv2_driver_apply(driver, &t, end, s);
  // The driver counts its steps in the stepper it made.
  const unsigned long steps = driver->n;
  gsl_odeiv2_driver_free(driver);
  if (status != GSL_SUCCESS) {
    std::fprintf(stderr, "selvorin_gsl_rk8pd: %s\n", gsl_strerror(status));
    return 2;
  }
  std::printf("t %.17g x %.17g y %.17g vx %.17g vy %.17g steps %lu gap %.3e\n", t, s[0], s[1], s[2],
              s[3], steps, std::hypot(s[0] - start[0], s[1] - start[1]));
  return 0;
}
