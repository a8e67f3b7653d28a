// The zero-velocity curves drawn into a picture of the rotating frame: the
// curve 2 Omega(x, y) = C that bounds where a body of Jacobi constant C can
// go, the region it cannot reach (2 Omega < C) shaded, and the five
// equilibrium points marked and named. Written once for every picture that
// shows them.
#pragma once

#include <array>
#include <string>

#include "equilibria/equilibria.hpp"
#include "svg/contour.hpp"
#include "svg/writer.hpp"

namespace zero_velocity {

// The rotating frame's region [xmin, xmax] x [ymin, ymax] [distance units]
// in the picture at `scale` px per distance unit on both axes, its top-left
// corner at (left, top) [px]; x to the right, y upwards.
struct Map {
  double xmin, xmax, ymin, ymax;  // [distance units]
  double scale;                   // [px per distance unit]
  double left, top;               // [px]

  double px(double x) const { return left + (x - xmin) * scale; }
  double py(double y) const { return top + (ymax - y) * scale; }
};

// The side of the grid's cells [px]: in the PNG, at twice the picture's
// size, 4 px, which linear interpolation makes a smooth curve of.
constexpr double cell_px = 2;

// 2 Omega of mass fraction mu over the map's region, a sample every cell_px
// and on the edges, each in the run's arithmetic (equilibria::two_omega),
// the x87's control word set as the run sets it meanwhile.
svg::Grid sampled(double mu, const Map& map);

// How a level is drawn.
struct Style {
  std::string stroke;   // the curve's colour
  double stroke_width;  // [px]
  std::string fill;     // the forbidden region's colour; empty: no region
  double fill_opacity;
  std::string dash = {};  // the curve's stroke-dasharray [px]; empty: solid
};

// The clip path `id` of the map's region, for the regions' fills: define it
// once in a picture before draw_level.
void define_clip(svg::Writer& w, const Map& map, const std::string& id);

// The level C of the grid: the forbidden region (2 Omega < C) as <path
// class="forbidden-region" data-jacobi="C"> clipped to `clip_id`, and the
// curve as <path class="zero-velocity" data-jacobi="C" data-scale
// data-origin>, C in its shortest round-trip form, data-scale the px per
// distance unit and data-origin "X,Y" the px of the frame's (0, 0), so that
// a reader can take the curve's points back to the frame. Nothing where
// the level does not cross the grid.
void draw_level(svg::Writer& w, const svg::Grid& grid, double c, const Map& map, const Style& style,
                const std::string& clip_id);

// The five points as <g class="equilibrium" data-point="L1"> with a mark
// and the name, each inside the map's region (those outside are left out).
void draw_points(svg::Writer& w, const std::array<equilibria::Point, 5>& points, const Map& map);

// Where draw_points writes a point's name [px]: the box of its letters
// (capitals and digits, 14 px bold), above the mark, below it for L5. A
// picture's labels keep clear of it.
struct NameBox {
  double x, y, w, h;  // top-left corner and size [px]
};
NameBox name_box(const equilibria::Point& p, const Map& map);

// The style rules the points' names use (class "point-name").
std::string style_rules();

// C in its shortest round-trip form, as data-jacobi has it.
std::string jacobi_text(double c);

}  // namespace zero_velocity
