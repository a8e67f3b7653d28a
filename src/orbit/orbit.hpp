// The run of selvorin-orbit: the program's own stepper and searches, with
// the same arithmetic to the bit, from the numbers of the command line; the
// report (and the CSV) streamed as the run goes, nothing kept per step.
#pragma once

#include "orbit/options.hpp"

namespace orbit {

// The whole run; returns the exit status.
int run(const Options& options);

}  // namespace orbit
