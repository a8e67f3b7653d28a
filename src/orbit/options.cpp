/*
 * Turns the command line into a checked Options, and prints the help. parse_options reads the
 * options one by one, stops at the first bad value, and only then checks them against each other,
 * since the method, the counts and the system may come in any order. Until then Given keeps which
 * options of either method were used and the texts to quote back. A DOP853 run is rewritten in
 * terms of steps and rows by adaptive_numbers, so that the last count checks serve both methods.
 * Each refusal prints one message and returns nothing.
 */
#include "orbit/options.hpp"

#include <getopt.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/number_text.hpp"
#include "common/options.hpp"
#include "numeric/ext.hpp"
#include "selvorin/fixed.hpp"
#include "selvorin/impact.hpp"

namespace orbit {

namespace {

// The shortest form of a double that reads back, for the help's defaults.
std::string shortest(double value) {
  // The longest shortest forms, such as -2.2250738585072014e-308, take 24 characters. The string
  // is built from the range up to ptr, so no terminator is needed.
  char text[32];
  return std::string(text, common::format_shortest(text, text + sizeof text, value).ptr);
}

}  // namespace

std::string usage_text() {
  // A default RunNumbers supplies the rk4 defaults shown. The dop853 defaults 10 and 0.01 are
  // plain text below, so a change to Given's texts or to every_time_value must be made there as
  // well.
  const selvorin::RunNumbers built_in;
  const std::string start = shortest(built_in.start_x) + "," + shortest(built_in.start_y) + "," +
                            shortest(built_in.start_vx) + "," + shortest(built_in.start_vy);
  const std::string after = std::to_string(built_in.return_after);
  return std::string(
             "Usage: selvorin-orbit [OPTION]...\n"
             "Runs Selvorin's stepper and searches, with the same arithmetic to the bit,\n"
             "from the start, mass fraction, step and length given, and writes the report\n"
             "(and the state as CSV). With no option it is the built-in run.\n"
             "\n") +
         systems::help_lines() + "  --start X,Y,VX,VY    the start at t = 0 (" + start +
         ")\n"
         "  --step H             the step in time units, not 0; below 0 the run goes\n"
         "                       backwards in time (" +
         shortest(built_in.step) +
         ")\n"
         "  --steps N            how many steps, 1 to 2147483647 (" +
         std::to_string(built_in.steps) +
         ")\n"
         "  --every K            a trace row every K steps, 1 to N (" +
         std::to_string(built_in.every) +
         ", or N if less)\n"
         "  --return-after M     the return search looks at the steps after M, 0 to N-1\n"
         "                       (N/10, " +
         after +
         " for the built-in run)\n"
         "  --on-impact WHAT     stop (the default): a start inside a body is a wrong\n"
         "                       command line, and a step that ends inside one ends\n"
         "                       the run there; continue: step on as if no body had\n"
         "                       a size\n"
         "  --method METHOD      rk4, the built-in stepper of fixed step, or dop853, the\n"
         "                       adaptive eighth-order method (without --step, --steps,\n"
         "                       --every)\n"
         "  --tol TOL            dop853: the tolerance, relative and absolute, 1e-15 to 1\n"
         "                       (1e-12)\n"
         "  --until T            dop853: the end in time units, above 0 to 1e300 (10)\n"
         "  --every-time D       dop853: a trace row every D time units, up to T (0.01);\n"
         "                       --return-after M counts these rows (N/10 of the N)\n"
         "  --csv-step-size      dop853: the CSV's last column h, the size of the step\n"
         "                       each row lies in\n"
         "  -o FILE              the report (default: standard output)\n"
         "  --csv FILE           also the state as CSV (-: standard output)\n"
         "  -h, --help           show this help and end\n"
         "  --version            show the version and end\n"
         "\n"
         "Numbers are read exactly, as a C or Python program reads them.\n"
         "\n"
         "Exit status: 0 the run is done and written; 1 the command line is wrong\n"
         "(no file is touched); 2 the report or the CSV cannot be written; 3 an\n"
         "arithmetic fault ended the run; 4 the run ended inside a body (an impact);\n"
         "5 dop853's step fell below what the time can resolve (a fall onto a body\n"
         "without a size): the report ends before its summary.\n"
         "\n"
         "Other runs than the built-in one give the Jacobi constant at the start and\n"
         "the end, and its largest drift; a drift above a thousandth of it (at least\n"
         "0.001) is warned of on standard error.\n";
}

namespace {

void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-orbit: %s\n", what.c_str());
}

// A file name of standard output itself ("-", /dev/stdout, /dev/fd/1):
// opening the name again would start a file the shell opened for appending
// afresh, and would hide that the report and the CSV share one stream.
std::string output_name(const std::string& name) {
  // Only these exact spellings become "-". Another path to the same stream is left to the
  // comparison in RunFiles::open.
  for (const char* same : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    if (name == same) return standard_output;
  }
  return name;
}

// Codes from 256 up lie above every character, so they cannot collide with 'o', ':' or '?' in the
// switch. A clash with one of the systems codes listed there would be a duplicate case and would
// not compile.
enum Long {
  start = 256,
  on_impact,
  step,
  steps,
  every,
  return_after,
  csv,
  method,
  tol,
  until,
  every_time,
  csv_step_size
};

// The null third field makes getopt_long return the code itself, and the all-zero entry ends the
// table.
constexpr option own_options[] = {
    {"start", required_argument, nullptr, start},
    {"step", required_argument, nullptr, step},
    {"steps", required_argument, nullptr, steps},
    {"every", required_argument, nullptr, every},
    {"return-after", required_argument, nullptr, return_after},
    {"csv", required_argument, nullptr, csv},
    {"on-impact", required_argument, nullptr, on_impact},
    {"method", required_argument, nullptr, method},
    {"tol", required_argument, nullptr, tol},
    {"until", required_argument, nullptr, until},
    {"every-time", required_argument, nullptr, every_time},
    {"csv-step-size", no_argument, nullptr, csv_step_size},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};

// The program's options and those of the system.
const std::vector<option> long_options = systems::with_system_options(own_options);

// The option's name as the user wrote it, for messages.
std::string name_of(int code) {
  // -o has no long name to look up, so it is answered here.
  return code == 'o' ? "-o" : common::long_option_name(long_options, code);
}

// The time of trace row k of a DOP853 run, k D rounded to double [time units].
double row_time(std::int64_t k, double every) {
  // Each time comes from k itself and not from adding D again and again, so rounding errors do not
  // pile up from row to row. The cast is exact, as k stays far below 2^53.
  return numeric::to_double(numeric::product(static_cast<double>(k), every));
}

// The options of one method given with the other, by their codes, and the
// texts of DOP853's end and row interval as given, for messages.
struct Given {
  // Both lists keep the order of the command line, and the messages name the first entry.
  std::vector<int> rk4_only;     // --step, --steps, --every
  std::vector<int> dop853_only;  // --tol, --until, --every-time, --csv-step-size
  // The texts start as the defaults, so that a message can quote an end or an interval the user
  // never gave.
  std::string until = "10";
  std::string every_time = "0.01";
};

// A DOP853 run's numbers from its end T and row interval D: the report's
// rows as its steps (N of them, the last at or before T), one row each, the
// return search after M rows (N/10 unless given). Empty when they fit, else
// what is wrong.
std::string adaptive_numbers(selvorin::RunNumbers& run, const Given& given, bool after_given) {
  // Tested after all options are read, so --method may stand before or after the others. With
  // --steps 5 --step 0.1 --method dop853 the message names --steps.
  if (!given.rk4_only.empty()) {
    return name_of(given.rk4_only.front()) +
           " belongs to --method rk4: with --method dop853 the run ends at --until T and "
           "its rows come every --every-time D time units";
  }
  // parse_options has put D into run.step before the call.
  const double every = run.step;
  const std::string rows_of = "--every-time " + given.every_time + ": ";
  // D equal to T passes and gives a single row, at the end.
  if (every > run.until) {
    return rows_of + "more than --until " + given.until + "; no trace row would be written";
  }
  // N = the largest k with k D <= T, from the quotient's floor
  double estimate = std::floor(run.until / every);
  // The negated test also catches a quotient that overflowed to infinity. Converting a double
  // beyond the integer's range would be undefined, so anything too large becomes 2147483648, one
  // past the limit, and is refused below: T = 1e300 with D = 0.01 has a quotient of about 1e302.
  if (!(estimate <= INT_MAX)) estimate = static_cast<double>(INT_MAX) + 1;
  // The quotient is rounded, so its floor can miss by a row; the two loops settle N with row_time.
  // For T = 10 and D = 0.01 the estimate is 1000, row 1000 falls at 10 and row 1001 after it, so N
  // stays 1000.
  auto rows = static_cast<std::int64_t>(estimate);
  while (rows <= INT_MAX && row_time(rows + 1, every) <= run.until) ++rows;
  while (rows > 0 && row_time(rows, every) > run.until) --rows;
  if (rows > INT_MAX) return rows_of + "more than 2147483647 rows up to --until " + given.until;
  if (rows < 1) return rows_of + "no row up to --until " + given.until;
  // From here on a step means a row, so the checks at the end of parse_options hold for this
  // method too. N = 1000 gives a return search after row 100.
  run.steps = rows;
  run.every = 1;
  if (!after_given) run.return_after = rows / 10;
  return "";
}

// A length of the system as the messages give it: "6.79794 miles", or
// "0.00003 distance units" in normalized units.
std::string length_text(double d, const systems::Choice& choice) {
  std::string text;
  // Real units multiply in extended precision and round to double once, before the five decimals
  // are formed.
  selvorin::append_fixed5(
      text, choice.normalized ? d : numeric::to_double(numeric::ext(d) * choice.system.distance),
      0);
  return text + " " + std::string(choice.system.length_unit);
}

// Whether the start lies outside both bodies; if not, the message.
bool start_outside(const Options& options) {
  const systems::Choice& choice = options.system;
  const selvorin::RunNumbers& run = options.run;
  // inside and distance_to are not passed a mass fraction, so it has to be set before either is
  // called. run() sets it again for the run itself.
  set_mass_fractions(run.mu);
  // These radii are in the distance units of the start; the ones read below for the message are in
  // the system's length unit.
  const selvorin::Inside body = selvorin::inside(
      run.start_x, run.start_y, {choice.primary_radius(), choice.secondary_radius()});
  if (body == selvorin::Inside::none) return true;
  const bool secondary = body == selvorin::Inside::secondary;
  const systems::System& s = choice.system;
  const double radius = secondary ? s.secondary_radius : s.primary_radius;  // [length unit]
  complain("--start: inside " + std::string(secondary ? s.secondary : s.primary) + ", " +
           length_text(selvorin::distance_to(body, run.start_x, run.start_y), choice) +
           " from its centre, within its radius of " + systems::grouped(radius) + " " +
           std::string(s.length_unit) + " (--on-impact continue runs it all the same)");
  return false;
}

}  // namespace

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  // An alias: what is read into `run` lands in the Options returned.
  selvorin::RunNumbers& run = options.run;
  // What was given, and with which text, to be checked together below.
  bool every_given = false, after_given = false;
  Given given;
  // Kept apart from run.step until the method is known, because --step writes there as well.
  double every_time_value = 0.01;  // the built-in trace interval [time units]
  systems::ChoiceOptions system;
  // The leading colon makes getopt return ':' for a missing value, apart from '?' for an unknown
  // option, and keeps it from printing messages of its own.
  common::OptionReader reader(argc, argv, ":ho:", long_options.data());
  int code;
  while ((code = reader.next()) != -1) {
    // optarg is null for an option without a value, such as --csv-step-size, and a string must not
    // be built from null.
    const std::string value = optarg != nullptr ? optarg : "";
    // Each case leaves this empty or sets the reason; the test after the switch adds the option's
    // name and value and ends the parse.
    std::string wrong;
    switch (code) {
      case 'o':
        options.report = output_name(value);
        break;
      case csv:
        options.csv = output_name(value);
        break;
      case systems::system_option:
      case systems::mu_option:
      case systems::radii_option:
      case systems::list_option:
        // Only collected here. How --system, --mu and --radii go together is settled by
        // system.choice after the loop.
        wrong = system.take(code, value);
        break;
      case step:
        // Noted without a look at the method, which may come later on the command line.
        given.rk4_only.push_back(code);
        wrong = common::read_number_option(value, run.step);
        // Only zero is refused: a negative step is a run backwards in time.
        if (wrong.empty() && run.step == 0) wrong = "the step must not be 0";
        break;
      case start: {
        std::vector<std::string_view> parts;
        std::string_view rest = value;
        // Each comma closes a part and the text after the last one is added below, so three commas
        // make four parts. Empty parts count: "1,2,3," has four, the last of them empty. The views
        // point into `value`, which outlives them.
        for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
          parts.push_back(rest.substr(0, comma));
          rest.remove_prefix(comma + 1);
        }
        parts.push_back(rest);
        if (parts.size() != 4) {
          wrong = "needs four numbers X,Y,VX,VY, found " + std::to_string(parts.size());
          break;
        }
        // Slots and names stand in the same order, and the loop stops at the first part that
        // cannot be read, so "1,x,0,0" is reported under Y and the last two parts are not read.
        double* slots[] = {&run.start_x, &run.start_y, &run.start_vx, &run.start_vy};
        const char* names[] = {"X", "Y", "VX", "VY"};
        for (std::size_t k = 0; k < 4 && wrong.empty(); ++k) {
          wrong = common::read_number_option(parts[k], *slots[k]);
          if (!wrong.empty())
            wrong = std::string(names[k]) + " '" + std::string(parts[k]) + "' is " + wrong;
        }
        break;
      }
      case steps:
        given.rk4_only.push_back(code);
        // The limit is INT_MAX because run() hands step numbers to the searches as int.
        wrong = common::read_count_option(value, 1, INT_MAX, run.steps);
        break;
      case on_impact:
        if (value == "stop" || value == "continue") {
          options.stop_on_impact = value == "stop";
        } else {
          wrong = "must be stop or continue";
        }
        break;
      case every:
        given.rk4_only.push_back(code);
        // Remembered because a default interval is shortened to fit the run, while a given one
        // that is too long is refused.
        every_given = true;
        wrong = common::read_count_option(value, 1, INT_MAX, run.every);
        break;
      case return_after:
        after_given = true;
        // Whether M leaves a step to look at is checked after the loop, when the number of steps
        // is known.
        wrong = common::read_count_option(value, 0, INT_MAX, run.return_after);
        break;
      case method:
        if (value == "rk4") {
          run.method = selvorin::Method::rk4;
        } else if (value == "dop853") {
          run.method = selvorin::Method::dop853;
        } else {
          wrong = "must be rk4 or dop853";
        }
        break;
      case tol:
        given.dop853_only.push_back(code);
        wrong = common::read_number_option(value, run.tolerance);
        // Written as a negated range, so that a NaN, which fails every comparison, would be
        // refused too.
        if (wrong.empty() && !(run.tolerance >= 1e-15 && run.tolerance <= 1))
          wrong = "must lie from 1e-15 to 1";
        break;
      case until:
        given.dop853_only.push_back(code);
        // The text as typed, for messages; the number goes to run.until.
        given.until = value;
        wrong = common::read_number_option(value, run.until);
        // At most 1e300, so that no step's end (t + 1.01 h) can pass the largest double.
        if (wrong.empty() && !(run.until > 0 && run.until <= 1e300))
          wrong = "the end must lie after the start, above 0, and at most 1e300";
        break;
      case every_time:
        given.dop853_only.push_back(code);
        given.every_time = value;
        wrong = common::read_number_option(value, every_time_value);
        if (wrong.empty() && !(every_time_value > 0)) wrong = "must be above 0";
        break;
      case csv_step_size:
        given.dop853_only.push_back(code);
        options.step_size_column = true;
        break;
      case ':':
        // optopt holds the code of the option whose value is missing.
        complain(name_of(optopt) + " needs a value");
        return std::nullopt;
      default: {
        // The word getopt has just passed; this string hides the outer `given` within the case. A
        // short option is shown from optopt, because in a cluster such as -xh the word is not used
        // up yet. A long one is shown as the whole word, even where optopt is set, as for a value
        // given to an option that takes none.
        const std::string given = argv[optind - 1];
        complain("unknown option '" +
                 (optopt != 0 && !given.starts_with("--")
                      ? "-" + std::string(1, static_cast<char>(optopt))
                      : given) +
                 "'");
        return std::nullopt;
      }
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
  options.list_systems = system.list();
  // Returns before the checks below, so options.system and run.mu are still unset here. The caller
  // must test these three flags before it uses the run's numbers, as main does.
  if (options.help || options.version || options.list_systems) return options;
  std::string wrong;
  const std::optional<systems::Choice> chosen = system.choice(wrong);
  if (!chosen) {
    complain(wrong);
    return std::nullopt;
  }
  options.system = *chosen;
  // Must come before start_outside, which takes the mass fraction from the run and the radii from
  // options.system.
  run.mu = chosen->system.mu;
  if (options.stop_on_impact && !start_outside(options)) return std::nullopt;
  if (run.method == selvorin::Method::dop853) {
    // For this method run.step carries the row interval D, as adaptive_numbers expects.
    run.step = every_time_value;
    if (const std::string wrong = adaptive_numbers(run, given, after_given); !wrong.empty()) {
      complain(wrong);
      return std::nullopt;
    }
  } else if (!given.dop853_only.empty()) {
    // The reverse case: the method is rk4, by default or as given, and an option of dop853 was
    // used.
    complain(name_of(given.dop853_only.front()) + " belongs to --method dop853");
    return std::nullopt;
  }
  // The method needs no test here, since --csv-step-size with rk4 has been refused above.
  if (options.step_size_column && !options.csv) {
    complain("--csv-step-size needs --csv FILE");
    return std::nullopt;
  }
  // The counts against each other, once all are known. The defaults give
  // way to a short run: a row every step at most; the return search looks at
  // the last nine tenths of any run.
  if (!every_given && run.every > run.steps) run.every = run.steps;
  // Integer division: --steps 5 gives M = 0, and the search looks at every step. For dop853 this
  // repeats the value adaptive_numbers has set.
  if (!after_given) run.return_after = run.steps / 10;
  // Only an --every from the user can fail here, as in --steps 100 --every 200: the default has
  // just been cut to fit, and dop853 has set 1.
  if (run.every > run.steps) {
    complain("--every " + std::to_string(run.every) + ": more than the " +
             std::to_string(run.steps) +
             " steps of the run (--steps); no trace row would be written");
    return std::nullopt;
  }
  // M = N - 1 still leaves the last step to look at, so with 100 steps 99 passes and 100 is
  // refused.
  if (run.return_after >= run.steps) {
    complain("--return-after " + std::to_string(run.return_after) +
             ": the return search would "
             "look at no step of the " +
             std::to_string(run.steps) + " (--steps)");
    return std::nullopt;
  }
  if (options.report.empty() || (options.csv && options.csv->empty())) {
    complain(std::string(options.report.empty() ? "-o" : "--csv") + " needs a file name");
    return std::nullopt;
  }
  // Works on the names as output_name left them, so /dev/stdout counts as "-". Two different names
  // for one file are found only in RunFiles::open.
  if (options.csv && options.report == standard_output && *options.csv == standard_output) {
    complain(
        "the report and the CSV cannot both go to standard output: give -o FILE or --csv FILE");
    return std::nullopt;
  }
  return options;
}

}  // namespace orbit
