// The pictures of a sweep as SVG: a section's crossings in the (x, vx)
// plane coloured by start, with the zero-velocity boundary of its Jacobi
// constant; a map's grid of starts coloured by outcome and shaded by time,
// with a legend and axes.
#pragma once

#include <string>
#include <vector>

#include "sweep/options.hpp"

namespace sweep {

// `data` as the section's rows left it: (start, x, vx) for each crossing.
std::string section_picture(const Options& options, const std::vector<double>& data);

// `data` as the map's rows left it: (start, outcome, t) for each start.
std::string map_picture(const Options& options, const std::vector<double>& data);

}  // namespace sweep
