// Label placement: clear of what is blocked, inside the plot area, off the
// path where there is room.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "plot/labels.hpp"
#include "plot/test_rects.hpp"

namespace {

using plot::Point;
using plot::Rect;
using plot::testing::overlap;
using plot::testing::within;

int covered(const Rect& box, const std::vector<Point>& points) {
  int count = 0;
  for (const Point& p : points) {
    if (p.x >= box.x && p.x <= box.x + box.w && p.y >= box.y && p.y <= box.y + box.h) ++count;
  }
  return count;
}

// A mark on a horizontal line of path, with a block right above it: the label
// must go below the line, not on it, not on the block.
TEST(Labels, ClearOfBlocksAndPathInsideTheArea) {
  plot::Scene scene;
  scene.area = {0, 0, 400, 300};
  plot::add_segment(scene, {0, 150}, {400, 150}, 3);
  scene.blocked.push_back({100, 40, 200, 105});
  const Rect box = plot::place_label(scene, {200, 150}, 120, 40);
  EXPECT_TRUE(within(box, scene.area));
  EXPECT_FALSE(overlap(box, scene.blocked[0]));
  EXPECT_EQ(covered(box, scene.points), 0);
  EXPECT_GT(box.y, 150);
}

// A segment far longer than the area (the path of a small view): only its
// part near the area is sampled, and a label still keeps off it there.
TEST(Labels, ASegmentFarBeyondTheAreaSampledNearItOnly) {
  plot::Scene scene;
  scene.area = {0, 0, 400, 300};
  plot::add_segment(scene, {-1e12, 150}, {1e12, 150}, 3);
  // The segment cut to the area grown by its larger side: 1200 px of it.
  EXPECT_LE(scene.points.size(), 1200u / 3 + 2);
  EXPECT_GE(scene.points.size(), 1200u / 3);
  const Rect box = plot::place_label(scene, {200, 150}, 120, 40);
  EXPECT_EQ(covered(box, scene.points), 0);
  plot::add_segment(scene, {-1e12, -1e12}, {-1e12, 1e12}, 3);  // wholly beyond it
  EXPECT_LE(scene.points.size(), 1200u / 3 + 2);
}

// A mark in a corner of the area: the label stays inside, as near as it can.
TEST(Labels, MarkInACornerKeepsTheLabelInside) {
  plot::Scene scene;
  scene.area = {10, 10, 300, 200};
  for (const Point mark : {Point{12, 12}, Point{308, 208}, Point{12, 208}, Point{308, 12}}) {
    const Rect box = plot::place_label(scene, mark, 100, 30);
    EXPECT_TRUE(within(box, scene.area)) << mark.x << "," << mark.y;
    const Point end = plot::nearest_on(box, mark);
    EXPECT_LT(std::hypot(end.x - mark.x, end.y - mark.y), 40) << mark.x << "," << mark.y;
  }
}

// Two labels for one mark: the second one finds its own place.
TEST(Labels, ALabelAlreadyPlacedIsAvoided) {
  plot::Scene scene;
  scene.area = {0, 0, 400, 300};
  const Point mark{200, 150};
  const Rect first = plot::place_label(scene, mark, 120, 40);
  scene.blocked.push_back(first);
  const Rect second = plot::place_label(scene, mark, 120, 40);
  EXPECT_FALSE(overlap(first, second));
}

// The grid finds every point inside a rectangle, whatever cells it spans:
// on a cell's edge, negative, far outside any picture, a rectangle wider
// than the filled cells.
TEST(Labels, TheGridFindsEveryPointInside) {
  plot::Scene scene;
  for (int i = -40; i <= 40; ++i) {
    for (int j = -40; j <= 40; ++j) scene.points.push_back({i * 4.0, j * 4.0 + 0.5});
  }
  scene.points.push_back({1e300, -1e300});
  scene.points.push_back({-3e12, 7});
  scene.grid.follow(scene.points);
  const Rect rects[] = {{0, 0, 16, 16},         {-16, -16, 16, 16},
                        {-17.5, 3, 40.25, 0.5}, {15.999, 15.999, 0, 0},
                        {-160, -160, 320, 320}, {1e299, -2e300, 1e300, 2e300},
                        {-4e12, 0, 1e12, 10},   {-1e308, -1e308, 1.5e308, 1.5e308}};
  for (const Rect& r : rects) {
    EXPECT_EQ(scene.grid.count_inside(r), covered(r, scene.points))
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

// The grid follows the scene: points appended after a label was placed are
// avoided by the next, and a scene put back to an earlier copy is itself again.
TEST(Labels, TheGridFollowsTheScenesPoints) {
  plot::Scene scene;
  scene.area = {0, 0, 400, 300};
  const Point mark{200, 150};
  const Rect first = plot::place_label(scene, mark, 120, 40);
  const plot::Scene before = scene;
  plot::add_segment(scene, {first.x, first.y + first.h / 2},
                    {first.x + first.w, first.y + first.h / 2}, 3);
  const Rect second = plot::place_label(scene, mark, 120, 40);
  EXPECT_EQ(covered(second, scene.points), 0);
  EXPECT_NE(second.x * 1000 + second.y, first.x * 1000 + first.y);
  scene = before;
  const Rect again = plot::place_label(scene, mark, 120, 40);
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.y, first.y);
}

}  // namespace
