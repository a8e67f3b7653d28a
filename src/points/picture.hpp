// The classic figure of the equilibrium points: the bodies, the five points
// and the zero-velocity curves at the points' own Jacobi constants, each
// with its forbidden region shaded, as an SVG document.
#pragma once

#include <array>
#include <string>

#include "equilibria/equilibria.hpp"
#include "points/options.hpp"

namespace points {

std::string draw_points_picture(const Bodies& bodies, const std::array<equilibria::Point, 5>& all);

}  // namespace points
