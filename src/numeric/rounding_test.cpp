// The check of the rounding mode sees every directed mode, in the C
// library's mode and, on x86, in each unit's own control alone.
#include "numeric/rounding.hpp"

#include <cfenv>
#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Quotients that every directed mode rounds otherwise than to nearest (1/3
// up, -1/3 down, 1/10 toward zero): where none moves, the machine ignores the
// mode (WebAssembly rounds to nearest only) and there is nothing to see.
bool mode_takes_effect(const volatile double (&nearest)[3]) {
  volatile double one = 1, three = 3, ten = 10;
  return one / three != nearest[0] || -one / three != nearest[1] || one / ten != nearest[2];
}

TEST(Rounding, EveryDirectedModeIsSeen) {
  ASSERT_EQ(std::fesetround(FE_TONEAREST), 0);
  EXPECT_TRUE(numeric::rounds_to_nearest());
  volatile double one = 1, three = 3, ten = 10;
  const volatile double nearest[3] = {one / three, -one / three, one / ten};
  struct Case {
    const char* what;
    int mode;
  };
  const Case cases[] = {
#if defined(FE_DOWNWARD)
    {"down", FE_DOWNWARD},
#endif
#if defined(FE_UPWARD)
    {"up", FE_UPWARD},
#endif
#if defined(FE_TOWARDZERO)
    {"toward zero", FE_TOWARDZERO},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::fesetround(c.mode) != 0) continue;  // a machine without the mode
    if (!mode_takes_effect(nearest)) {
      std::fesetround(FE_TONEAREST);
      continue;
    }
    EXPECT_FALSE(numeric::rounds_to_nearest());
    std::fesetround(FE_TONEAREST);
    EXPECT_TRUE(numeric::rounds_to_nearest());
  }
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE__) && \
    (defined(__GNUC__) || defined(__clang__))
// The SSE unit's own mode changed alone, as a caller's _mm_setcsr would:
// glibc's fegetround would not see it.
TEST(Rounding, TheSseUnitsModeAloneIsSeen) {
  std::uint32_t before = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(before));
  const std::uint32_t down = (before & ~0x6000u) | 0x2000u;
  __asm__ volatile("ldmxcsr %0" : : "m"(down));
  const bool seen = !numeric::rounds_to_nearest();
  __asm__ volatile("ldmxcsr %0" : : "m"(before));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(numeric::rounds_to_nearest());
}
#endif

}  // namespace
