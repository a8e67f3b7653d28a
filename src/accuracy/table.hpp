// The accuracy program's output: the built-in start at the built-in step and
// at 1/2, 1/4 and 1/8 of it, side by side, as Markdown tables.
#pragma once

#include <cstdio>

#include "accuracy/runs.hpp"

namespace selvorin::accuracy {

// Prints the tables of the four trials (and of the converged runs where
// Odeint is built in) to out.
void print_accuracy(std::FILE* out, const Runs& runs);

}  // namespace selvorin::accuracy
