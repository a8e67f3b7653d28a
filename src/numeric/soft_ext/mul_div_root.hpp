// Multiplication, division and the square root of the extended format.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/soft_ext/round.hpp"

namespace numeric::soft {

// A product of two significands, in [2^126, 2^128), with its leading one
// moved to bit 127: shifted up a bit when below 2^127 (then shifted is set).
// A pick between the pair and the pair shifted by a constant one, as a
// shift by a count in a register costs more.
struct normalized_product {
  std::uint64_t hi, lo;
  bool shifted;
};
constexpr normalized_product normalize_product(u128 product) {
  const std::uint64_t hi = wide::high(product), lo = wide::low(product);
  const bool below = (hi & top_bit) == 0;
  return {below ? (hi << 1) | (lo >> 63) : hi, below ? lo << 1 : lo, below};
}

// A product of significands in [2^126, 2^128) rounded to 64 bits, at a
// biased exponent exp (before the normalization) known to stay inside the
// range: round_pack without its range checks.
struct rounded_product {
  std::uint64_t sig;
  std::int32_t exp;
};
constexpr rounded_product round_product_in_range(u128 product, std::int32_t exp) {
  const normalized_product p = normalize_product(product);
  rounded_product z{p.hi + round_increment(p.hi, p.lo), exp - p.shifted};
  if (z.sig == 0) [[unlikely]] {  // carried out: the next binade
    z.sig = top_bit;
    ++z.exp;
  }
  return z;
}

template <class Trap>
[[gnu::always_inline]] constexpr soft_ext mul(soft_ext a, soft_ext b, Trap trap) {
  const bool signZ = a.sign() != b.sign();
  // By a power of two (b's significand the integer bit alone), as in the
  // run's doublings ext(x) * 2: a normal a with its exponent moved, exact
  // (the product's significand is a's, with nothing below it) unless it
  // leaves the normal range, which round_pack takes. Where b is a constant,
  // the test is settled when compiling.
  if (b.sig() == top_bit && a.exp() != 0)
    return round_pack(signZ, a.exp() + b.exp() - bias, a.sig(), 0, trap);
  std::int32_t expA = a.exp(), expB = b.exp();
  std::uint64_t sigA = a.sig(), sigB = b.sig();
  if (expA == 0 || expB == 0) [[unlikely]] {  // zeros and subnormals
    if (sigA == 0 || sigB == 0) return pack(signZ, 0, 0);
    if (expA == 0) normalize(expA, sigA);
    if (expB == 0) normalize(expB, sigB);
  }
  // sigA * sigB lies in [2^126, 2^128): one bit of normalization at most.
  const normalized_product p = normalize_product(wide::product(sigA, sigB));
  return round_pack(signZ, expA + expB - bias + 1 - p.shifted, p.hi, p.lo, trap);
}

// a * b for a double b: mul(a, soft_ext(b)), without the conversion. For a
// normal b and a normal a only the product is left; the rest goes the
// general way.
template <class Trap>
[[gnu::always_inline]] inline soft_ext mul_by_double(soft_ext a, double b, Trap trap) {
  const double_bits dB(b);
  if (!dB.is_normal() || a.exp() == 0) [[unlikely]]
    return mul(a, from_double(b, trap), trap);
  const normalized_product p = normalize_product(wide::product(a.sig(), dB.sig64()));
  return round_pack(a.sign() != dB.sign(),
                    a.exp() + extended_exp(dB.biased_exponent()) - bias + 1 - p.shifted, p.hi, p.lo,
                    trap);
}

// The part below the last bit of a quotient, as round_pack takes it, from
// the remainder r of a division by d: the top bit when r / d is 1/2 or more,
// a sticky bit for anything else that is not zero.
constexpr std::uint64_t remainder_extra(std::uint64_t r, std::uint64_t d) {
  const std::uint64_t rest = d - r;  // r / d above 1/2 exactly when r > d - r
  return (static_cast<std::uint64_t>(r >= rest) << 63) |
         static_cast<std::uint64_t>(r != 0 && r != rest);
}

template <class Trap>
[[gnu::always_inline]] inline soft_ext div(soft_ext a, soft_ext b, Trap trap) {
  const bool signZ = a.sign() != b.sign();
  std::int32_t expA = a.exp(), expB = b.exp();
  std::uint64_t sigA = a.sig(), sigB = b.sig();
  if (expA == 0 || expB == 0) [[unlikely]] {  // zeros and subnormals
    if (sigB == 0) {
      trap(sigA == 0 ? Fault::invalid : Fault::divide_by_zero);
      return {};
    }
    if (sigA == 0) return pack(signZ, 0, 0);
    if (expA == 0) normalize(expA, sigA);
    if (expB == 0) normalize(expB, sigB);
  }
  // sigA * 2^63 / sigB when sigA >= sigB, else sigA * 2^64 / sigB: either way
  // a quotient in [2^63, 2^64) from one division, the dividend picked without
  // a branch, as which of the two it is depends on the data.
  const bool atLeastOne = sigA >= sigB;
  const quotient d = wide::divide(sigA >> atLeastOne, (sigA & atLeastOne) << 63, sigB);
  const std::int32_t expZ = expA - expB + bias - !atLeastOne;
  if (static_cast<std::uint32_t>(expZ - 1) >= static_cast<std::uint32_t>(exp_max)) [[unlikely]] {
    return round_pack(signZ, expZ, d.q, remainder_extra(d.r, sigB), trap);
  }
  // Up when r / sigB is above 1/2, or at it with q odd: when r + (q & 1) > sigB - r.
  const std::uint64_t sigZ = d.q + (d.r + (d.q & 1) > sigB - d.r);
  if (sigZ == 0) [[unlikely]]
    return round_pack(signZ, expZ + 1, top_bit, 0, trap);  // carried out
  return pack(signZ, expZ, sigZ);
}

// The root of rad in [2^126, 2^128) rounded to the nearest integer, from a
// guess off by one at most: the Z with Z^2 - Z < rad <= Z^2 + Z, that is
// rad - Z^2 in (-Z, Z]. (No root of such an integer lies halfway, and the
// largest, 2^128 - 2^64, is Z^2 + Z for Z = 2^64 - 1: the root never carries
// out of 64 bits.) Set without a branch; the loops after it only in case the
// guess was further off, so that the root is exact whatever the guess.
// (rest is a two's complement number: a signed 128-bit integer.)
inline std::uint64_t settle_root(u128 rad, std::uint64_t root) {
  // 2 z - 1 and 2 z + 1, which may need 65 bits.
  const auto twice_less_one = [](std::uint64_t z) {
    return wide::sub(wide::make(z >> 63, z << 1), wide::widen(1));
  };
  const auto twice_and_one = [](std::uint64_t z) { return wide::make(z >> 63, (z << 1) | 1); };
  u128 rest = wide::sub(rad, wide::product(root, root));
  const bool up = wide::signed_less(wide::widen(root), rest);  // rest > root
  root += up;
  rest = wide::sub(rest, up ? twice_less_one(root) : u128{});
  const bool down = !wide::signed_less(wide::negate(wide::widen(root)), rest);  // rest <= -root
  root -= down;
  rest = wide::add(rest, down ? twice_and_one(root) : u128{});
  while (wide::signed_less(wide::widen(root), rest)) {
    ++root;
    rest = wide::sub(rest, twice_less_one(root));
  }
  while (!wide::signed_less(wide::negate(wide::widen(root)), rest)) {
    --root;
    rest = wide::add(rest, twice_and_one(root));
  }
  return root;
}

// guess + (rad - guess^2) / (2 guess), one Newton step with the correction
// (rad - guess^2) / 2^shift * scale worked out in double, kept below 2^64.
inline std::uint64_t newton_step(u128 rad, std::uint64_t guess, unsigned shift, double scale) {
  const auto miss = static_cast<std::int64_t>(
      wide::low(wide::shift_right_arithmetic(wide::sub(rad, wide::product(guess, guess)), shift)));
  const auto correction = static_cast<std::int64_t>(static_cast<double>(miss) * scale);
  // guess + correction, modulo 2^64 below, held at 2^64 - 1 above.
  const std::uint64_t next = guess + static_cast<std::uint64_t>(correction);
  constexpr std::uint64_t most = ~std::uint64_t{0};
  return correction > 0 && next < guess ? most : next;
}

// The root of rad in [2^126, 2^128) rounded to the nearest integer. The
// double estimate is only a starting point.
inline std::uint64_t integer_root(u128 rad) {
  // rad / 2^64 from its top 63 bits, as a signed number converts (no branch).
  const double high = 2.0 * static_cast<double>(static_cast<std::int64_t>(wide::high(rad) >> 1));
  const double guess = std::sqrt(high);  // sqrt(rad) / 2^32 to about 2^-52, at most 2^32
  const double start = guess * 0x1p31;
  const std::uint64_t root =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(start < 0x1p63 ? start : 0x1p63 - 1024))
      << 1;
  // The error falls from about 2^13 to below 1; 2^20 / (2 sqrt(rad)) is
  // worked out beside the integers.
  return settle_root(rad, newton_step(rad, root, 20, 0x1p-13 / guess));
}

template <class Trap>
soft_ext sqrt(soft_ext a, Trap trap) {
  std::int32_t expA = a.exp();
  std::uint64_t sigA = a.sig();
  if (sigA == 0) return a;  // sqrt(-0) = -0
  if (a.sign()) [[unlikely]] {
    trap(Fault::invalid);
    return {};
  }
  if (expA == 0) normalize(expA, sigA);
  // With an even power of two outside, the root of the significand: a value
  // sig * 2^(e - 63) is rad * 2^(e - 127) for odd e, rad * 2^(e - 126) for even e.
  const std::int32_t e = expA - bias;
  const u128 rad = wide::shift_left(wide::widen(sigA), (e & 1) != 0 ? 64 : 63);
  return pack(false, bias + (e >> 1), integer_root(rad));
}

}  // namespace numeric::soft
