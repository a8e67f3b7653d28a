// Unsigned 128-bit integers for soft_ext's significand arithmetic: the
// compiler's unsigned __int128 where it has one (u128_native), a pair of
// 64-bit words everywhere else (u128_portable: 32-bit targets, MSVC). Both
// forms offer the same operations as free functions, so that one can be
// tested against the other; numeric::wide names the one the build uses
// (the portable one also where SELVORIN_PORTABLE_U128 is defined, to try
// it on a machine that has both).
//
// Values are taken modulo 2^128. The signed operations read the same bits
// as a two's complement number.
#pragma once

#include <bit>
#include <cstdint>

namespace numeric {

// (hi 2^64 + lo) / d for hi < d, so that the quotient fits in 64 bits.
struct quotient {
  std::uint64_t q, r;
};

namespace u128_portable {

struct u128 {
  std::uint64_t hi = 0, lo = 0;
  friend constexpr bool operator==(u128, u128) = default;
};

constexpr u128 make(std::uint64_t hi, std::uint64_t lo) { return {hi, lo}; }
constexpr u128 widen(std::uint64_t value) { return {0, value}; }
constexpr std::uint64_t high(u128 x) { return x.hi; }
constexpr std::uint64_t low(u128 x) { return x.lo; }

// a b in full, from the four products of the 32-bit halves:
// a1 b1 2^64 + (a0 b1 + a1 b0) 2^32 + a0 b0.
constexpr u128 product(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t half = 0xFFFFFFFF;
  const std::uint64_t a0 = a & half, a1 = a >> 32, b0 = b & half, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The column of 2^32: below 3 2^32, so it cannot overflow.
  const std::uint64_t middle = (p00 >> 32) + (p01 & half) + (p10 & half);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & half)};
}

constexpr u128 add(u128 a, u128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo), lo};  // the carry out of the low word
}
constexpr u128 sub(u128 a, u128 b) { return {a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo}; }
constexpr u128 negate(u128 a) { return sub({}, a); }
// |a| of a two's complement number (2^127 stays 2^127), without a branch:
// the bits flipped and one added where a is negative.
constexpr u128 magnitude(u128 a) {
  const std::uint64_t flip = 0 - (a.hi >> 63);
  return add({a.hi ^ flip, a.lo ^ flip}, {0, flip & 1});
}

constexpr bool less(u128 a, u128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }
constexpr bool is_negative(u128 a) { return (a.hi >> 63) != 0; }
// As two's complement numbers: with the sign bits flipped, the unsigned order.
constexpr bool signed_less(u128 a, u128 b) {
  constexpr std::uint64_t sign = std::uint64_t{1} << 63;
  return less({a.hi ^ sign, a.lo}, {b.hi ^ sign, b.lo});
}

// The shifts take a count below 128.
constexpr u128 shift_left(u128 x, unsigned count) {
  if (count == 0) return x;
  if (count >= 64) return {x.lo << (count - 64), 0};
  return {(x.hi << count) | (x.lo >> (64 - count)), x.lo << count};
}
constexpr u128 shift_right(u128 x, unsigned count) {
  if (count == 0) return x;
  if (count >= 64) return {0, x.hi >> (count - 64)};
  return {x.hi >> count, (x.lo >> count) | (x.hi << (64 - count))};
}
// The sign bit copied into the bits shifted in.
constexpr u128 shift_right_arithmetic(u128 x, unsigned count) {
  const auto hi = static_cast<std::int64_t>(x.hi);
  if (count == 0) return x;
  if (count >= 64) {
    return {static_cast<std::uint64_t>(hi >> 63), static_cast<std::uint64_t>(hi >> (count - 64))};
  }
  return {static_cast<std::uint64_t>(hi >> count), (x.lo >> count) | (x.hi << (64 - count))};
}
// x >> count for any count, every bit shifted out ORed into bit 0 (the
// sticky bit).
constexpr u128 shift_right_jam(u128 x, std::uint32_t count) {
  if (count == 0) return x;
  if (count >= 128) return widen(x != u128{});
  const u128 z = shift_right(x, count);
  return {z.hi, z.lo | static_cast<std::uint64_t>(shift_left(x, 128 - count) != u128{})};
}

constexpr int countl_zero(u128 x) {
  return x.hi != 0 ? std::countl_zero(x.hi) : 64 + std::countl_zero(x.lo);
}

// Long division in 32-bit digits (Knuth's algorithm D, two quotient
// digits): d normalized to a top bit of one, each digit estimated from the
// top digit of d and corrected at most twice.
constexpr quotient divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32, half = base - 1;
  const int s = std::countl_zero(d);
  d <<= s;
  const std::uint64_t d1 = d >> 32, d0 = d & half;
  const std::uint64_t n32 = s == 0 ? hi : (hi << s) | (lo >> (64 - s));  // below d, as hi is
  const std::uint64_t n1 = (lo << s) >> 32, n0 = (lo << s) & half;
  // digit (numerator, next digit): the quotient digit of numerator 2^32 +
  // next by d, numerator below d.
  const auto digit = [d1, d0](std::uint64_t numerator, std::uint64_t next) {
    std::uint64_t q = numerator / d1, rest = numerator - q * d1;
    while (q >= base || q * d0 > (rest << 32) + next) {
      --q;
      rest += d1;
      if (rest >= base) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(n32, n1);
  const std::uint64_t n21 = (n32 << 32) + n1 - q1 * d;  // the remainder, below d: exact modulo 2^64
  const std::uint64_t q0 = digit(n21, n0);
  const std::uint64_t r = ((n21 << 32) + n0 - q0 * d) >> s;
  return {(q1 << 32) | q0, r};
}

}  // namespace u128_portable

#if defined(__SIZEOF_INT128__)
namespace u128_native {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

constexpr u128 make(std::uint64_t hi, std::uint64_t lo) {
  return (static_cast<u128>(hi) << 64) | lo;
}
constexpr u128 widen(std::uint64_t value) { return value; }
constexpr std::uint64_t high(u128 x) { return static_cast<std::uint64_t>(x >> 64); }
constexpr std::uint64_t low(u128 x) { return static_cast<std::uint64_t>(x); }
constexpr u128 product(std::uint64_t a, std::uint64_t b) { return static_cast<u128>(a) * b; }
constexpr u128 add(u128 a, u128 b) { return a + b; }
constexpr u128 sub(u128 a, u128 b) { return a - b; }
constexpr u128 negate(u128 a) { return -a; }
// Without a branch, as the sign of a remainder cannot be predicted.
constexpr u128 magnitude(u128 a) {
  const auto flip = static_cast<u128>(static_cast<i128>(a) >> 127);  // all ones when negative
  return (a ^ flip) - flip;
}
constexpr bool less(u128 a, u128 b) { return a < b; }
constexpr bool is_negative(u128 a) { return static_cast<i128>(a) < 0; }
constexpr bool signed_less(u128 a, u128 b) { return static_cast<i128>(a) < static_cast<i128>(b); }
constexpr u128 shift_left(u128 x, unsigned count) { return x << count; }
constexpr u128 shift_right(u128 x, unsigned count) { return x >> count; }
constexpr u128 shift_right_arithmetic(u128 x, unsigned count) {
  return static_cast<u128>(static_cast<i128>(x) >> count);
}
constexpr u128 shift_right_jam(u128 x, std::uint32_t count) {
  if (count == 0) return x;
  if (count < 128) return (x >> count) | static_cast<u128>((x << (128 - count)) != 0);
  return x != 0;
}
constexpr int countl_zero(u128 x) {
  const auto hi = static_cast<std::uint64_t>(x >> 64);
  return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

inline quotient divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
#if defined(__x86_64__)
  // One instruction; the compiler would call a 128-bit division instead.
  std::uint64_t q, r;
  asm("divq %[d]" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), [d] "rm"(d) : "cc");
  return {q, r};
#else
  const auto q = static_cast<std::uint64_t>(make(hi, lo) / d);
  return {q, lo - q * d};  // the remainder, from the low halves alone
#endif
}

}  // namespace u128_native
#endif

#if defined(__SIZEOF_INT128__) && !defined(SELVORIN_PORTABLE_U128)
namespace wide = u128_native;
#else
namespace wide = u128_portable;
#endif
using u128 = wide::u128;

}  // namespace numeric
