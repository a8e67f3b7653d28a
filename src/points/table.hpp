// The points as text: a table for people and CSV for programs, every number
// through the project's number text (the same bytes on every machine).
#pragma once

#include <array>
#include <string>

#include "equilibria/equilibria.hpp"
#include "points/options.hpp"

namespace points {

// The nearer body's distance in the system's length unit: gamma [distance
// units] times one distance unit, in the extended type, rounded once; in
// normalized units gamma itself.
double distance_in_length_unit(const Bodies& bodies, const equilibria::Point& point);

// The nearer body's name: the primary's, the secondary's, or "both".
std::string nearer_name(const Bodies& bodies, const equilibria::Point& point);

// The table: a title, the frame and the meaning of C, then a line a point.
std::string table_text(const Bodies& bodies, const std::array<equilibria::Point, 5>& all);

// "point,x,y,jacobi,nearer,distance,unit" and a row a point, each number in
// its shortest round-trip form (the distance without an exponent,
// systems::plain), the unit "normalized" without a system.
std::string csv_text(const Bodies& bodies, const std::array<equilibria::Point, 5>& all);

// A number's shortest round-trip form.
std::string shortest(double value);

}  // namespace points
