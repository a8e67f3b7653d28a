#include "svg/contour.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace svg {

Grid sample(double x0, double x1, double y0, double y1, int columns, int rows,
            const std::function<double(double x, double y)>& f) {
  Grid grid;
  grid.x0 = x0;
  grid.y0 = y0;
  grid.columns = columns;
  grid.rows = rows;
  grid.dx = (x1 - x0) / (columns - 1);
  grid.dy = (y1 - y0) / (rows - 1);
  grid.values.reserve(static_cast<std::size_t>(columns) * rows);
  for (int j = 0; j < rows; ++j) {
    const double y = j == rows - 1 ? y1 : y0 + j * grid.dy;
    for (int i = 0; i < columns; ++i)
      grid.values.push_back(f(i == columns - 1 ? x1 : x0 + i * grid.dx, y));
  }
  return grid;
}

namespace {

// The crossing points are named by the grid edge they lie on: the edge from
// (i, j) to (i + 1, j) is 2 (j columns + i), that to (i, j + 1) one more.
using Edge = std::int64_t;

struct Tracer {
  const Grid& grid;
  double level;
  // Each crossing's neighbours along the curve (-1: none yet).
  std::unordered_map<Edge, std::pair<Edge, Edge>> links;
  std::vector<Edge> order;  // the crossings as first met, for a fixed order

  bool inside(int i, int j) const { return grid.value(i, j) < level; }

  Edge horizontal(int i, int j) const { return 2 * (static_cast<Edge>(j) * grid.columns + i); }
  Edge vertical(int i, int j) const { return horizontal(i, j) + 1; }

  void link_one(Edge from, Edge to) {
    auto [at, fresh] = links.try_emplace(from, std::pair<Edge, Edge>{-1, -1});
    if (fresh) order.push_back(from);
    if (at->second.first < 0)
      at->second.first = to;
    else
      at->second.second = to;
  }
  void segment(Edge a, Edge b) {
    link_one(a, b);
    link_one(b, a);
  }

  // The point where the level crosses between samples a and b, a fraction
  // t of the way from a: linear, or at the finite one beside an infinity.
  double fraction(double a, double b) const {
    if (std::isinf(a)) return 1;
    if (std::isinf(b)) return 0;
    return (level - a) / (b - a);
  }

  ContourPoint point(Edge edge) const {
    const int along = static_cast<int>(edge / 2);
    const int i = along % grid.columns, j = along / grid.columns;
    const double a = grid.value(i, j);
    if (edge % 2 == 0) {
      const double t = fraction(a, grid.value(i + 1, j));
      return {grid.x0 + (i + t) * grid.dx, grid.y0 + j * grid.dy};
    }
    const double t = fraction(a, grid.value(i, j + 1));
    return {grid.x0 + i * grid.dx, grid.y0 + (j + t) * grid.dy};
  }

  // The segments of cell (i, j), its corners counted anticlockwise from
  // (i, j): bit 0 (i, j), bit 1 (i + 1, j), bit 2 (i + 1, j + 1), bit 3
  // (i, j + 1), set where inside.
  void cell(int i, int j) {
    const int corners = (inside(i, j) ? 1 : 0) | (inside(i + 1, j) ? 2 : 0) |
                        (inside(i + 1, j + 1) ? 4 : 0) | (inside(i, j + 1) ? 8 : 0);
    const Edge bottom = horizontal(i, j), top = horizontal(i, j + 1);
    const Edge left = vertical(i, j), right = vertical(i + 1, j);
    switch (corners) {
      case 0:
      case 15:
        return;
      case 1:
      case 14:
        return segment(left, bottom);
      case 2:
      case 13:
        return segment(bottom, right);
      case 3:
      case 12:
        return segment(left, right);
      case 4:
      case 11:
        return segment(right, top);
      case 6:
      case 9:
        return segment(bottom, top);
      case 7:
      case 8:
        return segment(left, top);
      case 5:
      case 10: {
        // A saddle: the mean of the corners says whether the middle is
        // inside (an infinite corner puts it outside).
        const double mean = (grid.value(i, j) + grid.value(i + 1, j) + grid.value(i + 1, j + 1) +
                             grid.value(i, j + 1)) /
                            4;
        const bool middle_inside = mean < level;
        if ((corners == 5) == middle_inside) {  // the inside corners joined across the middle
          segment(left, top);
          segment(bottom, right);
        } else {
          segment(left, bottom);
          segment(right, top);
        }
        return;
      }
      default:
        return;
    }
  }

  // The crossings joined into polylines: first those with an open end (the
  // grid's edge), then the closed ones, each from its first crossing met.
  std::vector<Polyline> chains() {
    std::vector<Polyline> out;
    std::unordered_map<Edge, bool> used;
    const auto fresh = [&](Edge e, Edge previous) { return e >= 0 && e != previous && !used[e]; };
    const auto walk = [&](Edge start) {
      Polyline line;
      Edge previous = -1;
      for (Edge at = start;;) {
        used[at] = true;
        line.points.push_back(point(at));
        const auto [a, b] = links[at];
        const Edge next = fresh(a, previous) ? a : fresh(b, previous) ? b : -1;
        if (next < 0) {
          // Closed where the last crossing links back to the first.
          line.closed = line.points.size() > 2 && (a == start || b == start);
          break;
        }
        previous = at;
        at = next;
      }
      if (line.points.size() > 1) out.push_back(std::move(line));
    };
    for (Edge e : order)
      if (!used[e] && links[e].second < 0) walk(e);
    for (Edge e : order)
      if (!used[e]) walk(e);
    return out;
  }
};

}  // namespace

std::vector<Polyline> contour_lines(const Grid& grid, double level) {
  Tracer tracer{grid, level, {}, {}};
  for (int j = 0; j + 1 < grid.rows; ++j)
    for (int i = 0; i + 1 < grid.columns; ++i) tracer.cell(i, j);
  return tracer.chains();
}

std::vector<Polyline> region_below(const Grid& grid, double level) {
  // The grid in a frame of samples outside the region, one step beyond each
  // edge: every part of the region is then closed, along the frame where it
  // meets the edge.
  Grid framed;
  framed.x0 = grid.x0 - grid.dx;
  framed.y0 = grid.y0 - grid.dy;
  framed.dx = grid.dx;
  framed.dy = grid.dy;
  framed.columns = grid.columns + 2;
  framed.rows = grid.rows + 2;
  framed.values.assign(static_cast<std::size_t>(framed.columns) * framed.rows,
                       std::numeric_limits<double>::infinity());
  for (int j = 0; j < grid.rows; ++j)
    for (int i = 0; i < grid.columns; ++i)
      framed.values[static_cast<std::size_t>(j + 1) * framed.columns + i + 1] = grid.value(i, j);
  std::vector<Polyline> outlines = contour_lines(framed, level);
  for (Polyline& outline : outlines) outline.closed = true;
  return outlines;
}

}  // namespace svg
