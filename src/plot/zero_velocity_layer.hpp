// What the rotating frame's picture shows of the map of the problem: the
// zero-velocity curve of the orbit's Jacobi constant (the start's as the
// report gives it, or worked out from its start; or --jacobi's) with the region the craft cannot
// reach shaded, and the five equilibrium points. The inertial frame shows neither: the points and
// the curves turn with the bodies.
#pragma once

#include <array>
#include <optional>

#include "equilibria/equilibria.hpp"
#include "plot/frame.hpp"
#include "plot/report_reader.hpp"
#include "svg/contour.hpp"
#include "zero_velocity/zero_velocity.hpp"

namespace plot {

// The command line's say: --no-regions, --jacobi C.
struct ZeroVelocityChoice {
  bool regions = true;           // the curve and its shading, where they cross the picture
  std::optional<double> jacobi;  // the C to draw; the start's if none
};

struct ZeroVelocityLayer {
  double jacobi = 0;               // the C of the curve [distance units^2 / time unit^2]
  bool from_start = true;          // the start's C, not one given
  bool curve = false;              // the curve and its region are drawn: they cross the picture
  bool below_every_point = false;  // C below L4's and L5's: nothing is out of reach
  std::array<equilibria::Point, 5> points{};
  int points_in_view = 0;
  zero_velocity::Map map{};
  svg::Grid grid;  // 2 Omega over the plot, where the curve is drawn
};

// The layer for the plot `frame` of `report`, or nothing where the report's
// mass fraction lies outside 0 to 0.5 (no such run is written).
std::optional<ZeroVelocityLayer> lay_out_zero_velocity(const ParsedReport& report,
                                                       const Frame& frame,
                                                       const ZeroVelocityChoice& choice);

}  // namespace plot
