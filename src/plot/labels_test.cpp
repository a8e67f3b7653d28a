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

}  // namespace
