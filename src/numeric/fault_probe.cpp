// Makes one arithmetic fault, for the test of the fault path as a process
// meets it (fault_program_test.sh): fault_probe invalid|divide|overflow.
// Anything else makes none and exits 0.
#include <cfloat>
#include <cstdio>
#include <string_view>

#include "numeric/ext.hpp"
#include "numeric/fault.hpp"

int main(int argc, char** argv) {
  numeric::arm_fault_traps();
  const std::string_view kind = argc > 1 ? argv[1] : "";
  volatile double zero = 0.0, one = 1.0, big = DBL_MAX;
  // Left in the buffer of a redirected console: the fault path must not
  // write it out.
  std::fputs("buffered\n", stdout);
  double result = 0.0;
  if (kind == "invalid") result = numeric::to_double(numeric::ext(zero) / zero);
  if (kind == "divide") result = numeric::to_double(numeric::ext(one) / zero);
  if (kind == "overflow") result = numeric::to_double(numeric::ext(big) * 2);
  std::printf("no fault: %g\n", result);
  return 0;
}
