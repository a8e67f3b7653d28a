// The local minima of a sampled squared distance, each placed between the
// samples by the parabola through it and its two neighbours. The square of a
// distance is smooth through its minimum (for a straight pass it is exactly
// a parabola in time); the distance itself is not when it passes near zero.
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

}  // namespace selvorin::accuracy
