// Level curves of a function sampled on a grid, by marching squares: the
// curve f = level as polylines, and the region f < level as closed
// outlines (the frame's edges closing it where it meets them), for the
// pictures to stroke and to fill. Geometry only; nothing is written here.
#pragma once

#include <functional>
#include <vector>

namespace svg {

// A rectangular grid of samples: columns x0 + i dx for i = 0 .. columns - 1,
// rows y0 + j dy for j = 0 .. rows - 1, value(i, j) at each.
struct Grid {
  double x0 = 0, y0 = 0;  // the first sample's coordinates
  double dx = 1, dy = 1;  // between samples, > 0
  int columns = 0, rows = 0;
  std::vector<double> values;  // row by row: values[j * columns + i]

  double value(int i, int j) const { return values[static_cast<std::size_t>(j) * columns + i]; }
};

// f sampled at every point of a grid over [x0, x1] x [y0, y1], `columns` by
// `rows` samples (at least 2 each), the edges sampled too.
Grid sample(double x0, double x1, double y0, double y1, int columns, int rows,
            const std::function<double(double x, double y)>& f);

struct ContourPoint {
  double x, y;
};

struct Polyline {
  std::vector<ContourPoint> points;
  bool closed = false;  // the last point joins the first
};

// The curve value = level: a polyline through the crossings of the grid's
// edges, placed by linear interpolation; closed where it closes inside the
// grid, open where it leaves it. A sample below the level is inside; an
// infinite one (+infinity) lies outside, and a crossing beside it is at its
// finite neighbour. A cell whose corners alternate is split by its mean.
std::vector<Polyline> contour_lines(const Grid& grid, double level);

// The region value < level as closed outlines, the grid's edge closing each
// part that reaches it (it runs just outside the grid: clip the fill to the
// grid's rectangle). Filled with the even-odd rule they give the region.
std::vector<Polyline> region_below(const Grid& grid, double level);

}  // namespace svg
