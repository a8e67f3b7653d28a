/*
 * Runs the selvorin-plot command line, from the arguments to a written picture and an exit status.
 * parse_options turns the arguments into one Options value, or complains and gives nothing;
 * with_format settles the format and output name last, once the other choices are known to agree.
 * draw then reads the reports, refuses combinations that cannot share a picture or would overwrite
 * an input, and only after that renders and writes. Complaints and warnings go to standard error,
 * so they do not mix with a picture sent to standard output.
 */
#include "plot/cli.hpp"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/number_text.hpp"
#include "common/options.hpp"
#include "common/output_file.hpp"
#include "plot/picture.hpp"
#include "plot/report_reader.hpp"
#include "render/render.hpp"

namespace plot {

namespace {

// The default names and the options described here repeat the initial values in Options and the
// entries of long_options, so they have to be changed together.
constexpr const char* usage_text =
    "Usage: selvorin-plot [REPORT]... [-o OUT] [--format svg|png|pdf] [--label NAME]...\n"
    "                     [--frame rotating|inertial] [--no-regions] [--jacobi C]\n"
    "                     [--view X0,X1,Y0,Y1 | --around BODY]\n"
    "Draws the trajectory of a Selvorin report as an SVG, PNG or PDF picture.\n"
    "\n"
    "  REPORT             the report to read (default: selvorin.txt); several\n"
    "                     reports of one system are drawn together, each path in\n"
    "                     its own colour, the first's marks and labels\n"
    "  --label NAME       the legend's name of the next report's path (default:\n"
    "                     the file's name), once for each report at most\n"
    "  -o, --output OUT   the picture to write (default: selvorin.svg; -: standard\n"
    "                     output); a name ending in .png or .pdf asks for that format\n"
    "  --format FMT       svg, png or pdf, whatever the name's ending\n"
    "  --frame FRAME      rotating (the default): turning with the Moon; inertial:\n"
    "                     not turning, the path as it runs in space\n"
    "  --view X0,X1,Y0,Y1 draw that window of the rotating frame [distance units]\n"
    "  --around BODY      a window about a body of the report (its name, or primary\n"
    "                     or secondary) that holds the whole path near it\n"
    "  --no-regions       leave out the zero-velocity curve and its shaded region\n"
    "  --jacobi C         draw the zero-velocity curve of Jacobi constant C, not the\n"
    "                     start's (the rotating frame's)\n"
    "  -h, --help         show this help and end\n"
    "  --version          show the version and end\n"
    "Options may follow the report; -- ends them.\n"
    "\n"
    "The picture shows the path in the rotating Earth-Moon frame with the Earth\n"
    "and the Moon to scale, the start, the perigee and the closest return to the\n"
    "start, and the passes by the Earth enlarged, each labelled with its day;\n"
    "the five equilibrium points, and where it crosses the picture the curve\n"
    "2 Omega(x, y) = C of the start's Jacobi constant C with the region the craft\n"
    "cannot reach (2 Omega < C) shaded.\n"
    "In the inertial frame it shows the path about the centre of mass, the circles\n"
    "the Moon and the Earth run on, and the two where they are at the start and at\n"
    "the end, with their days.\n"
    "A report cut short is drawn as far as it goes, with a warning.\n"
    "\n"
    "Exit status: 0 the picture is written; 1 the command line is wrong;\n"
    "2 the report cannot be read; 3 the file is not a report or a line of it is\n"
    "malformed; 4 the picture cannot be written (an older one is left as it was);\n"
    "5 standard output cannot be written.\n";

// The initial values are what holds when an option is absent. parse_options fills the rest, and
// draw takes the result as const.
struct Options {
  std::string report = "selvorin.txt";
  std::vector<std::string> more;    // further reports, drawn over the first
  std::vector<std::string> labels;  // --label, in the reports' order
  std::string out = "selvorin.svg";
  // with_format overwrites this on each successful parse, so the initial value does not decide the
  // format.
  render::Format format = render::Format::svg;  // by the name, or --format
  PictureFrame frame = PictureFrame::rotating;
  View view;                         // --view or --around
  ZeroVelocityChoice zero_velocity;  // --no-regions, --jacobi
  bool help = false;
  bool version = false;
};

constexpr const char* program = "selvorin-plot";

void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-plot: %s\n", what.c_str());
}

// The format: --format's, else the name's ending. Without -o, the default
// name takes the format's ending. A name whose ending is no format the
// program knows is refused without --format: it would get an SVG under a
// name that says otherwise.
std::optional<Options> with_format(Options options, bool have_out,
                                   std::optional<render::Format> format) {
  // Standard output has no ending to judge, and --format overrides a strange one: -o fig.gif is
  // refused, while -o fig.gif --format png writes a PNG under that name.
  const std::string ending = render::unknown_ending(options.out);
  if (!format && options.out != "-" && !ending.empty()) {
    complain("-o " + options.out + ": the ending ." + ending +
             " is no picture format of this program (svg, png, pdf); give --format to write "
             "one under that name");
    return std::nullopt;
  }
  options.format = format.value_or(render::format_of_name(options.out));
  // Only the default name follows the format: --format png alone writes selvorin.png, but -o
  // map.svg --format png keeps map.svg. This must come after the line above, which may read the
  // format from the name.
  if (!have_out && options.format == render::Format::png) options.out = "selvorin.png";
  if (!have_out && options.format == render::Format::pdf) options.out = "selvorin.pdf";
  return options;
}

// --view's window: four finite numbers, each pair rising.
std::optional<Bounds> read_window(std::string_view text) {
  double v[4];
  // Each turn reads up to the next comma and drops that piece; the fourth takes all that remains.
  // With 0,1,2 the third turn finds no comma, so the window is refused.
  for (int k = 0; k < 4; ++k) {
    const std::size_t comma = k < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return std::nullopt;
    if (!common::read_number_option(text.substr(0, comma), v[k]).empty()) return std::nullopt;
    // On the last number comma + 1 is one past the end, and remove_prefix must not be given more
    // than the text holds.
    text.remove_prefix(std::min(text.size(), comma + 1));
  }
  // Written as a negation so that a NaN would be refused as well; equal ends are refused too,
  // since a window needs some width and height.
  if (!(v[0] < v[1] && v[2] < v[3])) return std::nullopt;
  return Bounds{v[0], v[1], v[2], v[3]};
}

// The long options; those without a short form take values past a char's.
enum : int {
  // getopt_long gives back these values as plain ints beside short options such as 'o' and the ':'
  // of a missing value, so starting at 256 keeps them from colliding.
  option_format = 256,
  option_frame,
  option_no_regions,
  option_jacobi,
  option_view,
  option_around,
  option_label
};
// --output shares 'o' with the short option and so lands in the same case. The all-zero entry at
// the end is how getopt_long finds the end of the table.
constexpr option long_options[] = {
    {"output", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, option_format},
    {"frame", required_argument, nullptr, option_frame},
    {"no-regions", no_argument, nullptr, option_no_regions},
    {"jacobi", required_argument, nullptr, option_jacobi},
    {"view", required_argument, nullptr, option_view},
    {"around", required_argument, nullptr, option_around},
    {"label", required_argument, nullptr, option_label},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};

// The options, or nothing after a complaint about the command line. As
// getopt_long reads them: -oFILE, -o FILE, --output FILE, --output=FILE,
// options after the report, and -- ending them.
std::optional<Options> parse_options(int argc, char** argv) {
  // Repeats are judged while reading, but conflicts between options only after the loop, since
  // options may come in any order.
  Options options;
  bool have_out = false;
  std::optional<render::Format> format;
  bool have_frame = false;
  // The leading colon makes getopt report a missing value as ':' instead of '?', which lets the
  // switch below word that complaint separately.
  common::OptionReader reader(argc, argv, ":o:h", long_options);
  for (int got; (got = reader.next()) != -1;) {
    switch (got) {
      case 'o':
        // The flag, not the name, tells a repeat: -o selvorin.svg sets the name to what it already
        // was.
        if (have_out) {
          complain("-o is given more than once");
          return std::nullopt;
        }
        options.out = optarg;
        if (options.out.empty()) {  // -o '', or --output=
          const bool spelled_long = std::string_view(argv[optind - 1]).starts_with("--");
          complain(std::string(spelled_long ? "--output" : "-o") +
                   " needs the name of the picture to write");
          return std::nullopt;
        }
        have_out = true;
        break;
      case option_format:
        if (format) {
          complain("--format is given more than once");
          return std::nullopt;
        }
        format = render::parse_format(optarg);
        if (!format) {
          complain("--format '" + std::string(optarg) + "': svg, png or pdf");
          return std::nullopt;
        }
        break;
      case option_frame:
        if (have_frame) {
          complain("--frame is given more than once");
          return std::nullopt;
        }
        // rotating needs no assignment because it is the initial value; have_frame still records
        // it, so a second --frame is refused.
        if (std::string_view(optarg) == "inertial") {
          options.frame = PictureFrame::inertial;
        } else if (std::string_view(optarg) != "rotating") {
          complain("--frame '" + std::string(optarg) + "': rotating or inertial");
          return std::nullopt;
        }
        have_frame = true;
        break;
      case option_no_regions:
        options.zero_velocity.regions = false;
        break;
      case option_jacobi: {
        if (options.zero_velocity.jacobi) {
          complain("--jacobi is given more than once");
          return std::nullopt;
        }
        double c = 0;
        const std::string_view text = optarg;
        const auto [end, error] = common::read_double(text.data(), text.data() + text.size(), c);
        // The three tests catch text that is no number, text left over after one (3.1x stops
        // before the x), and infinities or NaN. The constant is stored only once it has passed
        // them.
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(c)) {
          complain("--jacobi '" + std::string(text) + "': not a finite number");
          return std::nullopt;
        }
        options.zero_velocity.jacobi = c;
        break;
      }
      case option_label:
        // Labels are kept in the order given and matched to reports by position later, since a
        // label may stand before any report name.
        options.labels.emplace_back(optarg);
        break;
      case option_view:
      case option_around:
        // One test covers both options and their repeats. It can take a non-empty name as the sign
        // of an earlier --around because an empty one is refused just below.
        if (options.view.window || !options.view.around.empty()) {
          complain("give one of --view and --around, once");
          return std::nullopt;
        }
        if (got == option_around) {
          options.view.around = optarg;
          if (options.view.around.empty()) {
            complain("--around needs the name of a body");
            return std::nullopt;
          }
        } else if (!(options.view.window = read_window(optarg))) {
          complain("--view '" + std::string(optarg) +
                   "': four numbers X0,X1,Y0,Y1 with X0 < X1 and Y0 < Y1 [distance units]");
          return std::nullopt;
        }
        break;
      case ':':
        // This question comes first because the messages after it speak of a value that is
        // missing. After that optopt holds the table value of the option concerned, which picks
        // the wording.
        if (const std::optional<std::string> complaint =
                common::value_not_taken(optind > 0 ? argv[optind - 1] : nullptr, long_options)) {
          complain(*complaint);
        } else if (optopt == option_frame) {
          complain("--frame needs rotating or inertial");
        } else if (optopt == option_format) {
          complain("--format needs svg, png or pdf");
        } else if (optopt == option_jacobi) {
          complain("--jacobi needs a Jacobi constant");
        } else {
          complain(common::refused_option(got, argc, argv, long_options) +
                   " needs the name of the picture to write");
        }
        return std::nullopt;
      default:
        complain(common::unknown_option(argc, argv, long_options));
        return std::nullopt;
    }
  }
  // Help and version have no case in the switch; the reader keeps them as flags.
  options.help = reader.help;
  options.version = reader.version;
  if (options.frame == PictureFrame::inertial &&
      (options.view.window || !options.view.around.empty())) {
    complain("--view and --around draw the rotating frame, not the inertial one");
    return std::nullopt;
  }
  // When the loop ends, the words that are not options start at optind. The first replaces the
  // default report and the rest go to more, so with no names given there is still one report.
  if (optind < argc) options.report = argv[optind];
  if (options.zero_velocity.jacobi && !options.zero_velocity.regions) {
    complain("--jacobi draws a zero-velocity curve, --no-regions leaves it out: give one");
    return std::nullopt;
  }
  if (options.zero_velocity.jacobi && options.frame == PictureFrame::inertial) {
    complain("--jacobi is for the rotating frame: the inertial frame has no zero-velocity curve");
    return std::nullopt;
  }
  for (int k = optind + 1; k < argc; ++k) options.more.emplace_back(argv[k]);
  const std::size_t reports = 1 + options.more.size();
  // Fewer labels than reports is fine, since draw falls back to the file names; a surplus label
  // would have no path to name.
  if (options.labels.size() > reports) {
    complain(std::to_string(options.labels.size()) + " labels (--label) for " +
             std::to_string(reports) + (reports == 1 ? " report" : " reports"));
    return std::nullopt;
  }
  if (!options.more.empty() && options.frame == PictureFrame::inertial) {
    complain("several reports are drawn together in the rotating frame, not the inertial one");
    return std::nullopt;
  }
  return with_format(options, have_out, format);
}

#if defined(_WIN32)
// Windows gives no inode numbers: one existing file by its full name.
bool same_file(const std::string& a, const std::string& b) {
  // canonical fails on a path that does not exist, so a picture not yet written never counts as
  // the same file as a report.
  std::error_code error;
  const std::filesystem::path pa = std::filesystem::canonical(a, error);
  if (error) return false;
  const std::filesystem::path pb = std::filesystem::canonical(b, error);
  return !error && pa == pb;
}
bool to_standard_output(const std::string& out) { return out == "-"; }
#else
// True when both names lead to one existing file.
bool same_file(const std::string& a, const std::string& b) {
  // stat follows symbolic links, so a link to the report is recognised as the report, and so is a
  // hard link, which shares its inode. Device and inode are compared together because inode
  // numbers are unique only within one device. A picture that does not exist yet gives false.
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// True when the picture goes to standard output: "-", or a name of it.
bool to_standard_output(const std::string& out) {
  if (out == "-") return true;
  // Compares the open descriptor with the named file, so -o /dev/stdout is recognised, and so is
  // the name of the file that standard output is redirected to.
  struct stat so {};
  struct stat sf {};
  return ::fstat(STDOUT_FILENO, &so) == 0 && ::stat(out.c_str(), &sf) == 0 &&
         so.st_dev == sf.st_dev && so.st_ino == sf.st_ino;
}
#endif

// Flushes what was printed on standard output: 0, or the status of a console
// that cannot be written, after a complaint. A reader that closed its pipe
// early (as `| head` does) is no failure: it wanted no more.
int flushed_console() { return common::flushed_standard_output(program) ? 0 : status_console; }

// Returns the exit status. All reports are read and checked before rendering starts, so a refusal
// leaves any older picture untouched.
int draw(const Options& options) {
  ParsedReport report;
  try {
    report = read_report(options.report);
  } catch (const ReportError& error) {
    complain(error.what());
    return error.status();
  }
  for (const std::string& warning : report.warnings) complain("warning: " + warning);
  // Here - means standard output, not a file of that name, so there is nothing to compare.
  if (options.out != "-" && same_file(options.report, options.out)) {
    complain("the picture " + options.out + " would replace the report; choose another name");
    return status_usage;
  }
  // Asked of the first report alone, before the others are read, because the window is taken about
  // that report's bodies.
  if (!options.view.around.empty() && !view_region(report, options.view)) {
    const systems::System& s = report.system.system;
    complain("--around '" + options.view.around + "': the report's bodies are " +
             std::string(s.primary) + " and " + std::string(s.secondary) +
             " (or primary and secondary)");
    return status_usage;
  }
  // The further reports, each of the first's system and mass fraction.
  std::vector<ParsedReport> more;
  for (const std::string& name : options.more) {
    try {
      more.push_back(read_report(name));
    } catch (const ReportError& error) {
      complain(error.what());
      return error.status();
    }
    for (const std::string& warning : more.back().warnings) complain("warning: " + warning);
    // Good only for this turn of the loop: the next push_back may move the elements.
    const ParsedReport& other = more.back();
    const auto system_name = [](const ParsedReport& r) {
      // Normalized reports all get this one text, so two of them pass the name test and are told
      // apart by mu alone.
      return r.system.normalized ? std::string("a pair of its own")
                                 : std::string(r.system.system.name);
    };
    // mu is compared exactly, without tolerance: reports with the same system name but mass
    // fractions differing in the last digit are still refused.
    if (system_name(other) != system_name(report) || other.run.mu != report.run.mu) {
      // mu as the reports give it: the shortest text that reads back as it.
      const auto mu_text = [](double mu) {
        char text[32];
        return std::string(text, common::format_shortest(text, text + sizeof text, mu).ptr);
      };
      complain(options.report + " and " + name + " are runs of different systems (" +
               system_name(report) + ", mu " + mu_text(report.run.mu) + "; " + system_name(other) +
               ", mu " + mu_text(other.run.mu) + "): one picture draws one system");
      return status_usage;
    }
    // Repeats for each further report the guard the first one had, since the output name could
    // match any of them.
    if (options.out != "-" && same_file(name, options.out)) {
      complain("the picture " + options.out + " would replace the report " + name +
               "; choose another name");
      return status_usage;
    }
  }
  // Position 0 is the first report and k + 1 the overlay k. With three reports and one label, the
  // first path gets the label and the other two their file names.
  const auto label_of = [&](std::size_t k, const std::string& name) {
    return k < options.labels.size() ? options.labels[k] : name;
  };
  std::vector<Overlay> others;
  for (std::size_t k = 0; k < more.size(); ++k) {
    // The overlay is given the address of an element of more, so more must be complete by now and
    // must not grow until the picture is drawn.
    others.push_back({&more[k], label_of(k + 1, options.more[k])});
  }
  const render::Rendered picture =
      render::render(draw_picture(report, options.report, options.frame, options.zero_velocity,
                                  options.view, others, label_of(0, options.report)),
                     options.format);
  // Wider than the test for - below: /dev/stdout is written by its name through write_whole, yet
  // the closing line must still stay out of the picture's stream.
  const bool on_console = to_standard_output(options.out);
  const std::string out_name = options.out == "-" ? "to standard output" : options.out;
  // A rendering error is taken first, so nothing is written when there is no picture. An empty
  // text means success in all three cases.
  const std::string failure = !picture.error.empty() ? picture.error
                              : options.out == "-"
                                  ? common::write_to_descriptor(STDOUT_FILENO, picture.bytes)
                                  : common::write_whole(options.out, picture.bytes);
  // A reader that closed its pipe early (as `| head` does) wanted no more,
  // whatever the picture's size: a small one fits in the pipe before the
  // reader goes, a large one meets the closed pipe; the same either way.
  const bool reader_gone = failure == std::strerror(EPIPE);
  // A closed pipe passes on to the closing line and the flush, and so can still end with status 0.
  if (!failure.empty() && !reader_gone) {
    complain("cannot write the picture " + out_name + ": " + failure);
    return status_cannot_write;
  }
  // Beside a picture on standard output, the line goes to standard error.
  const std::size_t positions = report.trace.size();
  // The count and the name are those of the first report, even when others were drawn over it.
  std::fprintf(on_console ? stderr : stdout, "selvorin-plot: wrote %s from %s (%zu %s)\n",
               out_name.c_str(), options.report.c_str(), positions,
               positions == 1 ? "position" : "positions");
  return flushed_console();
}

}  // namespace

int plot_main(int argc, char** argv) {
#if defined(SIGPIPE)
  // A closed pipe is an error of the write (EPIPE), not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Help and version are answered before the renderer is asked for, so they work for any format.
  // SVG skips that question, and the other formats are turned away before a report is read.
  const std::optional<Options> options = parse_options(argc, argv);
  if (!options) return common::refused_command_line(program, status_usage);
  if (options->help) return common::print_help(program, usage_text, status_console);
  if (options->version) return common::print_version(program, status_console);
  if (options->format != render::Format::svg && !render::available()) {
    complain(render::unavailable_reason());
    return status_usage;
  }
  return draw(*options);
}

}  // namespace plot
