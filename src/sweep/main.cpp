// selvorin-sweep: many starts of the x-axis on every core (and, built with
// MPI, on every process): a Poincare section or a map of their fates.
#include <cstdio>

#include "common/options.hpp"
#include "common/standard_streams.hpp"
#include "sweep/processes.hpp"
#include "sweep/sweep.hpp"
#include "systems/choice.hpp"

int main(int argc, char** argv) {
  constexpr const char* program = "selvorin-sweep";
  sweep::ProcessesOfRun processes(argc, argv);
  if (!common::standard_streams_open(program)) return sweep::status_cannot_write;
  const bool first = processes.get().rank() == 0;
  const auto options = sweep::parse_options(argc, argv);
  if (!options)
    return first ? common::refused_command_line(program, sweep::status_usage) : sweep::status_usage;
  if (options->help || options->version || options->list) {
    if (!first) return 0;
    if (options->help)
      return common::print_help(program, sweep::usage_text(), sweep::status_cannot_write);
    if (options->version) return common::print_version(program, sweep::status_cannot_write);
    std::fputs(systems::list_text().c_str(), stdout);
    return common::flushed_standard_output(program) ? 0 : sweep::status_cannot_write;
  }
  return sweep::run(*options, processes.get());
}
