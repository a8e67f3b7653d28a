// The program's x87 step against the same arithmetic written plainly from
// the formulas of the equations of motion and the method (the benchmark's
// plain form): with the shortcuts through the SSE unit, the skipped trial
// times and the slots laid out in full, rk must still give its bits, step
// after step. The starts take the run where the shortcuts fall back to the
// x87 (as the built-in run does now and then), close to both bodies and far
// out.
#include <cstring>
#include <ios>

#include <gtest/gtest.h>

#include "plain_step.hpp"
#include "selvorin/run.hpp"

#if SELVORIN_HAVE_X87
namespace {

struct Start {
  const char* what;
  double t, x, y, vx, vy;  // time units, distance units, distance units per time unit
  int steps;
};

constexpr Start starts[] = {
    {"the built-in start", 0, 1.2, 0, 0, -1.04935751, selvorin::steps},
    {"a low orbit of the Moon", 0, 1.0, 0, 0, 0.4, 3000},
    {"a low orbit of the Earth", 0, 0.1, 0, 0, 3.3, 3000},
    {"retrograde, off the axis", 5.5, -0.4, 0.7, 0.9, 0.3, 3000},
    {"far out, slow", -2, 30.5, -17.25, 0.01, -0.02, 3000},
};

TEST(X87PlainStep, ProgramStepIsThePlainArithmetic) {
  selvorin::set_mass_fractions();
  for (const Start& start : starts) {
    matrix program{}, plain{};
    for (matrix* X : {&program, &plain}) {
      X->M[1] = start.t;
      X->M[2] = start.x;
      X->M[3] = start.y;
      X->M[4] = start.vx;
      X->M[5] = start.vy;
    }
    for (int i = 1; i <= start.steps; ++i) {
      rk<long double>(selvorin::state_slots, program, selvorin::step_size, 1);
      bench::plain_step(plain, selvorin::step_size);
      int slot = 1;
      while (slot <= 5 && std::memcmp(&program.M[slot], &plain.M[slot], sizeof(double)) == 0) {
        ++slot;
      }
      if (slot <= 5) {
        ADD_FAILURE() << start.what << ": step " << i << ", slot " << slot << ": " << std::hexfloat
                      << program.M[slot] << " against " << plain.M[slot];
        break;
      }
    }
  }
}

}  // namespace
#endif
