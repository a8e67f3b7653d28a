// The command line of selvorin-sweep: the subcommand, the system, the
// starts, the stepping and where the CSV and the picture go, read exactly
// and checked before any file is touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sweep/range.hpp"
#include "sweep/start.hpp"

namespace sweep {

// Exit statuses.
constexpr int status_usage = 1;         // the command line is wrong
constexpr int status_cannot_write = 2;  // the CSV or the picture cannot be written
// 3: an arithmetic fault ended a start's run, as selvorin-orbit's.

enum class Kind { section, map };
enum class Direction { up, down, both };  // of the crossings of y = 0 a section takes

struct Options {
  Kind kind = Kind::map;
  Bodies bodies;                // from --system, --mu, --radii and --escape
  Stepping stepping;            // --step, and --until or --steps
  Range x0;                     // --x0 A:B:N
  std::optional<Range> vy0;     // --vy0 A:B:N (a map over x0 and vy0)
  std::optional<Range> jacobi;  // --jacobi C or A:B:N (a map over x0 and C)
  bool positive = true;         // --vy-sign: the sign of vy from C
  Direction direction = Direction::up;
  std::string csv;                     // --csv FILE; "-" standard output
  std::optional<std::string> picture;  // --picture FILE (.svg or .png)
  int jobs = 0;                        // --jobs N; 0: every core
  bool progress = true;                // --no-progress: none even on a terminal
  double until = 0;                    // --until T [time units]; 0 where --steps gives the length
  bool list = false;                   // --list-systems
  bool help = false;
  bool version = false;
};

// The last time a section looks for a crossing [time units]: T of --until,
// or the steps times the step.
double time_limit(const Options& options);

// The options, or nothing after a message on standard error naming the
// option and what is wrong with it.
std::optional<Options> parse_options(int argc, char** argv);

std::string usage_text();

}  // namespace sweep
