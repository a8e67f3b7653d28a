// selvorin-orbit: Selvorin's run from another start, mass fraction, step or
// length, with the same arithmetic to the bit; the report, and the state as
// CSV.
#include "common/options.hpp"
#include "common/standard_streams.hpp"
#include "orbit/options.hpp"
#include "orbit/orbit.hpp"

namespace {

constexpr const char* program = "selvorin-orbit";

}  // namespace

int main(int argc, char** argv) {
  if (!common::standard_streams_open(program)) return orbit::status_cannot_write;
  const auto options = orbit::parse_options(argc, argv);
  if (!options) return common::refused_command_line(program, orbit::status_usage);
  if (options->help)
    return common::print_help(program, orbit::usage_text(), orbit::status_cannot_write);
  if (options->version) return common::print_version(program, orbit::status_cannot_write);
  if (options->list_systems)
    return common::print_help(program, systems::list_text(), orbit::status_cannot_write);
  return orbit::run(*options);
}
