// The accuracy program's output: the built-in start at the built-in step and
// at 1/2, 1/4 and 1/8 of it, side by side, as Markdown tables.
#pragma once

#include <cstdio>

namespace selvorin::accuracy {

// Runs the four trials (and the converged reference where Odeint is built
// in) and prints the tables to out.
void print_accuracy(std::FILE* out);

}  // namespace selvorin::accuracy
