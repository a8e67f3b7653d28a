// The x87's control word as the run sets it (the whole 64-bit significand,
// rounding to nearest), for a scope, and put back after it: a program that
// does not arm the run's traps (a picture's writer, whose renderer must not
// meet them) works out the run's values inside one. The operations under
// it must not fault: the x87's invalid operation, division by zero and
// overflow are unmasked meanwhile. Nothing on other machines, where the
// extended type is soft_ext and has no control word.
#pragma once

#include <cstdint>

#include "numeric/fault_platform.hpp"

namespace numeric {

class RunPrecision {
 public:
#if defined(__x86_64__) || defined(__i386__)
  RunPrecision() {
    asm volatile("fnstcw %0" : "=m"(saved_));
    platform::set_x87_control_word();
  }
  ~RunPrecision() { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }
#else
  RunPrecision() {}
#endif
  RunPrecision(const RunPrecision&) = delete;
  RunPrecision& operator=(const RunPrecision&) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  std::uint16_t saved_ = 0;
#endif
};

}  // namespace numeric
