// What the rotating frame's picture shows of the zero-velocity curve: its C,
// whether it is drawn, the points in view, and none of it where the report's
// mass fraction is out of range.
#include "plot/zero_velocity_layer.hpp"

#include <gtest/gtest.h>

#include "plot/rotating_layout.hpp"

namespace {

using plot::ZeroVelocityChoice;

plot::ParsedReport built_in() {
  return plot::read_report(SELVORIN_TESTDATA "/reference/selvorin.txt");
}

TEST(ZeroVelocityLayer, CasesOfTheBuiltInReport) {
  const plot::ParsedReport report = built_in();
  const struct {
    const char* name;
    ZeroVelocityChoice choice;
    double jacobi;  // the C drawn; 0: the start's, below every point's
    bool curve, from_start, below_every_point;
  } cases[] = {
      // C = 2.08318 at the start (mpmath: 2.083177860745959): nothing out of reach.
      {"the start's", {}, 2.083177860745959, false, true, true},
      {"--jacobi 3.1, between L3's and L2's", {true, 3.1}, 3.1, true, false, false},
      {"--jacobi 3.1 --no-regions", {false, 3.1}, 3.1, false, false, false},
      {"--jacobi 2.5, below L4's", {true, 2.5}, 2.5, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layer = plot::lay_out_rotating(report, "selvorin.txt", c.choice).zero_velocity;
    ASSERT_TRUE(layer.has_value());
    EXPECT_EQ(layer->jacobi, c.jacobi);
    EXPECT_EQ(layer->curve, c.curve);
    EXPECT_EQ(layer->from_start, c.from_start);
    EXPECT_EQ(layer->below_every_point, c.below_every_point);
    // L1, L2 and L3 lie on the x axis inside the plot; L4 and L5 (y = +-0.866)
    // outside it (|y| < 0.75).
    EXPECT_EQ(layer->points_in_view, 3);
  }
}

TEST(ZeroVelocityLayer, NoneForAMassFractionOutOfRange) {
  plot::ParsedReport report = built_in();
  report.run.mu = 0.75;
  const plot::Frame frame{{-1, 1, -1, 1}, 100, 0, 0};
  EXPECT_FALSE(plot::lay_out_zero_velocity(report, frame, {}).has_value());
}

}  // namespace
