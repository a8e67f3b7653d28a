// The plain-double equations that the peer benchmark and the converged
// reference step: the same physics as the project's, to within the rounding
// of doubles.
#include "accuracy/plain_equations.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using selvorin::accuracy::PlainEquations;
using selvorin::accuracy::PlainState;

// testdata/reference/fvect.csv: x, y, vx, vy and the derivative F1..F5 from
// the independent exact computation (tools/reference/reference.py).
TEST(PlainEquations, AgreeWithTheIndependentReference) {
  std::ifstream file(SELVORIN_TESTDATA "/reference/fvect.csv");
  std::string line;
  std::getline(file, line);  // column names
  int rows = 0;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string field;
    double value[9] = {};
    for (double& v : value) {
      std::getline(fields, field, ',');
      v = std::strtod(field.c_str(), nullptr);
    }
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
