// The command line of selvorin-periodic, read exactly and checked before any
// file is touched.
#pragma once

#include <optional>
#include <string>

#include "periodic/corrector.hpp"
#include "systems/choice.hpp"

namespace periodic {

// Exit statuses.
constexpr int status_usage = 1;         // the command line is wrong
constexpr int status_cannot_write = 2;  // a file cannot be written
// 3: an arithmetic fault ended the run, as selvorin's.
constexpr int status_no_orbit = 4;  // Newton did not find the orbit

enum class Point { none, l1, l2, l3 };

struct Options {
  systems::Choice system;             // --system, --mu, --radii
  std::optional<double> x0;           // --x0 [distance units]
  std::optional<double> vy;           // --vy, the guess [distance units per time unit]
  Point around = Point::none;         // --around
  std::optional<double> amplitude;    // --amplitude [distance units]
  Settings settings;                  // --crossing, --step, --tolerance, --iterations, --time-limit
  int family = 0;                     // --family N: orbits along the family after the first
  double ds = 0.0;                    // --ds S [in the plane of (x0, vy0)]
  std::optional<std::string> csv;     // --csv FILE
  std::optional<std::string> report;  // --report FILE
  std::optional<std::string> picture;  // --picture FILE
  bool help = false;
  bool version = false;
  bool list = false;  // --list-systems
};

// The options, or nothing after a message on standard error naming the
// option and what is wrong with it.
std::optional<Options> parse_options(int argc, char** argv);

std::string usage_text();

}  // namespace periodic
