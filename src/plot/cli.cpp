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

constexpr const char* usage_text =
    "Usage: selvorin-plot [REPORT] [-o OUT] [--format svg|png|pdf]\n"
    "                     [--frame rotating|inertial] [--no-regions] [--jacobi C]\n"
    "Draws the trajectory of a Selvorin report as an SVG, PNG or PDF picture.\n"
    "\n"
    "  REPORT             the report to read (default: selvorin.txt)\n"
    "  -o, --output OUT   the picture to write (default: selvorin.svg; -: standard\n"
    "                     output); a name ending in .png or .pdf asks for that format\n"
    "  --format FMT       svg, png or pdf, whatever the name's ending\n"
    "  --frame FRAME      rotating (the default): turning with the Moon; inertial:\n"
    "                     not turning, the path as it runs in space\n"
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

struct Options {
  std::string report = "selvorin.txt";
  std::string out = "selvorin.svg";
  render::Format format = render::Format::svg;  // by the name, or --format
  PictureFrame frame = PictureFrame::rotating;
  ZeroVelocityChoice zero_velocity;  // --no-regions, --jacobi
  bool help = false;
  bool version = false;
};

constexpr const char* program = "selvorin-plot";

void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-plot: %s\n", what.c_str());
}

// The format: --format's, else the name's ending. Without -o, the default
// name takes the format's ending.
Options with_format(Options options, bool have_out, std::optional<render::Format> format) {
  options.format = format.value_or(render::format_of_name(options.out));
  if (!have_out && options.format == render::Format::png) options.out = "selvorin.png";
  if (!have_out && options.format == render::Format::pdf) options.out = "selvorin.pdf";
  return options;
}

// The long options; those without a short form take values past a char's.
enum : int { option_format = 256, option_frame, option_no_regions, option_jacobi };
constexpr option long_options[] = {
    {"output", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, option_format},
    {"frame", required_argument, nullptr, option_frame},
    {"no-regions", no_argument, nullptr, option_no_regions},
    {"jacobi", required_argument, nullptr, option_jacobi},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};

// The options, or nothing after a complaint about the command line. As
// getopt_long reads them: -oFILE, -o FILE, --output FILE, --output=FILE,
// options after the report, and -- ending them.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  bool have_out = false;
  std::optional<render::Format> format;
  bool have_frame = false;
  common::OptionReader reader(argc, argv, ":o:h", long_options);
  for (int got; (got = reader.next()) != -1;) {
    switch (got) {
      case 'o':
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
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(c)) {
          complain("--jacobi '" + std::string(text) + "': not a finite number");
          return std::nullopt;
        }
        options.zero_velocity.jacobi = c;
        break;
      }
      case ':':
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
  options.help = reader.help;
  options.version = reader.version;
  if (argc - optind > 1) {
    complain("more than one report given: '" + std::string(argv[optind]) + "' and '" +
             argv[optind + 1] + "'");
    return std::nullopt;
  }
  if (optind < argc) options.report = argv[optind];
  if (options.zero_velocity.jacobi && !options.zero_velocity.regions) {
    complain("--jacobi draws a zero-velocity curve, --no-regions leaves it out: give one");
    return std::nullopt;
  }
  if (options.zero_velocity.jacobi && options.frame == PictureFrame::inertial) {
    complain("--jacobi is for the rotating frame: the inertial frame has no zero-velocity curve");
    return std::nullopt;
  }
  return with_format(options, have_out, format);
}

#if defined(_WIN32)
// Windows gives no inode numbers: one existing file by its full name.
bool same_file(const std::string& a, const std::string& b) {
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
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// True when the picture goes to standard output: "-", or a name of it.
bool to_standard_output(const std::string& out) {
  if (out == "-") return true;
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

int draw(const Options& options) {
  ParsedReport report;
  try {
    report = read_report(options.report);
  } catch (const ReportError& error) {
    complain(error.what());
    return error.status();
  }
  for (const std::string& warning : report.warnings) complain("warning: " + warning);
  if (options.out != "-" && same_file(options.report, options.out)) {
    complain("the picture " + options.out + " would replace the report; choose another name");
    return status_usage;
  }
  const render::Rendered picture = render::render(
      draw_picture(report, options.report, options.frame, options.zero_velocity), options.format);
  const bool on_console = to_standard_output(options.out);
  const std::string out_name = options.out == "-" ? "to standard output" : options.out;
  const std::string failure = !picture.error.empty() ? picture.error
                              : options.out == "-"
                                  ? common::write_to_descriptor(STDOUT_FILENO, picture.bytes)
                                  : common::write_whole(options.out, picture.bytes);
  // A reader that closed its pipe early (as `| head` does) wanted no more,
  // whatever the picture's size: a small one fits in the pipe before the
  // reader goes, a large one meets the closed pipe; the same either way.
  const bool reader_gone = failure == std::strerror(EPIPE);
  if (!failure.empty() && !reader_gone) {
    complain("cannot write the picture " + out_name + ": " + failure);
    return status_cannot_write;
  }
  // Beside a picture on standard output, the line goes to standard error.
  const std::size_t positions = report.trace.size();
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
