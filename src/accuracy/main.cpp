// selvorin-accuracy: what the report's figures are worth. Runs the built-in
// start at the built-in step and at 1/2, 1/4 and 1/8 of it and prints the
// Jacobi-constant drift, the end point, the perigee and the closest return of
// each, side by side; with --picture FILE also draws them.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "accuracy/accuracy_picture.hpp"
#include "accuracy/table.hpp"
#include "common/options.hpp"
#include "common/output_file.hpp"
#include "common/standard_streams.hpp"
#include "render/render.hpp"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* usage_text =
    "Usage: selvorin-accuracy [--picture FILE] [--format svg|png|pdf]\n"
    "Shows what the figures of the Selvorin report are worth: runs the built-in\n"
    "start with the program's own stepper at the built-in step and at 1/2, 1/4\n"
    "and 1/8 of it and, where built with Boost.Odeint, an independent converged\n"
    "run, and prints the drift of the Jacobi constant, the end point, the perigee\n"
    "and the closest return of each as Markdown tables on standard output.\n"
    "\n"
    "  --picture FILE  also draw the drift, the order and the passes by the Earth\n"
    "                  as a picture: SVG, or PNG or PDF for a name ending in .png\n"
    "                  or .pdf (a file: - is refused, the tables go to standard\n"
    "                  output; ./- names a file -); --svg FILE is the same\n"
    "  --format FMT    svg, png or pdf, whatever the name's ending\n"
    "  -h, --help      show this help and end\n"
    "  --version       show the version and end\n"
    "Options may come in any order; --picture=FILE is the same; -- ends them.\n"
    "\n"
    "Exit status: 0 the tables (and the picture) are written; 1 the command line\n"
    "is wrong or standard output cannot be written; 2 the picture cannot be\n"
    "written (the tables are printed; an older picture is left as it was).\n";

constexpr int status_usage = 1;
constexpr int status_picture_failed = 2;

constexpr const char* program = "selvorin-accuracy";

struct Options {
  bool help = false;
  bool version = false;
  std::string picture;                   // the file for --picture, if asked for
  std::optional<render::Format> format;  // --format's, else by the name
};

void complain(const std::string& what) {
  std::fprintf(stderr, "selvorin-accuracy: %s\n", what.c_str());
}

// The long options; --svg is the picture's older name.
enum : int { option_picture = 256, option_format };
constexpr option long_options[] = {
    {"picture", required_argument, nullptr, option_picture},
    {"svg", required_argument, nullptr, option_picture},
    {"format", required_argument, nullptr, option_format},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};

// Reads the command line into options; false after a complaint about it.
// As getopt_long reads it: --picture FILE or --picture=FILE, in any order,
// -- ending the options (the program takes no other argument).
bool parse_options(int argc, char** argv, Options& options) {
  common::OptionReader reader(argc, argv, ":h", long_options);
  for (int got; (got = reader.next()) != -1;) {
    const std::string name =
        reader.index() >= 0 ? std::string("--") + long_options[reader.index()].name : "";
    switch (got) {
      case option_picture:
        if (!options.picture.empty()) {
          complain("--picture is given more than once");
          return false;
        }
        options.picture = optarg;
        if (options.picture.empty()) {
          complain(name + " needs the name of the picture to write");
          return false;
        }
        // Standard output carries the tables: "-" would mix the two (and to
        // selvorin-plot, "-" is standard output, not a file of that name).
        if (options.picture == "-") {
          complain(name +
                   " -: standard output carries the tables; give the picture a file "
                   "name (./- for a file named -)");
          return false;
        }
        break;
      case option_format:
        if (options.format) {
          complain("--format is given more than once");
          return false;
        }
        options.format = render::parse_format(optarg);
        if (!options.format) {
          complain("--format '" + std::string(optarg) + "': svg, png or pdf");
          return false;
        }
        break;
      case ':':
        if (const std::optional<std::string> complaint =
                common::value_not_taken(optind > 0 ? argv[optind - 1] : nullptr, long_options)) {
          complain(*complaint);
        } else if (optopt == option_format) {
          complain("--format needs svg, png or pdf");
        } else {
          complain(common::refused_option(got, argc, argv, long_options) +
                   " needs the name of the picture to write");
        }
        return false;
      default:
        complain(common::unknown_option(argc, argv, long_options));
        return false;
    }
  }
  options.help = reader.help;
  options.version = reader.version;
  if (optind < argc) {
    complain("unexpected argument '" + std::string(argv[optind]) + "'");
    return false;
  }
  if (options.format && options.picture.empty() && !options.help && !options.version) {
    complain("--format is for the picture: give --picture FILE");
    return false;
  }
  return true;
}

#if defined(_WIN32)
bool is_standard_output(const std::string&) { return false; }
#else
// True when `path` names the file standard output writes (through links,
// /dev/stdout among them): the picture would replace the tables. A terminal
// or /dev/null, where nothing is kept, is not counted.
bool is_standard_output(const std::string& path) {
  struct stat out {};
  struct stat named {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && !S_ISCHR(out.st_mode) &&
         ::stat(path.c_str(), &named) == 0 && out.st_dev == named.st_dev &&
         out.st_ino == named.st_ino;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (!common::standard_streams_open(program)) return status_usage;
#if defined(SIGPIPE)
  // A closed pipe is an error of the write (EPIPE), not the end of the
  // program: the picture is still written.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Options options;
  if (!parse_options(argc, argv, options)) {
    return common::refused_command_line(program, status_usage);
  }
  if (options.help) return common::print_help(program, usage_text, status_usage);
  if (options.version) return common::print_version(program, status_usage);
  const render::Format format = options.format.value_or(render::format_of_name(options.picture));
  if (!options.picture.empty() && format != render::Format::svg && !render::available()) {
    complain(render::unavailable_reason());
    return status_usage;
  }
  const selvorin::accuracy::Runs runs = selvorin::accuracy::make_runs();
  selvorin::accuracy::print_accuracy(stdout, runs);
  if (!common::flushed_standard_output(program)) return status_usage;
  if (options.picture.empty()) return 0;
  // The tables are kept: a picture over them would leave only itself.
  if (is_standard_output(options.picture)) {
    std::fprintf(stderr,
                 "selvorin-accuracy: cannot write the picture %s: it is standard output, which "
                 "carries the tables; give the picture another file\n",
                 options.picture.c_str());
    return status_picture_failed;
  }
  const render::Rendered picture =
      render::render(selvorin::accuracy::draw_accuracy_picture(runs), format);
  const std::string error =
      picture.error.empty() ? common::write_whole(options.picture, picture.bytes) : picture.error;
  if (error.empty()) return 0;
  std::fprintf(stderr, "selvorin-accuracy: cannot write the picture %s: %s\n",
               options.picture.c_str(), error.c_str());
  return status_picture_failed;
}
