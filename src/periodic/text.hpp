// What selvorin-periodic prints and writes: the orbit's lines, the family's
// table rows and the CSV, each number through the project's number text.
#pragma once

#include <string>

#include "periodic/corrector.hpp"
#include "periodic/stability.hpp"

namespace periodic {

// The shortest form of a double that reads back.
std::string shortest(double value);

// The orbit's lines: x0, vy0, T (and in days where days_per_time_unit > 0),
// C, iterations and |vx|; then the eigenvalues and the stability.
std::string orbit_text(const Corrected& orbit, int crossing, double days_per_time_unit);
std::string stability_text(const Stability& stability);

// The CSV's header line and one orbit's row.
std::string csv_header();
std::string csv_row(const Corrected& orbit, const Stability& stability);

// The family's table: its header and one orbit's row, numbered from 0.
std::string table_header();
std::string table_row(int n, const Corrected& orbit, const Stability& stability);

}  // namespace periodic
