// Where the picture's labels go: near their mark, inside the plot area, clear
// of the other labels and marks and covering as little of the path as can be.
#pragma once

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

// What a new label must keep clear of.
struct Scene {
  Rect area;                  // labels stay inside it
  std::vector<Point> points;  // the path and the leader lines, densely sampled
  std::vector<Rect> blocked;  // marks, bodies and the labels already placed
  std::vector<Line> rules;    // lines a leader must not run along or cross (the axes)
};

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
