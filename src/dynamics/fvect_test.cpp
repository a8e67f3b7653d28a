// The equations of motion against values computed independently, with exact
// rational arithmetic rounded as the run rounds (testdata/reference).
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dynamics/dynamics.hpp"
#include "selvorin/constants.hpp"
#include "numeric/fault.hpp"
#include "testing/expect_fault.hpp"
#include "testing/reference_data.hpp"

namespace {

void set_masses() {
  set_mass_fractions(selvorin::earth_moon_mu);
}

matrix state(double x, double y, double vx, double vy) {
  matrix X{};
  X.M[2] = x;
  X.M[3] = y;
  X.M[4] = vx;
  X.M[5] = vy;
  return X;
}

struct Row {
  double in[4];   // x, y, vx, vy
  double out[5];  // F[1..5]
};

std::vector<Row> reference_rows() {
  std::vector<Row> rows;
  for (const std::vector<double>& fields : reference::read_table("fvect.csv")) {
    Row row{};
    for (std::size_t k = 0; k < 9 && k < fields.size(); ++k) {
      if (k < 4) row.in[k] = fields[k]; else row.out[k - 4] = fields[k];
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Fvect, MatchesIndependentReferenceBitForBit) {
  set_masses();
  const std::vector<Row> rows = reference_rows();
  ASSERT_GE(rows.size(), 8U) << "reference table missing or short";
  for (const Row& row : rows) {
    const matrix X = state(row.in[0], row.in[1], row.in[2], row.in[3]);
    matrix F{};
    fvect(X, F);
    for (int slot = 1; slot <= 5; ++slot) {
      EXPECT_EQ(F.M[slot], row.out[slot - 1])
          << "slot " << slot << " at x=" << row.in[0] << " y=" << row.in[1] << " vx=" << row.in[2]
          << " vy=" << row.in[3];
    }
  }
}

TEST(Fvect, InitialStateAndAxis) {
  set_masses();
  matrix F{};
  fvect(state(1.2, 0, 0, -1.04935751), F);
  EXPECT_EQ(F.M[1], 1.0);
  EXPECT_EQ(F.M[2], 0.0);
  EXPECT_EQ(F.M[3], -1.04935751);
  EXPECT_EQ(F.M[5], 0.0);
  // On the x axis with no x-velocity there is no force across it, anywhere.
  for (const double x : {-2.0, -0.5, 0.3, 0.9, 1.5, 3.0}) {
    fvect(state(x, 0, 0, 0.7), F);
    EXPECT_EQ(F.M[5], 0.0) << "x=" << x;
  }
}

TEST(Fvect, WritesSlotsOneToFiveOnly) {
  set_masses();
  matrix F;
  for (double& slot : F.M) slot = 42.0;
  fvect(state(0.3, 0.4, 0.1, -0.2), F);
  EXPECT_EQ(F.M[0], 42.0);
  for (int slot = 6; slot <= 10; ++slot) EXPECT_EQ(F.M[slot], 42.0) << slot;
}

// The fault path: each fault ends the program with status 3 and exactly these
// bytes on standard error.
TEST(FvectDeathTest, AtTheEarthsCentreIsAnInvalidOperation) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        set_masses();
        matrix F{};
        fvect(state(-mu, 0, 0, 0), F);  // (x + mu) / r1^3 = 0 / 0
        std::printf("%g\n", F.M[4]);
      },
      "Stack fault");
}

TEST(FvectDeathTest, AtTheMoonsCentreIsAnInvalidOperation) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        set_masses();
        matrix F{};
        fvect(state(mustar, 0, 0, 0), F);
        std::printf("%g\n", F.M[4]);
      },
      "Stack fault");
}

TEST(FaultDeathTest, DivisionByZero) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        volatile double one = 1.0;
        volatile double zero = 0.0;
        const double q = numeric::to_double(numeric::ext(one) / zero);
        std::printf("%g\n", q);
      },
      "Divide by 0");
}

TEST(FaultDeathTest, OverflowOnRoundingToDouble) {
  EXPECT_FAULT(
      {
        numeric::arm_fault_traps();
        volatile double big = DBL_MAX;
        // Fine in the extended range, too large for a double.
        const double d = numeric::to_double(numeric::ext(big) * 2);
        std::printf("%g\n", d);
      },
      "Overflow");
}

}  // namespace
