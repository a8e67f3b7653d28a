// selvorin-accuracy: what the report's figures are worth. Runs the built-in
// start at the built-in step and at 1/2, 1/4 and 1/8 of it and prints the
// Jacobi-constant drift, the end point, the perigee and the closest return of
// each, side by side.
#include <cstdio>
#include <string>
#include <string_view>

#include "accuracy/table.hpp"
#include "selvorin_version.hpp"

namespace {

constexpr const char* usage_text =
    "Usage: selvorin-accuracy [OPTION]\n"
    "Shows what the figures of the Selvorin report are worth: runs the built-in\n"
    "start with the program's own stepper at the built-in step and at 1/2, 1/4\n"
    "and 1/8 of it and, where built with Boost.Odeint, an independent converged\n"
    "run, and prints the drift of the Jacobi constant, the end point, the perigee\n"
    "and the closest return of each as Markdown tables on standard output.\n"
    "\n"
    "  -h, --help  show this help and end\n"
    "  --version   show the version and end\n"
    "\n"
    "Exit status: 0 the tables are printed; 1 the command line is wrong or\n"
    "standard output cannot be written.\n";

constexpr int status_usage = 1;

struct Options {
  bool help = false;
  bool version = false;
};

// Reads the command line into options; false after a complaint about it.
bool parse_options(int argc, char** argv, Options& options) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      const char* what = arg.size() > 1 && arg[0] == '-' ? "unknown option" : "unexpected argument";
      std::fprintf(stderr, "selvorin-accuracy: %s '%s'\n", what, argv[k]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fputs("Try 'selvorin-accuracy --help'.\n", stderr);
    return status_usage;
  }
  if (options.help) {
    std::fputs(usage_text, stdout);
  } else if (options.version) {
    std::printf("selvorin-accuracy %s\n", selvorin::version);
  } else {
    selvorin::accuracy::print_accuracy(stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
