// The family's picture: the orbits in the rotating frame, each in a colour
// of its Jacobi constant, with the bodies and the equilibrium points in the
// view, axes, and a legend of C and nu.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "periodic/corrector.hpp"

namespace periodic {

struct DrawnOrbit {
  std::vector<std::pair<double, double>> path;  // (x, y) over one period [distance units]
  double jacobi;                                // C
  double nu;                                    // the stability index
  bool stable;
};

// One period of the orbit from its start, by the settings' method: eight
// points of DOP853's dense output in each of its steps, or some 600 of
// RK4's steps.
std::vector<std::pair<double, double>> orbit_path(const Corrected& orbit, const Settings& settings);

// What the picture shows besides the orbits.
struct Scene {
  std::string title;
  double mu;                      // the bodies at (-mu, 0) and (1 - mu, 0)
  std::string primary = "Earth";  // the bodies' names
  std::string secondary = "Moon";
  double primary_radius = 0.0;  // [distance units]; 0 draws a dot
  double secondary_radius = 0.0;
  std::vector<std::pair<std::string, std::pair<double, double>>> points;  // L1 to L5
};

// The picture as SVG.
std::string family_picture(const std::vector<DrawnOrbit>& orbits, const Scene& scene);

}  // namespace periodic
