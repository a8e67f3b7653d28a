// The local minima of a sampled squared distance, each placed between the
// samples by the parabola through it and its two neighbours. The square of a
// distance is smooth through its minimum (for a straight pass it is exactly
// a parabola in time); the distance itself is not when it passes near zero.
// Where the state at the sample is known, closest_on_arc then places the
// minimum on the path itself.
#pragma once

#include <cmath>

#include "accuracy/trial.hpp"

namespace selvorin::accuracy {

class SampledMinimum {
 public:
  // Takes the squared distance at time t (samples evenly spaced in time).
  // Returns true when the previous sample was a local minimum; `found` then
  // holds the minimum of the parabola [time units, distance units].
  bool add(double t, double squared, Approach& found) {
    const bool minimum = samples_ >= 2 && q1_ < q0_ && q1_ <= squared;
    if (minimum) {
      // q(s) = q1 + s (q2 - q0) / 2 + s^2 (q0 - 2 q1 + q2) / 2, s in sample intervals
      const double curvature = q0_ - 2 * q1_ + squared;
      const double shift = 0.5 * (q0_ - squared) / curvature;  // curvature > 0 at a minimum
      const double lowest = q1_ - 0.25 * (q0_ - squared) * shift;
      found = {t1_ + shift * (t - t1_), std::sqrt(std::fmax(lowest, 0.0))};
    }
    q0_ = q1_;
    q1_ = squared;
    t1_ = t;
    ++samples_;
    return minimum;
  }

 private:
  int samples_ = 0;
  double q0_ = 0, q1_ = 0;  // the two previous squared distances
  double t1_ = 0;           // time of the previous sample
};

// The path near one sample: its time, position, velocity and acceleration.
struct Arc {
  double t = 0;           // [time units]
  double x = 0, y = 0;    // [distance units]
  double vx = 0, vy = 0;  // [distance units per time unit]
  double ax = 0, ay = 0;  // [distance units per time unit^2]
};

// The closest point to (cx, cy) of the path p(s) = p + v s + a s^2 / 2 about
// the arc's sample, for the fraction of a sample interval it moves: Newton's
// method on (p(s) - c) . p'(s) = 0. The terms left out (the jerk, s^3 / 6)
// are far below the double's resolution when s is a few 1e-6.
inline Approach closest_on_arc(const Arc& arc, double cx, double cy) {
  double s = 0;  // from the sample [time units]
  auto offset = [&](double p, double v, double a, double c) {
    return p - c + s * (v + 0.5 * a * s);
  };
  for (int k = 0; k < 4; ++k) {
    const double dx = offset(arc.x, arc.vx, arc.ax, cx), dy = offset(arc.y, arc.vy, arc.ay, cy);
    const double ux = arc.vx + arc.ax * s, uy = arc.vy + arc.ay * s;  // p'(s)
    const double slope = dx * ux + dy * uy;                           // d/ds |p - c|^2 / 2
    const double curvature = ux * ux + uy * uy + dx * arc.ax + dy * arc.ay;
    if (curvature <= 0) break;  // not near a minimum: keep the sample
    s -= slope / curvature;
  }
  return {arc.t + s,
          std::hypot(offset(arc.x, arc.vx, arc.ax, cx), offset(arc.y, arc.vy, arc.ay, cy))};
}

}  // namespace selvorin::accuracy
