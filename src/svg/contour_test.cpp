// The contour tracer against a curve known exactly: with the smaller body's
// mass 0, 2 Omega = r^2 + 2/r about the larger body, and its level curves
// are circles, r^3 - C r + 2 = 0.
#include "svg/contour.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// r^2 + 2/r, +infinity at r = 0.
double two_omega_alone(double x, double y) {
  const double r = std::hypot(x, y);
  return r == 0 ? std::numeric_limits<double>::infinity() : r * r + 2 / r;
}

// The roots of r^3 - 3.5 r + 2 = 0 between 0 and 2, by
//   python3 -c "from mpmath import polyroots; print(polyroots([1,0,-3.5,2]))"
constexpr double inner = 0.649832051511004654893953885580055;
constexpr double outer = 1.45926129968660440637172279224641;
constexpr double level = 3.5;
constexpr double step = 0.02;  // of the grids below

svg::Grid grid(double x0, double x1, double y0, double y1) {
  return svg::sample(x0, x1, y0, y1, static_cast<int>(std::lround((x1 - x0) / step)) + 1,
                     static_cast<int>(std::lround((y1 - y0) / step)) + 1, two_omega_alone);
}

// Linear interpolation places each crossing within (step^2) of the curve
// here: a tenth of a step is far inside what a wrong place would miss by.
void expect_on_circle(const svg::Polyline& line, double radius) {
  for (const svg::ContourPoint& p : line.points)
    EXPECT_NEAR(std::hypot(p.x, p.y), radius, step / 10) << p.x << "," << p.y;
}

TEST(Contour, CirclesInsideTheGridAreClosed) {
  const std::vector<svg::Polyline> lines = svg::contour_lines(grid(-2, 2, -2, 2), level);
  ASSERT_EQ(lines.size(), 2U);
  for (const svg::Polyline& line : lines) {
    EXPECT_TRUE(line.closed);
    const double r = std::hypot(line.points[0].x, line.points[0].y);
    expect_on_circle(line, r < 1 ? inner : outer);
    // Round the whole circle: about 2 pi r / step crossings, at least.
    EXPECT_GE(line.points.size(),
              static_cast<std::size_t>(2 * std::numbers::pi * (r < 1 ? inner : outer) / step));
  }
}

TEST(Contour, CirclesCutByTheGridsEdgeAreOpenThere) {
  // The right half: each circle leaves through the edge x = 0 twice.
  const std::vector<svg::Polyline> lines = svg::contour_lines(grid(0, 2, -2, 2), level);
  ASSERT_EQ(lines.size(), 2U);
  for (const svg::Polyline& line : lines) {
    EXPECT_FALSE(line.closed);
    EXPECT_EQ(line.points.front().x, 0);
    EXPECT_EQ(line.points.back().x, 0);
    expect_on_circle(line, std::hypot(line.points[0].x, line.points[0].y) < 1 ? inner : outer);
  }
}

// Whether (x, y) is inside the outlines by the even-odd rule.
bool inside(const std::vector<svg::Polyline>& outlines, double x, double y) {
  bool in = false;
  for (const svg::Polyline& o : outlines) {
    for (std::size_t k = 0, last = o.points.size() - 1; k < o.points.size(); last = k++) {
      const svg::ContourPoint a = o.points[k], b = o.points[last];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
  }
  return in;
}

TEST(Contour, RegionBelowIsClosedAlongTheEdges) {
  // The ring inner < r < outer, cut by the edges of a grid that holds
  // the inner circle but not the outer: the grid's infinity at r = 0 too.
  const svg::Grid g = grid(-1.2, 1.2, -1.2, 1.2);
  const std::vector<svg::Polyline> outlines = svg::region_below(g, level);
  ASSERT_FALSE(outlines.empty());
  int checked = 0;
  for (double y = -1.19; y < 1.2; y += 0.037) {
    for (double x = -1.19; x < 1.2; x += 0.041) {
      const double r = std::hypot(x, y);
      if (std::fabs(r - inner) < step || std::fabs(r - outer) < step) continue;
      EXPECT_EQ(inside(outlines, x, y), r > inner && r < outer) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 3000);
  for (const svg::Polyline& o : outlines) EXPECT_TRUE(o.closed);
}

TEST(Contour, NoCrossingNoCurve) {
  EXPECT_TRUE(svg::contour_lines(grid(-2, 2, -2, 2), 2.0).empty());  // r^2 + 2/r >= 3
  EXPECT_TRUE(svg::region_below(grid(-2, 2, -2, 2), 2.0).empty());
}

}  // namespace
