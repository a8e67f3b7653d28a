// selvorin-sweep: many starts of the x-axis on every core (and, built with
// MPI, on every process): a Poincare section or a map of their fates.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/standard_streams.hpp"
#include "selvorin_version.hpp"
#include "sweep/processes.hpp"
#include "sweep/sweep.hpp"
#include "systems/systems.hpp"

namespace {

int flushed() {
  if (std::fflush(stdout) == 0 || errno == EPIPE) return 0;
  std::fprintf(stderr, "selvorin-sweep: cannot write to standard output: %s\n",
               std::strerror(errno));
  return sweep::status_cannot_write;
}

}  // namespace

int main(int argc, char** argv) {
  sweep::ProcessesOfRun processes(argc, argv);
  if (!common::standard_streams_open("selvorin-sweep")) return sweep::status_cannot_write;
  const auto options = sweep::parse_options(argc, argv);
  const bool first = processes.get().rank() == 0;
  if (!options) {
    if (first) std::fputs("Try 'selvorin-sweep --help'.\n", stderr);
    return sweep::status_usage;
  }
  if (options->help || options->version || options->list) {
    if (!first) return 0;
    if (options->help) std::fputs(sweep::usage_text().c_str(), stdout);
    if (options->version) std::printf("selvorin-sweep %s\n", selvorin::version);
    if (options->list) {
      for (const systems::System& s : systems::table()) {
        std::printf("%s\n", std::string(s.name).c_str());
      }
    }
    return flushed();
  }
  return sweep::run(*options, processes.get());
}
