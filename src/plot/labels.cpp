#include "plot/labels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plot {

namespace {

constexpr double clearance = 3;  // kept free around a label [px]
// A label hides no part of the path where any place can be found: one
// covered point weighs as far more than any leader's length, and more than
// a leader across the path, which hides nothing.
constexpr double point_cost = 1e5;
constexpr double crossing_cost = 1e4;   // a point of the path a leader crosses
constexpr double blocked_cost = 1e9;    // an overlap, a label outside the area, a leader across
constexpr double leader_clearance = 2;  // kept free along a leader [px]
constexpr int most_along_rule = 8;      // of a leader near an axis [px]
constexpr int directions = 32;          // candidate directions around the mark
constexpr double distances[] = {6,   16,  28,  36,  44,  54,  64,  76,  88, 102,
                                116, 132, 150, 170, 190, 215, 240, 270, 300};  // [px]

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

double distance_to(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double t =
      length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Whether the segments a-b and c-d cross or come within `gap` of each other.
bool near_segments(Point a, Point b, Point c, Point d, double gap) {
  const auto side = [](Point p, Point q, Point r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return true;
  return std::min({distance_to(c, a, b), distance_to(d, a, b), distance_to(a, c, d),
                   distance_to(b, c, d)}) <= gap;
}

bool segment_meets(const Rect& r, Point a, Point b) {
  const auto in = [&](Point p) {
    return p.x > r.x && p.x < r.x + r.w && p.y > r.y && p.y < r.y + r.h;
  };
  if (in(a) || in(b)) return true;
  const Point corners[] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  for (int k = 0; k < 4; ++k) {
    if (near_segments(a, b, corners[k], corners[(k + 1) % 4], 0)) return true;
  }
  return false;
}

// What the leader to a candidate crosses: the path's points near it, the
// rules, and the marks and labels in its way. Its first 3 px past the mark's edge
// are left out, where it leaves the mark's own surroundings.
double leader_cost(const Scene& scene, Point mark, const Line& leader, bool enclosed) {
  const double length = std::hypot(leader.b.x - leader.a.x, leader.b.y - leader.a.y);
  if (length <= 4) return 0;
  const Point u{(leader.b.x - leader.a.x) / length, (leader.b.y - leader.a.y) / length};
  const Point a{leader.a.x + 3 * u.x, leader.a.y + 3 * u.y};
  const Point b{leader.b.x - u.x, leader.b.y - u.y};
  double total = 0;
  if (!enclosed) {
    // The cells about the leader, with a pixel to spare for the rounding of
    // the distance.
    const double margin = leader_clearance + 1;
    const Rect around{std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin,
                      std::abs(b.x - a.x) + 2 * margin, std::abs(b.y - a.y) + 2 * margin};
    scene.grid.near(around, [&](const Point& p) {
      if (distance_to(p, a, b) <= leader_clearance) total += crossing_cost;
    });
  }
  // Along a rule, not across it: more than a few px of the leader near one
  // reads as pointing along it.
  for (const Line& rule : scene.rules) {
    if (!near_segments(a, b, rule.a, rule.b, leader_clearance)) continue;
    int along = 0;  // [px]
    for (double t = 0; t <= length - 4; t += 1) {
      const Point p{a.x + t * u.x, a.y + t * u.y};
      along += distance_to(p, rule.a, rule.b) <= leader_clearance;
    }
    if (along > most_along_rule) total += blocked_cost;
  }
  for (const Rect& r : scene.blocked) {
    // What the mark itself lies in (the start ring about the closest
    // return), the leader must leave whatever the place.
    const bool around_mark =
        mark.x > r.x && mark.x < r.x + r.w && mark.y > r.y && mark.y < r.y + r.h;
    if (!around_mark && segment_meets(r, a, b)) total += blocked_cost;
  }
  return total;
}

// The sums of the costs below are whole numbers far below 2^53, exact in
// any order: looking at the points by cells gives the same totals as
// looking at them in the path's order.
double cost(const Scene& scene, const Rect& box, double distance) {
  double total = distance;
  if (!inside(box, scene.area)) total += blocked_cost;
  const Rect kept = grown(box, clearance);
  for (const Rect& other : scene.blocked) {
    if (overlaps(kept, other)) total += blocked_cost;
  }
  scene.grid.near(kept, [&](const Point& p) {
    if (p.x >= kept.x && p.x <= kept.x + kept.w && p.y >= kept.y && p.y <= kept.y + kept.h) {
      total += point_cost;
    }
  });
  return total;
}

}  // namespace

std::int64_t PointGrid::column(double px) {
  // Far outside any picture: in the outermost cells, so that a rectangle
  // reaching that far still finds them.
  constexpr double most = 1 << 30;  // [cells]
  if (std::isnan(px)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::floor(px / cell), -most, most));
}

std::uint64_t PointGrid::key(std::int64_t i, std::int64_t j) {
  return (static_cast<std::uint64_t>(i) << 32) ^ static_cast<std::uint64_t>(j & 0xffffffff);
}

void PointGrid::follow(const std::vector<Point>& points) {
  if (points.size() < taken_) {
    cells_.clear();
    taken_ = 0;
  }
  for (; taken_ < points.size(); ++taken_) {
    const Point& p = points[taken_];
    // A point that is no number lies inside nothing and near nothing.
    if (std::isnan(p.x) || std::isnan(p.y)) continue;
    cells_[key(column(p.x), column(p.y))].push_back(p);
  }
}

void add_segment(Scene& scene, Point a, Point b, double spacing) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const int pieces = std::max(1, static_cast<int>(std::ceil(length / spacing)));
  for (int k = 0; k < pieces; ++k) {
    const double f = static_cast<double>(k) / pieces;
    scene.points.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
  }
  scene.points.push_back(b);
}

bool leader_from(Point mark, double mark_radius, const Rect& box, Line& leader) {
  const Point end = nearest_on(box, mark);
  const double gap = std::hypot(end.x - mark.x, end.y - mark.y);
  if (gap < mark_radius + 5) return false;
  leader = {{mark.x + (end.x - mark.x) * mark_radius / gap,
             mark.y + (end.y - mark.y) * mark_radius / gap},
            end};
  return true;
}

namespace {

struct Place {
  Rect box;
  double cost;  // its distance, and what it covers or crosses
};

Place best_place(const Scene& scene, Point mark, double w, double h, double mark_radius,
                 bool enclosed) {
  scene.grid.follow(scene.points);
  Rect best{mark.x, mark.y, w, h};
  double best_cost = INFINITY;
  for (const double distance : distances) {
    // A label without a leader stays by its mark; and a candidate costs at
    // least its distance, so none farther can beat a free place found.
    if ((mark_radius < 0 && distance > 64) || distance >= best_cost) break;
    for (int k = 0; k < directions; ++k) {
      const double angle = 2 * std::numbers::pi * k / directions;
      const double c = std::cos(angle);
      const double s = std::sin(angle);
      // The box's centre, so that its side or corner facing the mark lies
      // about `distance` from it.
      const double cx = mark.x + c * (distance + w / 2);
      const double cy = mark.y + s * (distance + h / 2);
      const Rect box{cx - w / 2, cy - h / 2, w, h};
      double total = cost(scene, box, distance);
      Line leader{};
      if (total < best_cost && mark_radius >= 0 && leader_from(mark, mark_radius, box, leader)) {
        total += leader_cost(scene, mark, leader, enclosed);
      }
      if (total < best_cost) {
        best_cost = total;
        best = box;
      }
    }
  }
  return {best, best_cost};
}

}  // namespace

Rect place_label(const Scene& scene, Point mark, double w, double h, double mark_radius,
                 bool enclosed) {
  return best_place(scene, mark, w, h, mark_radius, enclosed).box;
}

std::optional<Rect> free_place(const Scene& scene, Point mark, double w, double h,
                               double mark_radius, bool enclosed) {
  // A free place costs its distance only, below what one crossed point adds.
  const Place p = best_place(scene, mark, w, h, mark_radius, enclosed);
  if (!(p.cost < crossing_cost)) return std::nullopt;
  return p.box;
}

Point nearest_on(const Rect& box, Point p) {
  return {std::clamp(p.x, box.x, box.x + box.w), std::clamp(p.y, box.y, box.y + box.h)};
}

}  // namespace plot
