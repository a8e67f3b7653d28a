// The whole of selvorin-periodic after its command line: the orbit, its
// stability, the family, and the files asked for.
#pragma once

#include "periodic/options.hpp"

namespace periodic {

// Returns the exit status.
int run(const Options& options);

}  // namespace periodic
