// Where the picture's labels go: near their mark, inside the plot area, clear
// of the other labels and marks and covering as little of the path as can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plot {

struct Point {
  double x, y;  // [px]
};

struct Rect {
  double x, y, w, h;  // top-left corner and size [px]
};

struct Line {
  Point a, b;  // [px]
};

// The points of a scene by square cells, so that a candidate looks only at
// the points near it and a long path costs each label no more than its
// neighbourhood. It follows the scene's points as they are appended.
class PointGrid {
 public:
  // Takes in the points appended since the last call (all of them again
  // where the list is shorter than what was taken in).
  void follow(const std::vector<Point>& points);
  // Calls `visit` with every point in the cells that `r` touches: each point
  // inside r among them, with others nearby.
  template <class Visit>
  void near(const Rect& r, Visit visit) const;

 private:
  static constexpr double cell = 16;  // a cell's side [px]
  static std::int64_t column(double px);
  static std::uint64_t key(std::int64_t i, std::int64_t j);
  std::size_t taken_ = 0;  // how many of the scene's points are in the cells
  std::unordered_map<std::uint64_t, std::vector<Point>> cells_;
};

// What a new label must keep clear of.
struct Scene {
  Rect area;                  // labels stay inside it
  std::vector<Point> points;  // the path and the leader lines, densely sampled
  std::vector<Rect> blocked;  // marks, bodies and the labels already placed
  std::vector<Line> rules;    // lines a leader must not run along or cross (the axes)
  mutable PointGrid grid;     // `points` by cells, brought up to date by each search
};

template <class Visit>
void PointGrid::near(const Rect& r, Visit visit) const {
  const std::int64_t i0 = column(r.x), i1 = column(r.x + r.w);
  const std::int64_t j0 = column(r.y), j1 = column(r.y + r.h);
  // A rectangle over more cells than are filled: every filled cell.
  if ((i1 - i0 + 1) * (j1 - j0 + 1) > static_cast<std::int64_t>(cells_.size())) {
    for (const auto& [k, points] : cells_) {
      for (const Point& p : points) visit(p);
    }
    return;
  }
  for (std::int64_t i = i0; i <= i1; ++i) {
    for (std::int64_t j = j0; j <= j1; ++j) {
      const auto found = cells_.find(key(i, j));
      if (found == cells_.end()) continue;
      for (const Point& p : found->second) visit(p);
    }
  }
}

// Adds the points of the segment a-b, spaced at most `spacing` px apart.
void add_segment(Scene& scene, Point a, Point b, double spacing);

// The place for a label box of w x h px that belongs to the mark at `mark`
// of radius `mark_radius`: the candidate around the mark that overlaps
// nothing blocked, stays inside the area, covers the fewest points and,
// where it stands off, whose leader (leader_from) crosses nothing, preferring
// the nearer on a tie. A mark_radius below 0: the label has no leader and
// must stand by its mark. `enclosed`: the path surrounds the mark, so that
// every leader crosses it, and the nearest place is best.
Rect place_label(const Scene& scene, Point mark, double w, double h, double mark_radius = -1,
                 bool enclosed = false);

// The same place where it is free: inside the area, over nothing blocked, no
// point of the path under it or (unless `enclosed`) its leader; none where a
// crowded picture leaves no such place.
std::optional<Rect> free_place(const Scene& scene, Point mark, double w, double h,
                               double mark_radius = -1, bool enclosed = false);

// The leader from the edge of the mark at `mark` (radius `mark_radius`) to
// `box`, or false where the box is near enough to need none.
bool leader_from(Point mark, double mark_radius, const Rect& box, Line& leader);

// The point of `box` nearest `p`, where a leader line from p meets it.
Point nearest_on(const Rect& box, Point p);

}  // namespace plot
