// The SSE unit's traps for the invalid operation, division by zero and
// overflow, armed for a scope as the run arms them, and the masks put back
// after it; the x87's are left alone, so that a reference worked out on it
// may overflow. A double operation that raises one of these ends the test
// program with SIGFPE. Nothing where the target has no SSE unit.
#pragma once

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace testing_support {

class DoubleUnitTraps {
 public:
#if defined(__SSE2__)
  DoubleUnitTraps() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ &
               ~static_cast<unsigned>(_MM_MASK_INVALID | _MM_MASK_DIV_ZERO | _MM_MASK_OVERFLOW));
  }
  ~DoubleUnitTraps() { _mm_setcsr(saved_); }
#else
  DoubleUnitTraps() {}  // provided (not defaulted): a scope's guard, not an unused variable
#endif
  DoubleUnitTraps(const DoubleUnitTraps&) = delete;
  DoubleUnitTraps& operator=(const DoubleUnitTraps&) = delete;

 private:
#if defined(__SSE2__)
  unsigned saved_;
#endif
};

}  // namespace testing_support
