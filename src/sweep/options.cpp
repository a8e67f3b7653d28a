/*
 * Turns the command line into an Options, or prints one complaint and returns nothing. The
 * subcommand is taken off first, then a loop reads the options and checks each value by itself.
 * Rules that join several options wait until the loop is over, because options may come in any
 * order. Last come the values derived from them: the bodies from the chosen system and the number
 * of steps from the time. A request for help, the version or the list of systems returns before
 * those later checks.
 */
#include "sweep/options.hpp"

#include <getopt.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/number_text.hpp"
#include "common/options.hpp"
#include "numeric/ext.hpp"
#include "render/render.hpp"
#include "systems/choice.hpp"

namespace sweep {

// The limits and defaults are typed into this text by hand: 2147483647 steps and 1024 threads
// repeat the bounds in `parse_options` and have to change with them.
std::string usage_text() {
  return std::string(
             "Usage: selvorin-sweep section --jacobi C --x0 A:B:N --until T --csv FILE "
             "[OPTION]...\n") +
         "       selvorin-sweep map --x0 A:B:N (--vy0 A:B:N | --jacobi A:B:N) --until T\n"
         "                          --csv FILE [OPTION]...\n"
         "Runs many starts of the x-axis with Selvorin's stepper, each to the bit as\n"
         "selvorin-orbit runs it, on every core: a Poincare section (the crossings of\n"
         "y = 0 of starts at one Jacobi constant) or a map of what becomes of a grid of\n"
         "starts (an escape, an impact on a body, or neither).\n"
         "\n" +
         systems::help_lines() +
         "  --x0 A:B:N           N starts at x0 from A to B (y = 0, vx = 0)\n"
         "  --vy0 A:B:N          a map: N values of vy at each x0\n"
         "  --jacobi C|A:B:N     vy from the Jacobi constant C, of the sign --vy-sign\n"
         "  --vy-sign +|-        the sign of vy from C (+)\n"
         "  --step H             the step in time units, not 0 (0.001)\n"
         "  --until T            run each start ceil(T/|H|) steps\n"
         "  --steps N            or N steps, 1 to 2147483647\n"
         "  --escape R           a map: an escape beyond R from the centre of mass (10)\n"
         "  --chaos              a map: also the fast Lyapunov indicator (column fli)\n"
         "  --direction up|down|both  a section: the crossings of y = 0 taken (up)\n"
         "  --csv FILE           the CSV (-: standard output)\n"
         "  --picture FILE       also a picture, FILE.svg or FILE.png\n"
         "  --jobs N             threads, 1 to 1024 (every core)\n"
         "  --no-progress        no progress line on a terminal\n"
         "  -h, --help           show this help and end\n"
         "  --version            show the version and end\n"
         "\n"
         "Rows come in grid order, x0 outer; the bytes are the same on any number of\n"
         "threads or MPI processes. Numbers are read exactly.\n"
         "\n"
         "Exit status: 0 done and written; 1 the command line is wrong (no file is\n"
         "touched); 2 the CSV or the picture cannot be written; 3 an arithmetic fault\n"
         "ended a start's run.\n";
}

namespace {

// Standard error, because standard output may be carrying the CSV (`--csv -`).
void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-sweep: %s\n", what.c_str());
}

// Codes from 256 on lie above every character, so none can be taken for 'h' or the ':' that
// reports a missing value.
enum Long {
  x0 = 256,
  vy0,
  jacobi,
  vy_sign,
  step,
  until,
  steps,
  escape,
  direction,
  csv,
  picture,
  jobs,
  no_progress,
  chaos,
};

// A new option needs a code in Long, a row here, a case in `parse_options` and a line in
// `usage_text`. A row without a case ends in the default branch and is refused as unknown. The row
// of zeros marks the end of the table.
constexpr option own_options[] = {
    {"x0", required_argument, nullptr, x0},
    {"vy0", required_argument, nullptr, vy0},
    {"jacobi", required_argument, nullptr, jacobi},
    {"vy-sign", required_argument, nullptr, vy_sign},
    {"step", required_argument, nullptr, step},
    {"until", required_argument, nullptr, until},
    {"steps", required_argument, nullptr, steps},
    {"escape", required_argument, nullptr, escape},
    {"direction", required_argument, nullptr, direction},
    {"csv", required_argument, nullptr, csv},
    {"picture", required_argument, nullptr, picture},
    {"jobs", required_argument, nullptr, jobs},
    {"no-progress", no_argument, nullptr, no_progress},
    {"chaos", no_argument, nullptr, chaos},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};
// Lives as long as the program, since the reader is handed a bare pointer into it; `name_of` looks
// codes up in the same table.
const std::vector<option> long_options = systems::with_system_options(own_options);

std::string name_of(int code) { return common::long_option_name(long_options, code); }

// The bodies of the system chosen: names in lower case, radii in distance
// units (0 where it has none: no impact is told).
Bodies bodies_of(const systems::Choice& choice) {
  Bodies b;
  b.mu = choice.system.mu;
  const auto lower = [](std::string_view name) {
    std::string text(name);
    for (char& c : text) {
      // Plain ASCII letters only, so the locale has no say in the names, which end up in the CSV
      // header: "Moon" gives closest_moon.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  };
  b.primary = lower(choice.system.primary);
  b.secondary = lower(choice.system.secondary);
  b.primary_radius = choice.primary_radius();
  b.secondary_radius = choice.secondary_radius();
  // In normalized units the length unit, distance and days are left at their defaults.
  if (!choice.normalized) {
    b.length_unit = std::string(choice.system.length_unit);
    b.distance = choice.system.distance;
    b.days_per_time_unit = choice.system.days_per_time_unit;
  }
  return b;
}

}  // namespace

double time_limit(const Options& options) {
  // `until` is set only when --until was given, and then it is above 0. Otherwise the limit
  // follows from the steps: 1000 steps of 0.001 give 1.
  if (options.until > 0) return options.until;
  double limit;  // N h
  numeric::store(
      limit, numeric::product(static_cast<double>(options.stepping.steps), options.stepping.step));
  return limit;
}

// Stops at the first error found, so one run prints at most one complaint from here.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  // Anything not starting with '-' is taken as the subcommand, even an empty argument, which is
  // then refused as unknown.
  if (argc >= 2 && argv[1][0] != '-') {
    const std::string kind = argv[1];
    if (kind == "section") {
      options.kind = Kind::section;
    } else if (kind == "map") {
      options.kind = Kind::map;
    } else {
      complain("unknown subcommand '" + kind + "': section or map");
      return std::nullopt;
    }
    // The subcommand moves into the place of the program's name, which getopt skips, so the loop
    // below sees options only.
    --argc;
    ++argv;
  } else if (argc >= 2 && std::string(argv[1]) != "-h" && std::string(argv[1]) != "--help" &&
             std::string(argv[1]) != "--version" && std::string(argv[1]) != "--list-systems") {
    // Without a subcommand only the four exact spellings above get through; a shortened --vers,
    // which getopt might complete, is refused here.
    complain("the subcommand comes first: section or map");
    return std::nullopt;
  } else if (argc < 2) {
    complain("needs a subcommand: section or map");
    return std::nullopt;
  }
  // Optionals, so that an option given can be told from one left out; the checks after the loop
  // depend on it.
  std::optional<double> escape_given;
  std::optional<double> until_given;
  std::optional<std::int64_t> steps_given;
  bool x0_given = false;
  systems::ChoiceOptions system;
  // The leading ':' makes getopt return ':' for a missing value and print nothing itself. Help and
  // version have no case below: the reader notes them in its own fields.
  common::OptionReader reader(argc, argv, ":h", long_options.data());
  int code;
  while ((code = reader.next()) != -1) {
    const std::string value = optarg != nullptr ? optarg : "";
    // Empty means the value was accepted. Every case reports through this string, and the one
    // complaint after the switch adds the option's name and value.
    std::string wrong;
    double number = 0;
    std::int64_t count = 0;
    switch (code) {
      case no_progress:
        options.progress = false;
        break;
      case chaos:
        options.stepping.chaos = true;
        break;
      case systems::system_option:
      case systems::mu_option:
      case systems::radii_option:
      case systems::list_option:
        wrong = system.take(code, value);
        break;
      case x0:
        x0_given = true;
        wrong = read_range(value, options.x0);
        break;
      case vy0:
        // `emplace` makes the range present, which is how later checks know that --vy0 was given;
        // given twice, the last one counts.
        wrong = read_range(value, options.vy0.emplace());
        break;
      case jacobi:
        wrong = read_range(value, options.jacobi.emplace());
        break;
      case vy_sign:
        if (value == "+" || value == "-") {
          options.positive = value == "+";
        } else {
          wrong = "must be + or -";
        }
        break;
      case step:
        wrong = common::read_number_option(value, options.stepping.step);
        // A step of 0 would be the divisor when --until is turned into steps. A negative step
        // passes here, since a map may run backwards in time.
        if (wrong.empty() && options.stepping.step == 0) wrong = "the step must not be 0";
        break;
      case until:
        wrong = common::read_number_option(value, number);
        // Written as a negation so that a NaN, which compares false with everything, would be
        // refused too.
        if (wrong.empty() && !(number > 0)) wrong = "must be above 0";
        until_given = number;
        break;
      case steps:
        wrong = common::read_count_option(value, 1, INT_MAX, count);
        steps_given = count;
        break;
      case escape:
        wrong = common::read_number_option(value, number);
        if (wrong.empty() && !(number > 0)) wrong = "must be above 0";
        escape_given = number;
        break;
      case direction:
        if (value == "up") {
          options.direction = Direction::up;
        } else if (value == "down") {
          options.direction = Direction::down;
        } else if (value == "both") {
          options.direction = Direction::both;
        } else {
          wrong = "must be up, down or both";
        }
        break;
      case csv:
        options.csv = value;
        break;
      case picture:
        options.picture = value;
        break;
      case jobs:
        wrong = common::read_count_option(value, 1, 1024, count);
        options.jobs = static_cast<int>(count);
        break;
      case ':':
        // For a missing value getopt leaves the option's code in `optopt`; `code` itself is only
        // ':'.
        complain(name_of(optopt) + " needs a value");
        return std::nullopt;
      default:
        complain(common::unknown_option(argc, argv, long_options.data()));
        return std::nullopt;
    }
    if (!wrong.empty()) {
      complain(name_of(code) + " '" + value + "': " + wrong);
      return std::nullopt;
    }
  }
  // The subcommand is already gone, so no plain argument is expected here.
  if (optind < argc) {
    complain(std::string("unexpected argument '") + argv[optind] + "'");
    return std::nullopt;
  }
  options.help = reader.help;
  options.version = reader.version;
  options.list = system.list();
  // Must come before the checks below, which would refuse a bare --help for its missing starts.
  // The bodies and steps are not filled in, so a caller has to test these three flags first, as
  // main does. A bad option value has still been refused by now.
  if (options.help || options.version || options.list) return options;

  std::string wrong;
  const std::optional<systems::Choice> chosen = system.choice(wrong);
  if (!chosen) {
    complain(wrong);
    return std::nullopt;
  }
  options.bodies = bodies_of(*chosen);
  // After `bodies_of`, because that assignment replaces the whole struct and would wipe out a
  // radius set during the loop.
  if (escape_given) options.bodies.escape_radius = *escape_given;

  const bool section = options.kind == Kind::section;
  if (section && options.stepping.chaos) {
    complain("--chaos is a map's column: a section has no indicator");
    return std::nullopt;
  }
  if (section && !(options.stepping.step > 0)) {
    complain("a section steps forwards in time: --step must be above 0");
    return std::nullopt;
  }
  if (!x0_given) {
    complain("needs the starts: --x0 A:B:N and " +
             std::string(section ? "--jacobi C" : "--vy0 A:B:N or --jacobi A:B:N"));
    return std::nullopt;
  }
  // `jacobi` is tested before its count is read. A section follows a single constant, so a range
  // passes only if it has one value.
  if (section && (!options.jacobi || options.jacobi->count != 1 || options.vy0)) {
    complain("a section needs one Jacobi constant (--jacobi C) and no --vy0");
    return std::nullopt;
  }
  // Equal means both or neither was given, and both are wrong; the test of --until and --steps
  // below works the same way.
  if (!section && options.vy0.has_value() == options.jacobi.has_value()) {
    complain("a map needs one of --vy0 A:B:N and --jacobi A:B:N");
    return std::nullopt;
  }
  if (until_given.has_value() == steps_given.has_value()) {
    complain("needs one of --until T and --steps N");
    return std::nullopt;
  }
  if (steps_given) {
    // `until` stays unset here, which tells `time_limit` to work from the steps.
    options.stepping.steps = *steps_given;
  } else {
    // ceil(T / |H|), each operation rounded to double
    const double steps = std::ceil(*until_given / std::fabs(options.stepping.step));
    // The last step reaches or passes T: T = 1 and H = 0.3 give 3.33, so 4 steps. The test has to
    // precede the cast, since converting an infinite or too large double to an integer is
    // undefined; the negated form refuses NaN as well.
    if (!(steps <= INT_MAX)) {
      complain("--until: more than 2147483647 steps");
      return std::nullopt;
    }
    options.stepping.steps = static_cast<std::int64_t>(steps);
    options.until = *until_given;
  }
  // Relies on the checks above: a map has exactly one of the two ranges by now, so reading `vy0`
  // when `jacobi` is absent finds a value.
  const std::int64_t inner =
      section ? 1 : (options.jacobi ? options.jacobi->count : options.vy0->count);
  // Divides instead of multiplying, as the product of two large counts could overflow. With 3
  // inner values the bound is 333333333, and one more x0 would make 1000000002 starts.
  if (options.x0.count > 1'000'000'000 / inner) {
    complain("more than 10^9 starts");
    return std::nullopt;
  }
  // An empty name given with --csv counts as none.
  if (options.csv.empty()) {
    complain("needs --csv FILE (-: standard output)");
    return std::nullopt;
  }
  if (options.picture) {
    const std::string& p = *options.picture;
    // The ending is matched exactly, so .PNG is refused. Only .png depends on the renderer being
    // available; .svg does not.
    if (!(p.ends_with(".svg") || p.ends_with(".png"))) {
      complain("--picture '" + p + "': the name must end in .svg or .png");
      return std::nullopt;
    }
    // Refused now, not after the sweep.
    if (p.ends_with(".png") && !render::available()) {
      complain("--picture '" + p + "': " + render::unavailable_reason());
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace sweep
