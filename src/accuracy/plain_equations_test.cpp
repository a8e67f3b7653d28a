// The plain-double equations that the peer benchmark and the converged
// reference step: the same physics as the project's, to within the rounding
// of doubles.
#include "accuracy/plain_equations.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "testing/reference_data.hpp"

namespace {

using selvorin::accuracy::PlainEquations;
using selvorin::accuracy::PlainState;

// testdata/reference/fvect.csv: x, y, vx, vy and the derivative F1..F5 from
// the independent exact computation (tools/reference/reference.py).
TEST(PlainEquations, AgreeWithTheIndependentReference) {
  int rows = 0;
  for (std::vector<double> value : reference::read_table("fvect.csv")) {
    value.resize(9);  // x, y, vx, vy, F1..F5
    const PlainState s = {value[0], value[1], value[2], value[3]};
    PlainState dsdt{};
    PlainEquations{}(s, dsdt, 0.0);
    for (int k = 0; k < 4; ++k) {
      // A handful of double roundings against the exactly rounded reference.
      const double expected = value[5 + k];
      EXPECT_NEAR(dsdt[k], expected, 1e-14 * std::fmax(1.0, std::fabs(expected)))
          << "component " << k << " of row " << rows + 1;
    }
    ++rows;
  }
  EXPECT_GE(rows, 8);
}

}  // namespace
