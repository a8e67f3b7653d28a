// The drift of the Jacobi constant over the run as a picture needs it: the
// largest |C - C(start)| in each stretch of a fixed length, a thousand values
// over the run however fine the step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace selvorin::accuracy {

struct DriftTrack {
  double stretch = 0.01;        // [time units]: 1.04 hours, a fifth of a pass by the Earth
  std::vector<double> largest;  // largest |C - C(start)| over (k, k + 1] stretches, k from 0

  // Takes the drift at time t [time units, t >= 0].
  void add(double t, double drift) {
    const double k = std::ceil(t / stretch) - 1;
    const std::size_t index = k > 0 ? static_cast<std::size_t>(k) : 0;
    if (index >= largest.size()) largest.resize(index + 1, 0.0);
    largest[index] = std::max(largest[index], drift);
  }
};

}  // namespace selvorin::accuracy
