// A build without MPI: one process.
#include "sweep/processes.hpp"

namespace sweep {

ProcessesOfRun::ProcessesOfRun(int& argc, char**& argv) {
  (void)argc;
  (void)argv;
}
ProcessesOfRun::~ProcessesOfRun() = default;
Processes& ProcessesOfRun::get() { return single_process(); }

}  // namespace sweep
