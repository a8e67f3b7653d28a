#include "plot/labels.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plot/passes.hpp"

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
    scene.grid.near_segment(a, b, margin, [&](const Point& p) {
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
  total += point_cost * static_cast<double>(scene.grid.count_inside(kept));
  return total;
}

}  // namespace

namespace {

constexpr std::size_t most_cells = std::size_t{1} << 21;  // of a grid
constexpr std::size_t most_apart = 2048;  // points apart before the cells are laid out again
constexpr double least_side = 4;          // of a cell [px]

bool inside_rect(const Point& p, const Rect& r) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

}  // namespace

std::int64_t PointGrid::Layout::column(double x) const {
  const double i = std::floor((x - left) / side);
  if (!(i > 0)) return 0;  // NaN too
  return i >= static_cast<double>(columns - 1) ? columns - 1 : static_cast<std::int64_t>(i);
}

std::int64_t PointGrid::Layout::row(double y) const {
  const double j = std::floor((y - top) / side);
  if (!(j > 0)) return 0;
  return j >= static_cast<double>(rows - 1) ? rows - 1 : static_cast<std::int64_t>(j);
}

std::shared_ptr<const PointGrid::Layout> PointGrid::lay_out(const std::vector<Point>& points) {
  auto made = std::make_shared<Layout>();
  Layout& l = *made;
  // The points that are numbers, and the box about those that are finite.
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  if (!(x0 <= x1)) x0 = x1 = y0 = y1 = 0;
  // Cells of least_side px, larger where there would be too many.
  const double width = x1 - x0, height = y1 - y0;  // [px]
  l.side = std::max(least_side, std::sqrt(width * height / static_cast<double>(most_cells)));
  l.side = std::max({l.side, width / 2048, height / 2048});
  if (!std::isfinite(l.side)) l.side = least_side;  // a span beyond the doubles
  l.left = x0, l.top = y0;
  l.columns = static_cast<std::int64_t>(std::min(2049.0, std::floor(width / l.side) + 1));
  l.rows = static_cast<std::int64_t>(std::min(2049.0, std::floor(height / l.side) + 1));
  const auto cells = static_cast<std::size_t>(l.columns * l.rows);

  // A counting sort of the points into their cells (those that are no
  // number lie inside nothing and near nothing).
  l.first.assign(cells + 1, 0);
  std::vector<std::size_t> at;  // each point's cell
  at.reserve(points.size());
  for (const Point& p : points) {
    if (std::isnan(p.x) || std::isnan(p.y)) {
      at.push_back(cells);
      continue;
    }
    at.push_back(l.cell_of(l.column(p.x), l.row(p.y)));
    ++l.first[at.back() + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) l.first[c + 1] += l.first[c];
  l.points.resize(l.first[cells]);
  std::vector<std::uint32_t> next(l.first.begin(), l.first.end() - 1);
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (at[k] != cells) l.points[next[at[k]]++] = points[k];
  }
  // Within each cell by x, and the ys apart by y, for the edges' cells.
  l.ys.resize(l.points.size());
  for (std::size_t c = 0; c < cells; ++c) {
    const auto from = static_cast<std::ptrdiff_t>(l.first[c]);
    const auto to = static_cast<std::ptrdiff_t>(l.first[c + 1]);
    std::sort(l.points.begin() + from, l.points.begin() + to,
              [](const Point& a, const Point& b) { return a.x < b.x; });
    for (std::ptrdiff_t k = from; k < to; ++k)
      l.ys[static_cast<std::size_t>(k)] = l.points[static_cast<std::size_t>(k)].y;
    std::sort(l.ys.begin() + from, l.ys.begin() + to);
  }
  // l.counted[(columns + 1) j + i]: the points of the cells left of column i
  // and above row j.
  const auto stride = static_cast<std::size_t>(l.columns + 1);
  l.counted.assign(stride * static_cast<std::size_t>(l.rows + 1), 0);
  for (std::int64_t j = 0; j < l.rows; ++j) {
    std::uint32_t in_row = 0;
    for (std::int64_t i = 0; i < l.columns; ++i) {
      const std::size_t c = l.cell_of(i, j);
      in_row += l.first[c + 1] - l.first[c];
      const auto below = static_cast<std::size_t>(j + 1) * stride + static_cast<std::size_t>(i + 1);
      l.counted[below] = l.counted[below - stride] + in_row;
    }
  }
  return made;
}

void PointGrid::follow(const std::vector<Point>& points) {
  if (!cells_ || points.size() < taken_ || apart_.size() + (points.size() - taken_) > most_apart) {
    cells_ = lay_out(points);
    apart_.clear();
    taken_ = points.size();
    return;
  }
  apart_.insert(apart_.end(), points.begin() + static_cast<std::ptrdiff_t>(taken_), points.end());
  taken_ = points.size();
}

std::int64_t PointGrid::count_inside(const Rect& r) const {
  std::int64_t count = 0;
  for (const Point& p : apart_) count += inside_rect(p, r);
  if (!cells_) return count;
  const Layout& l = *cells_;
  const std::int64_t i0 = l.column(r.x), i1 = l.column(r.x + r.w);
  const std::int64_t j0 = l.row(r.y), j1 = l.row(r.y + r.h);
  // The cells strictly between the edges' columns and rows hold only points
  // inside: a column never falls as the coordinate grows, so a point of a
  // later column than the left edge's lies right of it. Their points are
  // counted whole; those of the edges' cells one by one.
  if (i1 - i0 >= 2 && j1 - j0 >= 2) {
    const auto stride = static_cast<std::size_t>(l.columns + 1);
    const auto at = [&](std::int64_t i, std::int64_t j) {
      return static_cast<std::int64_t>(
          l.counted[static_cast<std::size_t>(j) * stride + static_cast<std::size_t>(i)]);
    };
    // Cells i0+1 .. i1-1 by j0+1 .. j1-1.
    count += at(i1, j1) - at(i0 + 1, j1) - at(i1, j0 + 1) + at(i0 + 1, j0 + 1);
  }
  // An edge's cell: point by point at a corner; elsewhere inside on one
  // axis, so that only the other is looked at, by halving its sorted values.
  const auto edge_cell = [&](std::int64_t i, std::int64_t j) {
    const std::size_t c = l.cell_of(i, j);
    const bool x_inside = i > i0 && i<i1, y_inside = j> j0 && j < j1;
    if (x_inside) {
      const auto from = l.ys.begin() + l.first[c], to = l.ys.begin() + l.first[c + 1];
      count += std::upper_bound(from, to, r.y + r.h) - std::lower_bound(from, to, r.y);
      return;
    }
    // The points whose x lies inside, by halving; at a corner their ys too.
    const auto from = l.points.begin() + l.first[c], to = l.points.begin() + l.first[c + 1];
    const auto last =
        std::upper_bound(from, to, r.x + r.w, [](double x, const Point& p) { return x < p.x; });
    const auto first =
        std::lower_bound(from, last, r.x, [](const Point& p, double x) { return p.x < x; });
    if (y_inside) {
      count += last - first;
      return;
    }
    for (auto p = first; p != last; ++p) count += p->y >= r.y && p->y <= r.y + r.h;
  };
  for (std::int64_t i = i0; i <= i1; ++i) {
    edge_cell(i, j0);
    if (j1 != j0) edge_cell(i, j1);
  }
  for (std::int64_t j = j0 + 1; j < j1; ++j) {
    edge_cell(i0, j);
    if (i1 != i0) edge_cell(i1, j);
  }
  return count;
}

void add_segment(Scene& scene, Point a, Point b, double spacing) {
  // Of a segment far beyond the area (a small view of a long path) only the
  // part near it can touch a label, within the area's size of it.
  const Rect& r = scene.area;
  const double reach = std::max(r.w, r.h);  // [px]
  const Bounds near{r.x - reach, r.x + r.w + reach, r.y - reach, r.y + r.h + reach};
  const auto is_near = [&](Point p) {
    return p.x >= near.xmin && p.x <= near.xmax && p.y >= near.ymin && p.y <= near.ymax;
  };
  if (r.w > 0 && r.h > 0 && !(is_near(a) && is_near(b))) {
    Segment s{a.x, a.y, b.x, b.y};
    if (!clip_to(near, s)) return;
    a = {s.x1, s.y1};
    b = {s.x2, s.y2};
  }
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
