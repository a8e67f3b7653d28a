// Where the picture's labels go: near their mark, inside the plot area, clear
// of the other labels and marks and covering as little of the path as can be.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
// neighbourhood. It follows the scene's points as they are appended: those
// the cells were laid out for, in one array cell by cell with the running
// counts of whole blocks of cells, and those appended since, few, apart.
class PointGrid {
 public:
  // Takes in the points appended since the last call (all of them again
  // where the list is shorter than what was taken in).
  void follow(const std::vector<Point>& points);
  // How many points lie inside r, its edges included.
  std::int64_t count_inside(const Rect& r) const;
  // Calls visit(p) for every point p within `reach` px of the segment a-b,
  // with others nearby.
  template <class Visit>
  void near_segment(Point a, Point b, double reach, Visit visit) const;

 private:
  // The cells as laid out for the points then taken in: shared by the
  // copies of a scene (the layouts try a place and go back), never changed.
  struct Layout {
    double left = 0, top = 0;  // the first cell's corner [px]
    double side = 4;           // a cell's side [px]
    std::int64_t columns = 0, rows = 0;
    std::vector<std::uint32_t> first;  // each cell's first point in `points`, then the end
    std::vector<Point> points;         // cell by cell, by x within each
    std::vector<double> ys;            // their ys, by y within each cell
    std::vector<std::uint32_t>
        counted;  // points in the cells (< i, < j): (columns + 1) x (rows + 1)

    // The cell's column or row of a coordinate: never falling as it grows,
    // those beyond the first and last cells in them.
    std::int64_t column(double x) const;
    std::int64_t row(double y) const;
    std::size_t cell_of(std::int64_t i, std::int64_t j) const {
      return static_cast<std::size_t>(j * columns + i);
    }
  };
  static std::shared_ptr<const Layout> lay_out(const std::vector<Point>& points);

  std::size_t taken_ = 0;                // of the scene's points, in the cells or apart
  std::shared_ptr<const Layout> cells_;  // none before the first search
  std::vector<Point> apart_;             // appended after the cells were laid out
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
void PointGrid::near_segment(Point a, Point b, double reach, Visit visit) const {
  for (const Point& p : apart_) visit(p);
  if (!cells_) return;
  const Layout& l = *cells_;
  const std::int64_t i0 = l.column(std::min(a.x, b.x) - reach);
  const std::int64_t i1 = l.column(std::max(a.x, b.x) + reach);
  const std::int64_t j0 = l.row(std::min(a.y, b.y) - reach);
  const std::int64_t j1 = l.row(std::max(a.y, b.y) + reach);
  // A cell whose centre lies farther than `reach` and half its diagonal
  // from the segment holds no point within reach; the outermost cells hold
  // the points beyond them too and are always looked at.
  const double beyond = reach + 0.75 * l.side;  // [px]
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  for (std::int64_t j = j0; j <= j1; ++j) {
    for (std::int64_t i = i0; i <= i1; ++i) {
      const std::size_t c = l.cell_of(i, j);
      if (l.first[c] == l.first[c + 1]) continue;
      const bool outermost = i == 0 || j == 0 || i == l.columns - 1 || j == l.rows - 1;
      if (!outermost) {
        const double cx = l.left + (static_cast<double>(i) + 0.5) * l.side;
        const double cy = l.top + (static_cast<double>(j) + 0.5) * l.side;
        double t = length2 == 0 ? 0 : ((cx - a.x) * dx + (cy - a.y) * dy) / length2;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = a.x + t * dx - cx, ey = a.y + t * dy - cy;
        if (ex * ex + ey * ey > beyond * beyond) continue;
      }
      for (std::uint32_t k = l.first[c]; k < l.first[c + 1]; ++k) visit(l.points[k]);
    }
  }
}

// Adds the points of the segment a-b, spaced at most `spacing` px apart; of
// a segment reaching far beyond the scene's area, those within the area's
// size of it.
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
