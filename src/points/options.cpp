#include "points/options.hpp"

#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "common/number_text.hpp"
#include "common/options.hpp"
#include "systems/systems.hpp"

namespace points {

namespace {

std::string system_names() {
  std::string names;
  for (const systems::System& s : systems::table()) {
    if (!names.empty()) names += ", ";
    names += s.name;
  }
  return names;
}

}  // namespace

std::string usage_text() {
  return "Usage: selvorin-points [--system NAME] [--mu MU] [--csv]\n"
         "Prints the five equilibrium points of the rotating frame (L1 between the\n"
         "bodies, L2 beyond the smaller, L3 beyond the larger, L4 and L5 at the\n"
         "triangles' corners): each one's x and y, its Jacobi constant and its distance\n"
         "from the nearer body, worked out with the run's arithmetic, the same bytes\n"
         "on every machine.\n"
         "\n"
         "  --system NAME    the pair of bodies (earth-moon): " +
         system_names() +
         "\n"
         "  --mu MU          the smaller body's mass fraction, 0 to 0.5; with --system\n"
         "                   that system's names and units, without it bodies named\n"
         "                   primary and secondary in normalized units\n"
         "  --csv            the points as CSV instead of the table\n"
         "  -h, --help       show this help and end\n"
         "  --version        show the version and end\n"
         "\n"
         "Numbers are read exactly, as a C or Python program reads them.\n"
         "\n"
         "Exit status: 0 the points are written; 1 the command line is wrong or\n"
         "standard output cannot be written.\n";
}

namespace {

void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-points: %s\n", what.c_str());
}

// A number of the command line, read exactly; a plus sign is allowed.
// Empty when it is one, else what is wrong.
std::string read_number(std::string_view text, double& value) {
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = common::read_double(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return "beyond the range of a double";
  if (error != std::errc() || end != text.data() + text.size()) return "not a number";
  if (!std::isfinite(value)) return "not a finite number";
  return "";
}

Bodies bodies_of(const systems::System& s) {
  return {std::string(s.name),        std::string(s.primary),
          std::string(s.secondary),   s.mu,
          std::string(s.length_unit), s.distance};
}

enum Long { system = 256, mu, csv, picture, format, version };

constexpr option long_options[] = {
    {"system", required_argument, nullptr, system},
    {"mu", required_argument, nullptr, mu},
    {"csv", no_argument, nullptr, csv},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  const systems::System* chosen = &systems::earth_moon();
  bool system_given = false;
  std::optional<double> mass_fraction;
  opterr = 0;
  optind = 1;
  int index = -1;
  for (int code; (code = common::next_option(argc, argv, ":h", long_options, &index)) != -1;
       index = -1) {
    const std::string value = optarg != nullptr ? optarg : "";
    const std::string name = index >= 0 ? std::string("--") + long_options[index].name : "";
    switch (code) {
      case 'h':
        options.help = true;
        break;
      case version:
        options.version = true;
        break;
      case csv:
        options.csv = true;
        break;
      case system:
        chosen = systems::find(value);
        system_given = true;
        if (chosen == nullptr) {
          complain("--system '" + value + "': no such system; one of " + system_names());
          return std::nullopt;
        }
        break;
      case mu: {
        double read = 0;
        std::string wrong = read_number(value, read);
        if (wrong.empty() && !(read >= 0 && read <= 0.5)) wrong = "must lie from 0 to 0.5";
        if (!wrong.empty()) {
          complain("--mu '" + value + "': " + wrong);
          return std::nullopt;
        }
        mass_fraction = read;
        break;
      }
      case picture:
        options.picture = value;
        if (options.picture.empty()) {
          complain(name + " needs the name of the picture to write");
          return std::nullopt;
        }
        if (options.picture == "-") {
          complain(name +
                   " -: standard output carries the points; give the picture a file name "
                   "(./- for a file named -)");
          return std::nullopt;
        }
        break;
      case format:
        options.format = render::parse_format(value);
        if (!options.format) {
          complain("--format '" + value + "': svg, png or pdf");
          return std::nullopt;
        }
        break;
      case ':':
        if (const std::optional<std::string> complaint =
                common::value_not_taken(optind > 0 ? argv[optind - 1] : nullptr, long_options)) {
          complain(*complaint);
        } else {
          complain(common::refused_option(code, argc, argv, long_options) + " needs a value");
        }
        return std::nullopt;
      default:
        complain(common::unknown_option(argc, argv, long_options));
        return std::nullopt;
    }
  }
  if (optind < argc) {
    complain("unexpected argument '" + std::string(argv[optind]) + "'");
    return std::nullopt;
  }
  if (options.help || options.version) return options;
  if (options.format && options.picture.empty()) {
    complain("--format is for the picture: give --picture FILE");
    return std::nullopt;
  }
  // --mu alone: a pair of its own, in normalized units; with --system, that
  // system's with another mass.
  if (mass_fraction && !system_given) {
    options.bodies = {"", "primary", "secondary", *mass_fraction, "", 1};
  } else {
    options.bodies = bodies_of(*chosen);
    if (mass_fraction) options.bodies.mu = *mass_fraction;
  }
  return options;
}

}  // namespace points
