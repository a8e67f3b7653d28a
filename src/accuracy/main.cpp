// selvorin-accuracy: what the report's figures are worth. Runs the built-in
// start at the built-in step and at 1/2, 1/4 and 1/8 of it and prints the
// Jacobi-constant drift, the end point, the perigee and the closest return of
// each, side by side.
#include <cstdio>

#include "accuracy/table.hpp"
#include "common/standard_streams.hpp"

int main() {
  if (!common::standard_streams_open("selvorin-accuracy")) return 1;
  selvorin::accuracy::print_accuracy(stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
