// selvorin-periodic: symmetric periodic orbits, corrected, judged and
// continued into families, in the run's arithmetic.
#include <cstdio>

#include "common/options.hpp"
#include "common/standard_streams.hpp"
#include "periodic/options.hpp"
#include "periodic/run.hpp"
#include "systems/choice.hpp"

namespace {

constexpr const char* program = "selvorin-periodic";

}  // namespace

int main(int argc, char** argv) {
  // Comes before the parser because parse_options writes its complaints to standard error, and the
  // help and the list go to standard output.
  if (!common::standard_streams_open(program)) return periodic::status_cannot_write;
  const auto options = periodic::parse_options(argc, argv);
  if (!options) return common::refused_command_line(program, periodic::status_usage);
  if (options->help)
    return common::print_help(program, periodic::usage_text(), periodic::status_cannot_write);
  if (options->version) return common::print_version(program, periodic::status_cannot_write);
  // The help, version and list requests come back from parse_options before the start is checked,
  // so x0 and vy may be unset here; only run may count on them.
  if (options->list) {
    std::fputs(systems::list_text().c_str(), stdout);
    return common::flushed_standard_output(program) ? 0 : periodic::status_cannot_write;
  }
  return periodic::run(*options);
}
