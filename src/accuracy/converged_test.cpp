// The converged reference against the project's stepper at its finest trial
// step: two independent computations of the same path.
#include "accuracy/converged.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace selvorin::accuracy;

// The trial at 1/8 of the built-in step is off by about 7e-8 at the end
// (Richardson from the coarser trials); the one at 1/4 by 2e-6. A reference
// that integrated to the wrong time, kept the wrong sample or misstated the
// equations would be off by far more.
TEST(Converged, EndAgreesWithTheFinestTrial) {
  const Converged reference = converged_run(10.0, 1e-12);
  const Trial finest = run_trial(0.001 / 8, 80000);
  EXPECT_LT(std::hypot(reference.end[0] - finest.x, reference.end[1] - finest.y), 1e-6);
}

}  // namespace
