// The processes of this run: MPI's ranks where the program is built with
// MPI (started and ended with the program), a single process otherwise.
#pragma once

#include "sweep/parallel.hpp"

namespace sweep {

class ProcessesOfRun {
 public:
  ProcessesOfRun(int& argc, char**& argv);
  ~ProcessesOfRun();
  ProcessesOfRun(const ProcessesOfRun&) = delete;
  ProcessesOfRun& operator=(const ProcessesOfRun&) = delete;
  Processes& get();
};

}  // namespace sweep
