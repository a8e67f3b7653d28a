// The passes by a body and segments cut to a box.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "plot/passes.hpp"

namespace {

// A flyby in a straight line at constant speed: y = 0.3, x = 0.05 (step -
// closest) / 10, rows every 10 steps; its squared distance from the origin
// is a parabola in time, so the pass's time comes out exact.
std::vector<plot::TracePoint> flyby(double closest_step, int rows) {
  std::vector<plot::TracePoint> trace;
  for (int k = 1; k <= rows; ++k) trace.push_back({10 * k, 0.005 * (10 * k - closest_step), 0.3});
  return trace;
}

TEST(Passes, AStraightFlybyIsFoundAtItsTime) {
  for (const double closest : {100.0, 103.0, 104.99, 95.01, 97.5}) {
    SCOPED_TRACE(closest);
    const std::vector<plot::Pass> passes = plot::passes_by(flyby(closest, 20), 0, 0);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].row, 9u);  // step 100, the nearest row
    EXPECT_NEAR(passes[0].step, closest, 1e-9);
    EXPECT_NEAR(passes[0].distance, std::hypot(0.005 * (100 - closest), 0.3), 1e-15);
  }
}

TEST(Passes, TheEndsOfTheTraceAreNoPasses) {
  // Closest at the first row and past the last: no row inside has
  // neighbours on both sides that are farther.
  EXPECT_TRUE(plot::passes_by(flyby(10, 20), 0, 0).empty());
  EXPECT_TRUE(plot::passes_by(flyby(500, 20), 0, 0).empty());
  EXPECT_TRUE(plot::passes_by(flyby(100, 2), 0, 0).empty());
  // Two rows equally near: the first is the pass, half a row before the
  // second, its time between them.
  const std::vector<plot::Pass> tie = plot::passes_by(flyby(105, 20), 0, 0);
  ASSERT_EQ(tie.size(), 1u);
  EXPECT_EQ(tie[0].row, 9u);
  EXPECT_NEAR(tie[0].step, 105, 1e-9);
}

// Rows so far out that their squared distance overflows: the pass between
// them is kept, at its own row's time.
TEST(Passes, RowsFarOutLeaveThePassAtItsRow) {
  const std::vector<plot::TracePoint> trace = {{10, 1e300, 0}, {20, 0.1, 0}, {30, -1e300, 0}};
  const std::vector<plot::Pass> passes = plot::passes_by(trace, 0, 0);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].step, 20);
  EXPECT_DOUBLE_EQ(passes[0].distance, 0.1);
}

TEST(Passes, SegmentsAreCutToTheBox) {
  const plot::Bounds box{-1, 1, -0.5, 0.5};
  struct Case {
    plot::Segment in;
    bool kept;
    plot::Segment out;  // worked out by hand
  };
  const Case cases[] = {
      {{-0.5, 0, 0.5, 0.2}, true, {-0.5, 0, 0.5, 0.2}},  // wholly inside
      {{-2, 0, 2, 0}, true, {-1, 0, 1, 0}},              // across, both ends out
      {{0, 0, 0, 2}, true, {0, 0, 0, 0.5}},              // out through the top
      {{-3, -1, 1, 1}, true, {-1, 0, 0, 0.5}},           // slanted, in at the left
      {{2, 0, 3, 0}, false, {}},                         // beside the box
      {{-2, 0.6, 2, 0.6}, false, {}},                    // parallel, above it
      {{-2, -0.5, -0.5, 2}, false, {}},                  // past the corner
      {{1, -1, 1, 1}, true, {1, -0.5, 1, 0.5}},          // along an edge
  };
  for (const Case& c : cases) {
    plot::Segment s = c.in;
    SCOPED_TRACE(::testing::Message()
                 << c.in.x1 << "," << c.in.y1 << " " << c.in.x2 << "," << c.in.y2);
    ASSERT_EQ(plot::clip_to(box, s), c.kept);
    if (!c.kept) continue;
    EXPECT_NEAR(s.x1, c.out.x1, 1e-15);
    EXPECT_NEAR(s.y1, c.out.y1, 1e-15);
    EXPECT_NEAR(s.x2, c.out.x2, 1e-15);
    EXPECT_NEAR(s.y2, c.out.y2, 1e-15);
  }
}

}  // namespace
