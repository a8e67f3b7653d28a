// The modular arithmetic of the generated near-halfway cases, in the
// compiler's own 128-bit integers (not soft_ext's, which may be the portable
// pair): only where the compiler has them.
#pragma once

#include <cstdint>

namespace numeric::cases {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// The inverse of an odd number modulo 2^128 (Newton: each step doubles the
// correct low bits).
constexpr u128 inverse_odd(u128 a) {
  u128 x = a;  // right to 3 bits: a * a = 1 mod 8
  for (int k = 0; k < 6; ++k) x *= 2 - a * x;
  return x;
}

// A square root of c = 1 mod 8 modulo 2^bits, lifted one bit at a time:
// when x^2 = c mod 2^j but not mod 2^(j+1), (x + 2^(j-1))^2 is.
constexpr u128 sqrt_mod_pow2(u128 c, int bits) {
  u128 x = 1;
  for (int j = 3; j < bits; ++j) {
    const u128 mask = (static_cast<u128>(1) << (j + 1)) - 1;
    if (((x * x - c) & mask) != 0) x += static_cast<u128>(1) << (j - 1);
  }
  return x;
}

}  // namespace numeric::cases
