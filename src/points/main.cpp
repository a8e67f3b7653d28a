// selvorin-points: the five equilibrium points of the rotating frame for a
// pair of bodies, as a table or CSV, and with --picture the zero-velocity
// curves at their Jacobi constants.
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <string>

#include "common/options.hpp"
#include "common/output_file.hpp"
#include "common/standard_streams.hpp"
#include "equilibria/equilibria.hpp"
#include "numeric/fault.hpp"
#include "points/options.hpp"
#include "points/picture.hpp"
#include "points/table.hpp"
#include "render/render.hpp"
#include "systems/choice.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr const char* program = "selvorin-points";

}  // namespace

int main(int argc, char** argv) {
  if (!common::standard_streams_open(program)) return points::status_usage;
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const auto options = points::parse_options(argc, argv);
  if (!options) return common::refused_command_line(program, points::status_usage);
  if (options->help) return common::print_help(program, points::usage_text(), points::status_usage);
  if (options->version) return common::print_version(program, points::status_usage);
  if (options->list_systems)
    return common::print_help(program, systems::list_text(), points::status_usage);
  const render::Format format = options->format.value_or(render::format_of_name(options->picture));
  if (!options->picture.empty() && format != render::Format::svg && !render::available()) {
    std::fprintf(stderr, "selvorin-points: %s\n", render::unavailable_reason().c_str());
    return points::status_usage;
  }
  numeric::arm_fault_traps();
#if defined(_WIN32)
  // LF line ends on every machine, the table's and the CSV's alike.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const auto all = equilibria::points(options->bodies.mu);
  const std::string text = options->csv ? points::csv_text(options->bodies, all)
                                        : points::table_text(options->bodies, all);
  std::fputs(text.c_str(), stdout);
  if (!common::flushed_standard_output(program)) return points::status_usage;
  if (options->picture.empty()) return 0;
  const std::string svg = points::draw_points_picture(options->bodies, all);
  // The renderer's own arithmetic (librsvg, cairo) under the default
  // environment: it may raise what the run's traps would end the program for.
  std::fesetenv(FE_DFL_ENV);
  const render::Rendered picture = render::render(svg, format);
  const std::string error =
      picture.error.empty() ? common::write_whole(options->picture, picture.bytes) : picture.error;
  if (error.empty()) return 0;
  std::fprintf(stderr, "selvorin-points: cannot write the picture %s: %s\n",
               options->picture.c_str(), error.c_str());
  return points::status_picture_failed;
}
