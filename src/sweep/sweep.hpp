// selvorin-sweep's two subcommands over the processes and threads: a map of
// what becomes of a grid of starts, and a Poincare section of starts on the
// x-axis; the CSV written in grid order and the picture drawn.
#pragma once

#include <string>

#include "sweep/options.hpp"
#include "sweep/parallel.hpp"

namespace sweep {

// The map's CSV header and the row of one start.
// Appends a CSV number: the shortest form that reads back, "nan" for none.
void append(std::string& text, double value);

std::string map_header(const Options& options);
std::string map_row(const Options& options, std::int64_t index, std::vector<double>* data);

// The section's CSV header and the rows of one start's crossings.
std::string section_header();
std::string section_rows(const Options& options, std::int64_t index, std::vector<double>* data);

// The picture of what the sweep found (`data` as the rows left it); false
// after a message when it cannot be written.
bool draw(const Options& options, const std::vector<double>& data);

// The whole sweep; returns the exit status (on every process).
int run(const Options& options, Processes& processes);

}  // namespace sweep
