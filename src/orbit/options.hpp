// The command line of selvorin-orbit: the run's numbers and where its report
// and its CSV go, read exactly and checked before any file is touched.
#pragma once

#include <optional>
#include <string>

#include "selvorin/report_form.hpp"
#include "systems/choice.hpp"

namespace orbit {

// Exit statuses.
constexpr int status_usage = 1;           // the command line is wrong
constexpr int status_cannot_write = 2;    // the report or the CSV cannot be written
constexpr int status_fault = 3;           // an arithmetic fault ended the run, as selvorin's
                                          // (or the arithmetic cannot round as the run needs)
constexpr int status_impact = 4;          // the run ended inside a body
constexpr int status_step_too_small = 5;  // DOP853's step fell below the time's resolution

constexpr const char* standard_output = "-";

struct Options {
  selvorin::RunNumbers run;              // the built-in run unless told otherwise
  systems::Choice system;                // --system, --mu, --radii: the bodies and units
  std::string report = standard_output;  // -o FILE
  std::optional<std::string> csv;        // --csv FILE
  bool step_size_column = false;         // --csv-step-size: the CSV's column h (DOP853)
  bool help = false;
  bool version = false;
  bool list_systems = false;   // --list-systems
  bool stop_on_impact = true;  // --on-impact stop (or continue)
};

// The options, or nothing after a message on standard error naming the
// option and what is wrong with it. A start inside a body is wrong unless
// --on-impact continue (the check sets the run's mass fractions).
std::optional<Options> parse_options(int argc, char** argv);

// The help, its defaults the built-in run's.
std::string usage_text();

}  // namespace orbit
