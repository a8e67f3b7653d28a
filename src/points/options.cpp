/*
 * Turns the command line into one Options value, or into a single message on standard error and no
 * value. The loop in parse_options stores what it can judge one option at a time and hands the
 * system options to a ChoiceOptions. Checks that involve two options, and the choice of the system
 * itself, wait until the loop is over, so the order on the command line does not matter to them.
 * The chosen system is then copied into the Bodies that the table, CSV and picture are made from.
 */
#include "points/options.hpp"

#include <getopt.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "common/options.hpp"
#include "systems/choice.hpp"

namespace points {

std::string usage_text() {
  return "Usage: selvorin-points [--system NAME] [--mu MU] [--radii R1,R2] [--csv]\n"
         "                       [--picture FILE] [--format svg|png|pdf] [--list-systems]\n"
         "Prints the five equilibrium points of the rotating frame (L1 between the\n"
         "bodies, L2 beyond the smaller, L3 beyond the larger, L4 and L5 at the\n"
         "triangles' corners): each one's x and y, its Jacobi constant and its distance\n"
         "from the nearer body, worked out with the run's arithmetic, the same bytes\n"
         "on every machine.\n"
         "\n" +
         systems::help_lines() +
         "  --csv                the points as CSV instead of the table\n"
         "  --picture FILE       also draw the zero-velocity curves at the points' Jacobi\n"
         "                       constants: SVG, or PNG or PDF for a name ending in .png\n"
         "                       or .pdf (a file: - is refused, the points go to standard\n"
         "                       output)\n"
         "  --format FMT         svg, png or pdf, whatever the picture's name ends in\n"
         "  -h, --help           show this help and end\n"
         "  --version            show the version and end\n"
         "\n"
         "Numbers are read exactly, as a C or Python program reads them. --radii is\n"
         "taken as by the other programs and changes nothing here.\n"
         "\n"
         "Exit status: 0 the points (and the picture) are written; 1 the command line\n"
         "is wrong or standard output cannot be written; 2 the picture cannot be\n"
         "written (the points are printed; an older picture is left as it was).\n";
}

namespace {

void complain(const std::string& what) {
  // The text goes through %s, so a percent sign in a user's file name or value is printed as it
  // stands.
  std::fprintf(stderr, "selvorin-points: %s\n", what.c_str());
}

// The pair as the points' table names it: without --system, normalized
// units (no length unit, one distance unit between the bodies).
Bodies bodies_of(const systems::Choice& c) {
  const systems::System& s = c.system;
  // The values are matched to the fields of Bodies by position; swapping two string fields there
  // would compile and mix up the names.
  Bodies bodies{std::string(s.name),        std::string(s.primary),
                std::string(s.secondary),   s.mu,
                std::string(s.length_unit), s.distance};
  // The empty length unit is what table.cpp tests to recognize normalized units, so it must be
  // cleared together with resetting the distance to 1.
  if (c.normalized) {
    bodies.name.clear();
    bodies.length_unit.clear();
    bodies.distance = 1;
  }
  return bodies;
}

// Numbering from 256 keeps these codes clear of the characters getopt returns, such as ':' and
// 'h'.
enum Long { csv = 256, picture, format };

constexpr option own_options[] = {
    {"csv", no_argument, nullptr, csv},
    {"picture", required_argument, nullptr, picture},
    {"format", required_argument, nullptr, format},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};
// The merged table is the one to index with the reader's index; own_options lacks the system
// options.
const std::vector<option> long_options = systems::with_system_options(own_options);

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  systems::ChoiceOptions system;
  // The leading ':' asks getopt to report a missing value as ':' and to print no message itself.
  common::OptionReader reader(argc, argv, ":h", long_options.data());
  for (int code; (code = reader.next()) != -1;) {
    // optarg is null for an option without a value, and a std::string must not be built from null.
    const std::string value = optarg != nullptr ? optarg : "";
    const int index = reader.index();
    const std::string name = index >= 0 ? std::string("--") + long_options[index].name : "";
    switch (code) {
      case csv:
        options.csv = true;
        break;
      case systems::system_option:
      case systems::mu_option:
      case systems::radii_option:
      case systems::list_option:
        if (const std::string wrong = system.take(code, value); !wrong.empty()) {
          complain(name + " '" + value + "': " + wrong);
          return std::nullopt;
        }
        break;
      case picture:
        options.picture = value;
        if (options.picture.empty()) {
          complain(name + " needs the name of the picture to write");
          return std::nullopt;
        }
        // Only the bare "-" is refused; "./-" passes and names a file.
        if (options.picture == "-") {
          complain(name +
                   " -: standard output carries the points; give the picture a file name "
                   "(./- for a file named -)");
          return std::nullopt;
        }
        break;
      case format:
        // The match is exact, so "PNG" is refused although a picture's name may end in .PNG.
        options.format = render::parse_format(value);
        if (!options.format) {
          complain("--format '" + value + "': svg, png or pdf");
          return std::nullopt;
        }
        break;
      case ':':
        // The word just read stands before optind; the test for 0 avoids reading argv[-1].
        if (const std::optional<std::string> complaint = common::value_not_taken(
                optind > 0 ? argv[optind - 1] : nullptr, long_options.data())) {
          complain(*complaint);
        } else {
          complain(common::refused_option(code, argc, argv, long_options.data()) +
                   " needs a value");
        }
        return std::nullopt;
      default:
        complain(common::unknown_option(argc, argv, long_options.data()));
        return std::nullopt;
    }
  }
  if (optind < argc) {
    complain("unexpected argument '" + std::string(argv[optind]) + "'");
    return std::nullopt;
  }
  options.help = reader.help;
  options.version = reader.version;
  options.list_systems = system.list();
  // Returns before the checks below, so --help with --format but no --picture still succeeds;
  // bodies then keeps its defaults.
  if (options.help || options.version || options.list_systems) return options;
  if (options.format && options.picture.empty()) {
    complain("--format is for the picture: give --picture FILE");
    return std::nullopt;
  }
  // "orbit.gif" is refused here unless --format is given. Without --picture the name is empty, has
  // no ending and passes.
  if (const std::string ending = render::unknown_ending(options.picture);
      !options.format && !ending.empty()) {
    complain("--picture " + options.picture + ": the ending ." + ending +
             " is no picture format of this program (svg, png, pdf); give --format to write "
             "one under that name");
    return std::nullopt;
  }
  std::string wrong;
  const std::optional<systems::Choice> chosen = system.choice(wrong);
  if (!chosen) {
    complain(wrong);
    return std::nullopt;
  }
  options.bodies = bodies_of(*chosen);
  return options;
}

}  // namespace points
