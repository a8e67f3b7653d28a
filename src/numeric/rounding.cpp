/*
 * Asks the C library first, then stores each x86 unit's control register to memory and tests its
 * rounding bits; it changes no mode, and answers for the calling thread only.
 */
#include "numeric/rounding.hpp"

#include <cfenv>
#include <cstdint>

namespace numeric {

bool rounds_to_nearest() {
  if (std::fegetround() != FE_TONEAREST) return false;
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  std::uint16_t x87 = 0;
  __asm__ volatile("fnstcw %0" : "=m"(x87));
  constexpr std::uint16_t x87_rounding = 0x0c00;  // bits 10-11; 0: to nearest
  if ((x87 & x87_rounding) != 0) return false;
#if defined(__SSE__)
  std::uint32_t sse = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(sse));
  constexpr std::uint32_t sse_rounding = 0x6000;  // bits 13-14; 0: to nearest
  // 0x1F80 & 0x6000 is 0 and passes; 0x3F80 leaves 0x2000, rounding down, and fails.
  if ((sse & sse_rounding) != 0) return false;
#endif
#endif
  return true;
}

}  // namespace numeric
