// Where the picture's labels go: near their mark, inside the plot area, clear
// of the other labels and marks and covering as little of the path as can be.
#pragma once

#include <vector>

namespace plot {

struct Point {
  double x, y;  // [px]
};

struct Rect {
  double x, y, w, h;  // top-left corner and size [px]
};

// What a new label must keep clear of.
struct Scene {
  Rect area;                  // labels stay inside it
  std::vector<Point> points;  // the path and the leader lines, densely sampled
  std::vector<Rect> blocked;  // marks, bodies and the labels already placed
};

// Adds the points of the segment a-b, spaced at most `spacing` px apart.
void add_segment(Scene& scene, Point a, Point b, double spacing);

// The place for a label box of w x h px that belongs to the mark at `mark`:
// the candidate around the mark that overlaps nothing blocked, stays inside
// the area and covers the fewest points, preferring the nearer on a tie.
Rect place_label(const Scene& scene, Point mark, double w, double h);

// The point of `box` nearest `p`, where a leader line from p meets it.
Point nearest_on(const Rect& box, Point p);

}  // namespace plot
