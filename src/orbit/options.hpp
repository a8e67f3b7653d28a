// The command line of selvorin-orbit: the run's numbers and where its report
// and its CSV go, read exactly and checked before any file is touched.
#pragma once

#include <optional>
#include <string>

#include "selvorin/report_form.hpp"

namespace orbit {

// Exit statuses.
constexpr int status_usage = 1;         // the command line is wrong
constexpr int status_cannot_write = 2;  // the report or the CSV cannot be written
// 3: an arithmetic fault ended the run, as selvorin's.
constexpr int status_step_too_small = 4;  // DOP853's step fell below the time's resolution

constexpr const char* standard_output = "-";

struct Options {
  selvorin::RunNumbers run;              // the built-in run unless told otherwise
  std::string report = standard_output;  // -o FILE
  std::optional<std::string> csv;        // --csv FILE
  bool step_size_column = false;         // --csv-step-size: the CSV's column h (DOP853)
  bool help = false;
  bool version = false;
};

// The options, or nothing after a message on standard error naming the
// option and what is wrong with it.
std::optional<Options> parse_options(int argc, char** argv);

// The help, its defaults the built-in run's.
std::string usage_text();

}  // namespace orbit
