// The equal-scale frame.
#include <cmath>

#include <gtest/gtest.h>

#include "plot/frame.hpp"

namespace {

TEST(Frame, OneScaleForBothAxesSetByTheTighterSide) {
  struct Case {
    plot::Bounds region;
    double scale;  // [px per distance unit], worked out by hand
  };
  const Case cases[] = {
      {{-1, 1, -0.5, 0.5}, 450},                   // 900 / 2 wide, 560 / 1 high: the width decides
      {{0, 1, -1, 1}, 280},                        // 900 / 1 wide, 560 / 2 high: the height decides
      {{-1.5, 1.5, -1, 1}, 280},                   // 300 wide against 280 high
      {{-1e300, 1e300, -5e299, 5e299}, 4.5e-298},  // the farthest a report is drawn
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

}  // namespace
