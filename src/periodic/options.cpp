/*
 * Turns the command line into an Options in two passes: a getopt loop that reads and checks each
 * value by itself, then the checks between options, which need them all. Either pass stops at the
 * first fault, prints one line on standard error and returns nothing. The options that choose the
 * system are gathered aside in a ChoiceOptions and settled after the loop, because the names, the
 * radii and the test on the point depend on the result. Requests for help, version or list return
 * between the passes, so they need no orbit.
 */
#include "periodic/options.hpp"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/number_text.hpp"
#include "common/options.hpp"
#include "selvorin/constants.hpp"
#include "systems/choice.hpp"
#include "systems/systems.hpp"

namespace periodic {

// The defaults in brackets are plain text. One changed in Settings, or the 0.01 that parse_options
// fills in for the amplitude, has to be changed here too.
std::string usage_text() {
  return "Usage: selvorin-periodic --x0 X0 --vy VY [OPTION]...\n"
         "  or:  selvorin-periodic --around L1|L2|L3 --amplitude A [OPTION]...\n"
         "Finds a symmetric periodic orbit of the planar restricted three-body problem:\n"
         "from (X0, 0) moving at (0, VY), Newton's method corrects VY until the K-th\n"
         "crossing of the x-axis is perpendicular (half the period). Prints VY0, the\n"
         "period, the Jacobi constant, the monodromy's eigenvalues and the stability;\n"
         "continues the orbit into its family where asked. Every number is computed\n"
         "with the run's arithmetic: the same bytes on every machine.\n"
         "\n"
         "  --x0 X0              the start on the x-axis [distance units]\n"
         "  --vy VY              the guess of the start's y-velocity\n"
         "  --crossing K         the K-th crossing is half the period (1)\n"
         "  --around L1|L2|L3    a small Lyapunov orbit round that point, guessed from\n"
         "                       the linearisation there\n"
         "  --amplitude A        its distance from the point along the x-axis (0.01)\n"
         "\n" +
         systems::help_lines() +
         "  --family N           N more orbits along the family, by pseudo-arclength\n"
         "  --ds S               the family's step in (x0, vy0); S > 0 moves x0 up first\n"
         "  --method dop853|rk4  the integrator (dop853)\n"
         "  --ode-tolerance TOL  DOP853's tolerance, relative and absolute (1e-13)\n"
         "  --step H             RK4's fixed step [time units] (1e-05)\n"
         "  --tolerance E        Newton stops at |vx| <= E at the crossing (1e-12)\n"
         "  --iterations N       Newton's corrections at most (25)\n"
         "  --time-limit T       no half period beyond T [time units] (100)\n"
         "  --csv FILE           the orbit(s) as CSV (-: standard output)\n"
         "  --report FILE        the report of one period of the corrected orbit, for\n"
         "                       selvorin-plot\n"
         "  --picture FILE       the orbits in the rotating frame, as SVG\n"
         "  -h, --help           show this help and end\n"
         "  --version            show the version and end\n"
         "\n"
         "Exit status: 0 the orbit is found (a family may end early, saying why); 1 the\n"
         "command line is wrong; 2 a file cannot be written; 3 an arithmetic fault;\n"
         "4 Newton's method did not find the orbit.\n";
}

namespace {

// A body's name in a sentence: "the Earth", "the Moon", "the Sun", but
// "Jupiter", "Titan".
std::string in_a_sentence(std::string_view body) {
  // Only these three take the article; another name comes back as it is.
  const bool with_the = body == "Earth" || body == "Moon" || body == "Sun";
  return (with_the ? "the " : "") + std::string(body);
}

void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-periodic: %s\n", what.c_str());
}

// The codes start at 256, above the value of a one-byte character, so none can be mistaken for
// 'h', ':' or '?' in the switch. They must also differ from the systems:: codes handled there.
enum Long {
  x0 = 256,
  vy,
  crossing,
  around,
  amplitude,
  family,
  ds,
  step,
  tolerance,
  iterations,
  time_limit,
  csv,
  report,
  picture,
  method,
  ode_tolerance,
};

// The row of nulls ends the table for getopt and has to stay last. A new option needs a code
// above, a row here, a case in parse_options and a line in usage_text.
constexpr option own_options[] = {
    {"x0", required_argument, nullptr, x0},
    {"vy", required_argument, nullptr, vy},
    {"crossing", required_argument, nullptr, crossing},
    {"around", required_argument, nullptr, around},
    {"amplitude", required_argument, nullptr, amplitude},
    {"family", required_argument, nullptr, family},
    {"ds", required_argument, nullptr, ds},
    {"step", required_argument, nullptr, step},
    {"tolerance", required_argument, nullptr, tolerance},
    {"iterations", required_argument, nullptr, iterations},
    {"time-limit", required_argument, nullptr, time_limit},
    {"method", required_argument, nullptr, method},
    {"ode-tolerance", required_argument, nullptr, ode_tolerance},
    {"csv", required_argument, nullptr, csv},
    {"report", required_argument, nullptr, report},
    {"picture", required_argument, nullptr, picture},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};

// The parser and name_of read this same table, so a complaint names an option just as it is
// accepted.
const std::vector<option> long_options = systems::with_system_options(own_options);

std::string name_of(int code) { return common::long_option_name(long_options, code); }

// A number from -most to most: the plane's sensible range, where Newton's
// steps give up too.
std::string read_within(std::string_view text, double most, double& value) {
  // Written as a negated <=, the test refuses a NaN too, since a comparison with NaN is false. The
  // bounds themselves pass.
  std::string wrong = common::read_number_option(text, value);
  if (wrong.empty() && !(std::fabs(value) <= most)) wrong = "must lie from -100 to 100";
  return wrong;
}

// A positive finite number.
std::string read_positive(std::string_view text, double& value) {
  std::string wrong = common::read_number_option(text, value);
  // Refuses 0, negative numbers and NaN alike. It is made only when the text was read, so the
  // reader's own message is not overwritten.
  if (wrong.empty() && !(value > 0)) wrong = "must be above 0";
  return wrong;
}

}  // namespace

// Works through getopt's globals optarg, optopt and optind, so nothing else may run getopt between
// two calls of the reader.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  systems::ChoiceOptions system_options;
  // The leading colon makes getopt return ':' for a missing value, apart from '?' for an unknown
  // option, and keeps it from printing messages of its own.
  common::OptionReader reader(argc, argv, ":h", long_options.data());
  int code;
  while ((code = reader.next()) != -1) {
    // optarg is null for an option without a value, and a std::string must not be built from null.
    const std::string value = optarg != nullptr ? optarg : "";
    std::string wrong;
    double number = 0.0;
    switch (code) {
      case x0:
        wrong = read_within(value, 100, number);
        // Stored before wrong is looked at: a refused number goes no further, as the check after
        // the switch drops the whole Options.
        options.x0 = number;
        break;
      case vy:
        wrong = read_within(value, 100, number);
        options.vy = number;
        break;
      case crossing:
        wrong = common::read_count_option(value, 1, 1000, options.settings.crossing);
        break;
      case around:
        // The order of Point's enumerators counts: run takes points[around - 1], so l2, with the
        // value 2, reads index 1.
        if (value == "L1" || value == "l1") {
          options.around = Point::l1;
        } else if (value == "L2" || value == "l2") {
          options.around = Point::l2;
        } else if (value == "L3" || value == "l3") {
          options.around = Point::l3;
        } else {
          wrong = "must be L1, L2 or L3";
        }
        break;
      case amplitude:
        wrong = read_positive(value, number);
        // Stays unset when the option is absent, which lets the checks below tell an amplitude
        // given without a point from the default.
        options.amplitude = number;
        break;
      case systems::system_option:
      case systems::mu_option:
      case systems::radii_option:
      case systems::list_option:
        wrong = system_options.take(code, value);
        break;
      case family:
        // 0 is allowed and means the first orbit alone.
        wrong = common::read_count_option(value, 0, 100000, options.family);
        break;
      case ds:
        wrong = common::read_number_option(value, options.ds);
        // 0 is kept to mean "not given", which the family check after the loop relies on. Either
        // sign is accepted, as it sets the direction along the family.
        if (wrong.empty() && options.ds == 0) wrong = "must not be 0";
        break;
      case step:
        wrong = read_positive(value, options.settings.step);
        break;
      case tolerance:
        wrong = read_positive(value, options.settings.tolerance);
        break;
      case iterations:
        wrong = common::read_count_option(value, 1, 1000, options.settings.most_iterations);
        break;
      case method:
        if (value == "dop853") {
          options.settings.method = Method::dop853;
        } else if (value == "rk4") {
          options.settings.method = Method::rk4;
        } else {
          wrong = "must be dop853 or rk4";
        }
        break;
      case ode_tolerance:
        wrong = read_positive(value, options.settings.ode_tolerance);
        break;
      case time_limit:
        wrong = read_positive(value, options.settings.time_limit);
        break;
      case csv:
        options.csv = value;
        break;
      case report:
        options.report = value;
        break;
      case picture:
        options.picture = value;
        break;
      case ':':
        // For a missing value optopt holds the code of the option concerned, while code itself is
        // only ':'.
        complain(name_of(optopt) + " needs a value");
        return std::nullopt;
      default:
        complain(common::unknown_option(argc, argv, long_options.data()));
        return std::nullopt;
    }
    // The one place where a bad value ends the parse: the cases only set wrong, and an empty text
    // means the value was taken.
    if (!wrong.empty()) {
      complain(name_of(code) + " '" + value + "': " + wrong);
      return std::nullopt;
    }
  }
  options.help = reader.help;
  options.version = reader.version;
  options.list = system_options.list();
  if (optind < argc) {
    complain(std::string("unexpected argument '") + argv[optind] + "'");
    return std::nullopt;
  }
  // Returns with options.system still as constructed and the start unchecked; a caller must look
  // at these three flags before using the rest.
  if (options.help || options.version || options.list) return options;
  std::string wrong;
  // Settled only now, so the system's options may stand anywhere on the command line.
  const std::optional<systems::Choice> chosen = system_options.choice(wrong);
  if (!chosen) {
    complain(wrong);
    return std::nullopt;
  }
  options.system = *chosen;
  // lyapunov_guess divides by the cube of the distance to the secondary, which is 0 for L1 and L2
  // when mu = 0. L3 lies beyond the primary, at x = -1 for mu = 0, so its distances are 1 and 2
  // and c2 comes to 1.
  if (options.around != Point::none && options.around != Point::l3 && !(chosen->system.mu > 0)) {
    complain(
        "--around L1 and L2 need a mass fraction above 0: with mu = 0 they sit on the "
        "secondary body");
    return std::nullopt;
  }
  // For a normalized system the names that Settings starts with are left in place.
  if (!chosen->normalized) {
    options.settings.primary_name = in_a_sentence(chosen->system.primary);
    options.settings.secondary_name = in_a_sentence(chosen->system.secondary);
  }
  // The bodies' surfaces end an orbit where the system has radii.
  if (chosen->has_radii) {
    options.settings.primary_radius = chosen->primary_radius();
    options.settings.secondary_radius = chosen->secondary_radius();
  }
  // From here the start has exactly one source: the point with an amplitude, or x0 with vy. Mixing
  // the two is refused rather than one silently winning.
  if (options.around != Point::none) {
    if (options.x0 || options.vy) {
      complain("--around takes the start from the point: give --x0 and --vy, or --around");
      return std::nullopt;
    }
    // Filled in here because run dereferences the amplitude without a test whenever a point is
    // set.
    if (!options.amplitude) options.amplitude = 0.01;
  } else {
    if (options.amplitude) {
      complain("--amplitude needs --around");
      return std::nullopt;
    }
    if (!options.x0 || !options.vy) {
      // With both missing the message names --x0; --vy is named only when x0 was given.
      complain(std::string(options.x0 ? "--vy" : "--x0") +
               " is missing: give --x0 X0 --vy VY (or --around L1|L2|L3)");
      return std::nullopt;
    }
  }
  // ds can be 0 here only when it was not given, as the loop refuses a 0 typed by the user.
  if (options.family > 0 && options.ds == 0) {
    complain("--family needs --ds S, the step along the family");
    return std::nullopt;
  }
  // Only names that were given are tested. "-" is not empty and passes; run later takes it as
  // standard output for the CSV and the picture.
  for (const auto* file : {&options.csv, &options.report, &options.picture}) {
    if (*file && (*file)->empty()) {
      complain("a file name is empty");
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace periodic
