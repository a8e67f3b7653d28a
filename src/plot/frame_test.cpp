// The equal-scale frame and the ticks of its axes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/frame.hpp"

namespace {

TEST(Frame, OneScaleForBothAxesSetByTheTighterSide) {
  struct Case {
    plot::Bounds region;
    double scale;  // [px per distance unit], worked out by hand
  };
  const Case cases[] = {
      {{-1, 1, -0.5, 0.5}, 450},   // 900 / 2 wide, 560 / 1 high: the width decides
      {{0, 1, -1, 1}, 280},        // 900 / 1 wide, 560 / 2 high: the height decides
      {{-1.5, 1.5, -1, 1}, 280},   // 300 wide against 280 high
  };
  for (const Case& c : cases) {
    const plot::Frame f = plot::fit_frame(c.region, 900, 560, 80, 100);
    EXPECT_DOUBLE_EQ(f.scale, c.scale);
    // The region's corners land on the plot area's corners, y upwards.
    EXPECT_DOUBLE_EQ(f.px(c.region.xmin), 80);
    EXPECT_DOUBLE_EQ(f.py(c.region.ymax), 100);
    EXPECT_DOUBLE_EQ(f.px(c.region.xmax), 80 + (c.region.xmax - c.region.xmin) * c.scale);
    EXPECT_DOUBLE_EQ(f.py(c.region.ymin), 100 + (c.region.ymax - c.region.ymin) * c.scale);
  }
}

TEST(Ticks, StepIsTheSmallestRoundOneThatFits) {
  struct Case {
    double span;
    int most;
    double step;
  };
  const Case cases[] = {
      {2.71, 12, 0.25},  // 0.2 would give 14 ticks, 0.25 gives 11
      {1.0, 11, 0.1},    // exactly 11 ticks: 0, 0.1, ... 1
      {1.0, 10, 0.2},    // 0.1 would give 11
      {0.3, 12, 0.05},   // 0.025 would give 13
      {1200, 8, 200},
      {7, 3, 2.5},       // 2 would give 4 ticks
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(plot::tick_step(c.span, c.most), c.step) << "span " << c.span;
  }
}

TEST(Ticks, MultiplesOfTheStepInsideTheRange) {
  const std::vector<double> got = plot::ticks(-1.38, 1.33, 0.25);
  ASSERT_EQ(got.size(), 11U);  // -1.25 to 1.25
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_DOUBLE_EQ(got[k], -1.25 + 0.25 * k);
  // Ends that are multiples themselves are kept.
  EXPECT_EQ(plot::ticks(-0.6, 0.6, 0.2).size(), 7U);
}

TEST(Ticks, TextHasTheDecimalsOfTheStepAndATrueMinus) {
  struct Case {
    double value, step;
    const char* text;
  };
  const Case cases[] = {
      {-0.5, 0.25, "\u22120.50"},
      {1, 0.5, "1.0"},
      {0.075, 0.025, "0.075"},
      {400, 200, "400"},
      {-1e-17, 0.25, "0.00"},  // a zero that arithmetic left slightly negative
  };
  for (const Case& c : cases) EXPECT_EQ(plot::tick_text(c.value, c.step), c.text);
}

}  // namespace
