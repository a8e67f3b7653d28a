#include "plot/labels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plot {

namespace {

constexpr double clearance = 3;        // kept free around a label [px]
constexpr double point_cost = 60;      // one covered point weighs as 60 px of leader
constexpr double blocked_cost = 1e6;   // an overlap or a label outside the area
constexpr int directions = 16;         // candidate directions around the mark
constexpr double distances[] = {6, 16, 28, 44, 64, 88, 116, 150, 190};  // [px]

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

double cost(const Scene& scene, const Rect& box, double distance) {
  double total = distance;
  if (!inside(box, scene.area)) total += blocked_cost;
  const Rect kept = grown(box, clearance);
  for (const Rect& other : scene.blocked) {
    if (overlaps(kept, other)) total += blocked_cost;
  }
  for (const Point& p : scene.points) {
    if (p.x >= kept.x && p.x <= kept.x + kept.w && p.y >= kept.y && p.y <= kept.y + kept.h) {
      total += point_cost;
    }
  }
  return total;
}

}  // namespace

void add_segment(Scene& scene, Point a, Point b, double spacing) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const int pieces = std::max(1, static_cast<int>(std::ceil(length / spacing)));
  for (int k = 0; k < pieces; ++k) {
    const double f = static_cast<double>(k) / pieces;
    scene.points.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
  }
  scene.points.push_back(b);
}

Rect place_label(const Scene& scene, Point mark, double w, double h) {
  Rect best{mark.x, mark.y, w, h};
  double best_cost = INFINITY;
  for (const double distance : distances) {
    for (int k = 0; k < directions; ++k) {
      const double angle = 2 * std::numbers::pi * k / directions;
      const double c = std::cos(angle);
      const double s = std::sin(angle);
      // The box's centre, so that its side or corner facing the mark lies
      // about `distance` from it.
      const double cx = mark.x + c * (distance + w / 2);
      const double cy = mark.y + s * (distance + h / 2);
      const Rect box{cx - w / 2, cy - h / 2, w, h};
      const double total = cost(scene, box, distance);
      if (total < best_cost) {
        best_cost = total;
        best = box;
      }
    }
  }
  return best;
}

Point nearest_on(const Rect& box, Point p) {
  return {std::clamp(p.x, box.x, box.x + box.w), std::clamp(p.y, box.y, box.y + box.h)};
}

}  // namespace plot
