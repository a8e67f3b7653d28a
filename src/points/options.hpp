// The command line of selvorin-points: the system (--system, --mu), the
// table or the CSV, the picture.
#pragma once

#include <optional>
#include <string>

#include "render/render.hpp"

namespace points {

// Exit statuses.
constexpr int status_usage = 1;           // the command line is wrong, or standard output failed
constexpr int status_picture_failed = 2;  // the picture cannot be written

// The pair of bodies the points are worked out for.
struct Bodies {
  std::string name;         // "earth-moon"; empty for a mass fraction of its own
  std::string primary;      // the larger body: "Earth", or "primary"
  std::string secondary;    // the smaller body: "Moon", or "secondary"
  double mu = 0;            // the smaller body's fraction of the pair's mass
  std::string length_unit;  // "miles", "km"; empty: normalized units
  double distance = 1;      // one distance unit [length unit]
};

struct Options {
  Bodies bodies;                         // the built-in Earth-Moon pair unless told otherwise
  bool csv = false;                      // --csv
  std::string picture;                   // --picture FILE, if asked for
  std::optional<render::Format> format;  // --format's, else by the picture's name
  bool help = false;
  bool version = false;
  bool list_systems = false;  // --list-systems
};

// The options, or nothing after a message on standard error naming the
// option and what is wrong with it.
std::optional<Options> parse_options(int argc, char** argv);

// The help.
std::string usage_text();

}  // namespace points
