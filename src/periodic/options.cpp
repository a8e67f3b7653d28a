#include "periodic/options.hpp"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "common/number_text.hpp"
#include "common/options.hpp"
#include "selvorin/constants.hpp"
#include "systems/systems.hpp"

namespace periodic {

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
         "  --system NAME        the pair of bodies (earth-moon); its mu and its days\n"
         "  --mu MU              the smaller body's mass fraction, 0 to 0.5 (no days)\n"
         "  --family N           N more orbits along the family, by pseudo-arclength\n"
         "  --ds S               the family's step in (x0, vy0); S > 0 moves x0 up first\n"
         "  --step H             RK4's step [time units] (1e-05)\n"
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

void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-periodic: %s\n", what.c_str());
}

// A number of the command line, read exactly; a plus sign is allowed.
std::string read_number(std::string_view text, double& value) {
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = common::read_double(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return "beyond the range of a double";
  if (error != std::errc() || end != text.data() + text.size()) return "not a number";
  if (!std::isfinite(value)) return "not a finite number";
  return "";
}

std::string read_count(std::string_view text, int least, int most, int& value) {
  if (text.starts_with('+')) text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = error == std::errc() && end == text.data() + text.size();
  if (error == std::errc::result_out_of_range || (whole && (value < least || value > most))) {
    return "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  }
  if (!whole) return "not a whole number";
  return "";
}

enum Long {
  x0 = 256,
  vy,
  crossing,
  around,
  amplitude,
  system,
  mu,
  family,
  ds,
  step,
  tolerance,
  iterations,
  time_limit,
  csv,
  report,
  picture,
  version
};

constexpr option long_options[] = {
    {"x0", required_argument, nullptr, x0},
    {"vy", required_argument, nullptr, vy},
    {"crossing", required_argument, nullptr, crossing},
    {"around", required_argument, nullptr, around},
    {"amplitude", required_argument, nullptr, amplitude},
    {"system", required_argument, nullptr, system},
    {"mu", required_argument, nullptr, mu},
    {"family", required_argument, nullptr, family},
    {"ds", required_argument, nullptr, ds},
    {"step", required_argument, nullptr, step},
    {"tolerance", required_argument, nullptr, tolerance},
    {"iterations", required_argument, nullptr, iterations},
    {"time-limit", required_argument, nullptr, time_limit},
    {"csv", required_argument, nullptr, csv},
    {"report", required_argument, nullptr, report},
    {"picture", required_argument, nullptr, picture},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};

std::string name_of(int code) {
  for (const option& o : long_options) {
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  return "?";
}

// A positive finite number.
std::string read_positive(std::string_view text, double& value) {
  std::string wrong = read_number(text, value);
  if (wrong.empty() && !(value > 0)) wrong = "must be above 0";
  return wrong;
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  options.mu = systems::earth_moon().mu;
  bool mu_given = false, system_given = false;
  common::OptionReader reader(argc, argv, ":h", long_options);
  int code;
  while ((code = reader.next()) != -1) {
    const std::string value = optarg != nullptr ? optarg : "";
    std::string wrong;
    double number = 0.0;
    switch (code) {
      case x0:
        wrong = read_number(value, number);
        options.x0 = number;
        break;
      case vy:
        wrong = read_number(value, number);
        options.vy = number;
        break;
      case crossing:
        wrong = read_count(value, 1, 1000, options.settings.crossing);
        break;
      case around:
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
        options.amplitude = number;
        break;
      case system: {
        const systems::System* found = systems::find(value);
        if (found == nullptr) {
          wrong = "no such system; the systems are";
          for (const systems::System& s : systems::table()) wrong += " " + std::string(s.name);
        } else {
          options.mu = found->mu;
          options.system = std::string(found->name);
          system_given = true;
        }
        break;
      }
      case mu:
        wrong = read_number(value, options.mu);
        if (wrong.empty() && !(options.mu > 0 && options.mu <= 0.5))
          wrong = "must lie above 0, up to 0.5";
        mu_given = true;
        break;
      case family:
        wrong = read_count(value, 0, 100000, options.family);
        break;
      case ds:
        wrong = read_number(value, options.ds);
        if (wrong.empty() && options.ds == 0) wrong = "must not be 0";
        break;
      case step:
        wrong = read_positive(value, options.settings.step);
        break;
      case tolerance:
        wrong = read_positive(value, options.settings.tolerance);
        break;
      case iterations:
        wrong = read_count(value, 1, 1000, options.settings.most_iterations);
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
        complain(name_of(optopt) + " needs a value");
        return std::nullopt;
      default:
        complain(common::unknown_option(argc, argv, long_options));
        return std::nullopt;
    }
    if (!wrong.empty()) {
      complain(name_of(code) + " '" + value + "': " + wrong);
      return std::nullopt;
    }
  }
  options.help = reader.help;
  options.version = reader.version;
  if (optind < argc) {
    complain(std::string("unexpected argument '") + argv[optind] + "'");
    return std::nullopt;
  }
  if (options.help || options.version) return options;
  if (mu_given && system_given) {
    complain("--mu and --system both give the mass fraction: give one");
    return std::nullopt;
  }
  if (mu_given) options.system.clear();
  if (options.around != Point::none) {
    if (options.x0 || options.vy) {
      complain("--around takes the start from the point: give --x0 and --vy, or --around");
      return std::nullopt;
    }
    if (!options.amplitude) options.amplitude = 0.01;
  } else {
    if (options.amplitude) {
      complain("--amplitude needs --around");
      return std::nullopt;
    }
    if (!options.x0 || !options.vy) {
      complain(std::string(options.x0 ? "--vy" : "--x0") +
               " is missing: give --x0 X0 --vy VY (or --around L1|L2|L3)");
      return std::nullopt;
    }
  }
  if (options.family > 0 && options.ds == 0) {
    complain("--family needs --ds S, the step along the family");
    return std::nullopt;
  }
  for (const auto* file : {&options.csv, &options.report, &options.picture}) {
    if (*file && (*file)->empty()) {
      complain("a file name is empty");
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace periodic
