// The x87 extended format in software, for machines whose long double is
// something else: sign, 15-bit exponent (bias 16383), 64-bit significand with
// an explicit integer bit. Every operation rounds to nearest, ties to even;
// tiny results underflow gradually and silently, as on the x87 with underflow
// and inexact masked. An invalid operation, a division by zero and an
// overflow (in the extended range or on the rounding to double) are faults,
// found by the operations themselves and reported through die_of_fault.
//
// Values are always finite: with every fault ending the run, no infinity or
// NaN can ever be formed, and a non-finite double handed in is itself taken
// as an invalid operation.
//
// The encoding is the x87 one, canonical: a normal number has a biased
// exponent of 1 to 0x7FFE and bit 63 of the significand set; zero and the
// subnormals have exponent 0 and bit 63 clear.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "numeric/fault.hpp"

namespace numeric {

__extension__ typedef unsigned __int128 u128;  // significand products and quotients
__extension__ typedef __int128 i128;

class soft_ext {
 public:
  constexpr soft_ext() = default;  // +0

  // Exact. A NaN or an infinity is an invalid operation. Implicit, as the
  // run's mixed expressions (ext(x) + mu, ext(h) / 6) need.
  soft_ext(double value);

  // Exact for every integer up to 64 bits.
  template <std::integral I>
    requires(sizeof(I) <= 8)
  constexpr soft_ext(I value);

  // A hardware long double must not slip in through a silent rounding to double.
  soft_ext(long double) = delete;

  // The x87 bit pattern: bit 15 of sign_exp is the sign, bits 0-14 the biased
  // exponent. The caller hands in a canonical finite pattern.
  static constexpr soft_ext from_bits(std::uint16_t sign_exp, std::uint64_t sig) {
    return from_fields((sign_exp >> 15) != 0, sign_exp & 0x7FFF, sig);
  }
  constexpr std::uint16_t sign_exp() const {
    return static_cast<std::uint16_t>((static_cast<unsigned>(sign_) << 15) | static_cast<unsigned>(exp_));
  }
  constexpr std::uint64_t sig() const { return sig_; }

  // The same, field by field: sign, biased exponent (0 to 0x7FFE), significand.
  static constexpr soft_ext from_fields(bool sign, std::int32_t exp, std::uint64_t sig) {
    soft_ext z;
    z.sig_ = sig;
    z.exp_ = exp;
    z.sign_ = sign;
    return z;
  }
  constexpr bool sign() const { return sign_; }
  constexpr std::int32_t exp() const { return exp_; }

 private:
  // Kept apart rather than packed as in the x87 register, so that the
  // compiler sees each field's range through the inlined operations.
  std::uint64_t sig_ = 0;
  std::int32_t exp_ = 0;
  bool sign_ = false;
};

// The operations, with the fault handed to trap(Fault). The program's trap
// never returns; a trap that does (the tests' recorder) gets +0 back.
namespace soft {

constexpr std::int32_t bias = 0x3FFF;
constexpr std::int32_t exp_max = 0x7FFE;  // largest biased exponent of a finite value
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

struct die_on_fault {
  [[noreturn]] void operator()(Fault kind) const { die_of_fault(kind); }
};

constexpr soft_ext pack(bool sign, std::int32_t exp, std::uint64_t sig) {
  return soft_ext::from_fields(sign, exp, sig);
}

// x >> count, with every bit shifted out ORed into bit 0 (the sticky bit).
constexpr u128 shift_right_jam(u128 x, std::uint32_t count) {
  if (count == 0) return x;
  if (count < 128) return (x >> count) | static_cast<u128>((x << (128 - count)) != 0);
  return x != 0;
}

constexpr int clz128(u128 x) {
  const auto hi = static_cast<std::uint64_t>(x >> 64);
  return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// Round to nearest, ties to even: 1 to round kept up, else 0. extra is the
// part below the last kept bit, as a fraction of it times 2^64. Up when extra
// is above one half, or at it with kept odd: exactly when extra >
// 2^63 - (kept & 1). Without a branch, as which way a result rounds cannot
// be predicted.
constexpr std::uint64_t round_increment(std::uint64_t kept, std::uint64_t extra) {
  return extra > top_bit - (kept & 1);
}

// round_pack beyond the normal range, out of line: above it an overflow,
// below it the result is denormalized before it is rounded.
template <class Trap>
[[gnu::noinline, gnu::cold]] soft_ext round_pack_edge(bool sign, std::int32_t exp, std::uint64_t sig,
                                                      std::uint64_t extra, Trap trap) {
  if (exp > 0) {
    trap(Fault::overflow);
    return {};
  }
  // Tiny: shift to the fixed exponent of the subnormals, 1 - bias.
  const u128 wide =
      shift_right_jam((static_cast<u128>(sig) << 64) | extra, static_cast<std::uint32_t>(1 - exp));
  sig = static_cast<std::uint64_t>(wide >> 64);
  extra = static_cast<std::uint64_t>(wide);
  sig += round_increment(sig, extra);  // may carry into bit 63: the smallest normal
  return pack(sign, (sig & top_bit) != 0 ? 1 : 0, sig);
}

// The value (sig + extra / 2^64) * 2^(exp - bias - 63), sig with bit 63 set,
// rounded to the format. exp may lie outside the range.
template <class Trap>
constexpr soft_ext round_pack(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t extra,
                              Trap trap) {
  if (static_cast<std::uint32_t>(exp - 1) >= static_cast<std::uint32_t>(exp_max)) [[unlikely]] {
    return round_pack_edge(sign, exp, sig, extra, trap);
  }
  sig += round_increment(sig, extra);
  if (sig == 0) [[unlikely]] {  // carried out: the next binade
    sig = top_bit;
    if (++exp > exp_max) return round_pack_edge(sign, exp, sig, 0, trap);  // an overflow
  }
  return pack(sign, exp, sig);
}

// The exact value (-1)^sign magnitude 2^scale, for a scale that keeps it in
// the normal range: +0 for a zero magnitude (also x - x, rounding to
// nearest).
constexpr soft_ext from_scaled_integer(bool sign, std::uint64_t magnitude, std::int32_t scale) {
  if (magnitude == 0) return {};
  const int shift = std::countl_zero(magnitude);
  return pack(sign, bias + 63 + scale - shift, magnitude << shift);
}

// Moves the leading one of a nonzero subnormal's significand to bit 63,
// lowering its exponent (from the subnormals' 1) below 1 to match.
constexpr void normalize(std::int32_t& exp, std::uint64_t& sig) {
  const int shift = std::countl_zero(sig);
  sig <<= shift;
  exp = 1 - shift;
}

// |a| + |b|, with the sign of both: every case. The
// operands come field by field, as the inlined fast path holds them apart:
// nothing is packed on the way in. (Only the magnitude of b is read.)
template <class Trap>
[[gnu::noinline]] soft_ext add_mags_any(std::uint64_t sig_a, std::int32_t exp_a, std::uint64_t sig_b,
                                      std::int32_t exp_b, bool sign, Trap trap) {
  const soft_ext a = pack(sign, exp_a, sig_a), b = pack(sign, exp_b, sig_b);
  std::uint64_t sigA = a.sig(), sigB = b.sig();
  if (sigB == 0) return a;  // also -0 + -0 = -0
  if (sigA == 0) return pack(sign, b.exp(), sigB);
  // A subnormal sits at the exponent of the smallest normals.
  std::int32_t expA = a.exp() + (a.exp() == 0), expB = b.exp() + (b.exp() == 0);
  if (expA < expB) {
    std::swap(expA, expB);
    std::swap(sigA, sigB);
  }
  const auto expDiff = static_cast<std::uint32_t>(expA - expB);
  if (expDiff == 0) {
    const u128 sum = static_cast<u128>(sigA) + sigB;
    if ((sum >> 64) == 0) {
      // Both were at most the smallest normal: exact, subnormal or just normal.
      const auto sigZ = static_cast<std::uint64_t>(sum);
      return pack(sign, (sigZ & top_bit) != 0 ? expA : 0, sigZ);
    }
    return round_pack(sign, expA + 1, static_cast<std::uint64_t>(sum >> 1),
                      static_cast<std::uint64_t>(sum) << 63, trap);
  }
  // a is normal here; b is aligned to it, its lowest bits kept as a sticky bit.
  const u128 alignedB = shift_right_jam(static_cast<u128>(sigB) << 64, expDiff);
  const u128 hiZ = static_cast<u128>(sigA) + static_cast<std::uint64_t>(alignedB >> 64);
  const auto extraZ = static_cast<std::uint64_t>(alignedB);
  // A carry into the next binade (carry = 1) moves everything down a bit;
  // without a branch, as it comes and goes with the data.
  const auto carry = static_cast<std::uint64_t>(hiZ >> 64);
  const auto sigZ = static_cast<std::uint64_t>(hiZ >> carry);
  const std::uint64_t shiftedExtra =
      (extraZ >> carry) | (extraZ & carry) | ((static_cast<std::uint64_t>(hiZ) << 63) & (0 - carry));
  return round_pack(sign, expA + static_cast<std::int32_t>(carry), sigZ, shiftedExtra, trap);
}

// |a| - |b|, with the sign of a (flipped if |b| is the larger): every case. The
// operands come field by field, as the inlined fast path holds them apart:
// nothing is packed on the way in. (Only the magnitude of b is read.)
template <class Trap>
[[gnu::noinline]] soft_ext sub_mags_any(std::uint64_t sig_a, std::int32_t exp_a, std::uint64_t sig_b,
                                      std::int32_t exp_b, bool sign, Trap trap) {
  const soft_ext a = pack(sign, exp_a, sig_a), b = pack(sign, exp_b, sig_b);
  std::uint64_t sigA = a.sig(), sigB = b.sig();
  if (sigB == 0) return sigA == 0 ? soft_ext{} : a;  // x - x is +0, also for zeros
  if (sigA == 0) return pack(!sign, b.exp(), sigB);
  std::int32_t expA = a.exp() + (a.exp() == 0), expB = b.exp() + (b.exp() == 0);
  if (expA < expB || (expA == expB && sigA < sigB)) {
    std::swap(expA, expB);
    std::swap(sigA, sigB);
    sign = !sign;
  }
  const auto expDiff = static_cast<std::uint32_t>(expA - expB);
  if (expDiff == 0) {
    // Same exponent: the difference is exact, only to be normalized.
    std::uint64_t sigZ = sigA - sigB;
    if (sigZ == 0) return {};  // x - x = +0 when rounding to nearest
    const int shift = std::countl_zero(sigZ);
    if (shift >= expA) return pack(sign, 0, sigZ << (expA - 1));  // gradual underflow
    return pack(sign, expA - shift, sigZ << shift);
  }
  // a is normal here. After the subtraction at most one leading bit is lost,
  // except with expDiff = 1, where b needs no sticky bit and all is exact.
  u128 diff = (static_cast<u128>(sigA) << 64) - shift_right_jam(static_cast<u128>(sigB) << 64, expDiff);
  const int shift = clz128(diff);
  diff <<= shift;
  return round_pack(sign, expA - shift, static_cast<std::uint64_t>(diff >> 64),
                    static_cast<std::uint64_t>(diff), trap);
}

template <class Trap>
constexpr double to_double(soft_ext a, Trap trap);

// How a sum is finished: rounded to the extended format, or rounded to it
// and then to double (the value of to_double(round_pack(...))), in one go.
struct to_extended {
  using result = soft_ext;
  template <class Trap>
  [[gnu::always_inline]] static constexpr soft_ext round(bool sign, std::int32_t exp,
                                                         std::uint64_t sig, std::uint64_t extra,
                                                         Trap trap) {
    return round_pack(sign, exp, sig, extra, trap);
  }
  template <class Trap>
  static constexpr soft_ext from(soft_ext z, Trap) {
    return z;
  }
};
struct then_to_double {
  using result = double;
  template <class Trap>
  [[gnu::always_inline]] static constexpr double round(bool sign, std::int32_t exp,
                                                       std::uint64_t sig, std::uint64_t extra,
                                                       Trap trap) {
    const std::int32_t e = exp - bias;
    // Outside the double's normal range less its top binade, the long way:
    // there the first rounding may overflow or denormalize, the second
    // overflow or lose bits.
    if (static_cast<std::uint32_t>(e + 1022) > 2044) [[unlikely]] {
      return to_double(round_pack(sign, exp, sig, extra, trap), trap);
    }
    sig += round_increment(sig, extra);  // to 64 bits, as round_pack does
    if (sig == 0) [[unlikely]]
      return to_double(pack(sign, exp + 1, top_bit), trap);  // carried out
    // Then to 53 bits, as to_double does.
    const std::uint64_t kept = sig >> 11;
    const std::uint64_t up = ((sig & 0x7FF) + 0x3FF + (kept & 1)) >> 11;
    const std::uint64_t bits = (static_cast<std::uint64_t>(e + 1022) << 52) + kept + up;
    return std::bit_cast<double>((static_cast<std::uint64_t>(sign) << 63) | bits);
  }
  template <class Trap>
  static constexpr double from(soft_ext z, Trap trap) {
    return to_double(z, trap);
  }
};

// The common case inline: both normal, b's bits within a's 128-bit window
// (exponents less than 64 apart). The rest takes the general paths above.
// The operands come ordered by exponent, the larger first, as the fast
// paths take them; then the smaller exponent alone tells whether both are
// normal.
constexpr bool in_window(std::int32_t expLarger, std::int32_t expSmaller) {
  return expSmaller != 0 && static_cast<std::uint32_t>(expLarger - expSmaller) < 64;
}

template <class Finish = to_extended, class Trap>
[[gnu::always_inline]] inline typename Finish::result add_mags(soft_ext a, soft_ext b, bool sign,
                                                               Trap trap) {
  // The operand of the larger exponent first, picked without a branch.
  const bool swap = a.exp() < b.exp();
  const std::int32_t expA = swap ? b.exp() : a.exp(), expB = swap ? a.exp() : b.exp();
  if (!in_window(expA, expB)) [[unlikely]] {
    return Finish::from(add_mags_any(a.sig(), a.exp(), b.sig(), b.exp(), sign, trap), trap);
  }
  const std::uint64_t sigA = swap ? b.sig() : a.sig(), sigB = swap ? a.sig() : b.sig();
  const auto expDiff = static_cast<unsigned>(expA - expB) & 63;
  // sigA + sigB / 2^expDiff: the bits of b shifted out land at the top of
  // the extra word (none for expDiff = 0).
  const std::uint64_t hiB = sigB >> expDiff, extraB = (sigB << 1) << (63 - expDiff);
  const std::uint64_t sum = sigA + hiB;
  // A carry into the next binade moves everything down a bit, the lowest
  // bit of the sum becoming the rounding bit and extraB a sticky bit below
  // it; picked without a branch, as it comes and goes with the data.
  const bool carry = sum < sigA;
  const std::uint64_t sigZ = carry ? (sum >> 1) | top_bit : sum;
  const std::uint64_t extraZ = carry ? (sum << 63) | static_cast<std::uint64_t>(extraB != 0) : extraB;
  return Finish::round(sign, expA + carry, sigZ, extraZ, trap);
}

template <class Finish = to_extended, class Trap>
[[gnu::always_inline]] inline typename Finish::result sub_mags(soft_ext a, soft_ext b, bool sign,
                                                               Trap trap) {
  // The operand of the larger magnitude first (when both are normal),
  // picked without a branch; the sign flips with the order.
  const bool swap = a.exp() < b.exp() || (a.exp() == b.exp() && a.sig() < b.sig());
  const std::int32_t expA = swap ? b.exp() : a.exp(), expB = swap ? a.exp() : b.exp();
  if (!in_window(expA, expB)) [[unlikely]] {
    return Finish::from(sub_mags_any(a.sig(), a.exp(), b.sig(), b.exp(), sign, trap), trap);
  }
  const std::uint64_t sigA = swap ? b.sig() : a.sig(), sigB = swap ? a.sig() : b.sig();
  sign = sign != swap;
  const auto expDiff = static_cast<unsigned>(expA - expB) & 63;
  // (sigA:0) - (sigB:0) / 2^expDiff, exact: b's bits all lie in the window.
  const std::uint64_t hiB = sigB >> expDiff, extraB = (sigB << 1) << (63 - expDiff);
  const std::uint64_t extraZ = 0 - extraB;
  const std::uint64_t sigZ = sigA - hiB - (extraB != 0);
  if (sigZ == 0) [[unlikely]] {
    if (extraZ == 0) return Finish::from(soft_ext{}, trap);  // x - x = +0 when rounding to nearest
    // Only with expDiff = 1: the difference lies wholly in the extra word.
    const int shift = std::countl_zero(extraZ);
    return Finish::round(sign, expA - 64 - shift, extraZ << shift, 0, trap);
  }
  // Normalize: by one bit at most, except with expDiff 0 or 1.
  const int shift = std::countl_zero(sigZ);
  const u128 z = ((static_cast<u128>(sigZ) << 64) | extraZ) << shift;
  return Finish::round(sign, expA - shift, static_cast<std::uint64_t>(z >> 64),
                       static_cast<std::uint64_t>(z), trap);
}

template <class Finish = to_extended, class Trap>
[[gnu::always_inline]] constexpr typename Finish::result add(soft_ext a, soft_ext b, Trap trap) {
  if (a.sign() == b.sign()) return add_mags<Finish>(a, b, a.sign(), trap);
  return sub_mags<Finish>(a, b, a.sign(), trap);
}

template <class Finish = to_extended, class Trap>
[[gnu::always_inline]] constexpr typename Finish::result sub(soft_ext a, soft_ext b, Trap trap) {
  if (a.sign() != b.sign()) return add_mags<Finish>(a, b, a.sign(), trap);
  return sub_mags<Finish>(a, b, a.sign(), trap);
}

// a + b and a - b rounded to the extended format and then to double: the
// values of to_double(add(a, b)) and to_double(sub(a, b)), in one go.
template <class Trap>
[[gnu::always_inline]] constexpr double sum_to_double(soft_ext a, soft_ext b, Trap trap) {
  return add<then_to_double>(a, b, trap);
}
template <class Trap>
[[gnu::always_inline]] constexpr double difference_to_double(soft_ext a, soft_ext b, Trap trap) {
  return sub<then_to_double>(a, b, trap);
}

// A product of two significands, in [2^126, 2^128), with its leading one
// moved to bit 127: shifted up a bit when below 2^127 (then shifted is set).
// A pick between the pair and the pair shifted by a constant one, as a
// shift by a count in a register costs more.
struct normalized_product {
  std::uint64_t hi, lo;
  bool shifted;
};
constexpr normalized_product normalize_product(u128 product) {
  const auto hi = static_cast<std::uint64_t>(product >> 64), lo = static_cast<std::uint64_t>(product);
  const bool below = (hi & top_bit) == 0;
  return {below ? (hi << 1) | (lo >> 63) : hi, below ? lo << 1 : lo, below};
}

template <class Trap>
[[gnu::always_inline]] constexpr soft_ext mul(soft_ext a, soft_ext b, Trap trap) {
  const bool signZ = a.sign() != b.sign();
  // By a power of two (b's significand the integer bit alone), as in the
  // run's doublings ext(x) * 2: a normal a with its exponent moved, exact
  // (the product's significand is a's, with nothing below it) unless it
  // leaves the normal range, which round_pack takes. Where b is a constant,
  // the test is settled when compiling.
  if (b.sig() == top_bit && a.exp() != 0) return round_pack(signZ, a.exp() + b.exp() - bias, a.sig(), 0, trap);
  std::int32_t expA = a.exp(), expB = b.exp();
  std::uint64_t sigA = a.sig(), sigB = b.sig();
  if (expA == 0 || expB == 0) [[unlikely]] {  // zeros and subnormals
    if (sigA == 0 || sigB == 0) return pack(signZ, 0, 0);
    if (expA == 0) normalize(expA, sigA);
    if (expB == 0) normalize(expB, sigB);
  }
  // sigA * sigB lies in [2^126, 2^128): one bit of normalization at most.
  const normalized_product p = normalize_product(static_cast<u128>(sigA) * sigB);
  return round_pack(signZ, expA + expB - bias + 1 - p.shifted, p.hi, p.lo, trap);
}

// (hi * 2^64 + lo) / d for hi < d: the quotient fits in 64 bits.
struct quotient {
  std::uint64_t q, r;
};
inline quotient divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
#if defined(__x86_64__)
  std::uint64_t q, r;
  asm("divq %[d]" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), [d] "rm"(d) : "cc");
  return {q, r};
#else
  const u128 n = (static_cast<u128>(hi) << 64) | lo;
  const auto q = static_cast<std::uint64_t>(n / d);
  return {q, lo - q * d};  // the remainder, from the low halves alone
#endif
}

// The part below the last bit of a quotient, as round_pack takes it, from
// the remainder r of a division by d: the top bit when r / d is 1/2 or more,
// a sticky bit for anything else that is not zero.
constexpr std::uint64_t remainder_extra(std::uint64_t r, std::uint64_t d) {
  const std::uint64_t rest = d - r;  // r / d above 1/2 exactly when r > d - r
  return (static_cast<std::uint64_t>(r >= rest) << 63) | static_cast<std::uint64_t>(r != 0 && r != rest);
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
  const quotient d = divide(sigA >> atLeastOne, (sigA & atLeastOne) << 63, sigB);
  const std::int32_t expZ = expA - expB + bias - !atLeastOne;
  if (static_cast<std::uint32_t>(expZ - 1) >= static_cast<std::uint32_t>(exp_max)) [[unlikely]] {
    return round_pack(signZ, expZ, d.q, remainder_extra(d.r, sigB), trap);
  }
  // Up when r / sigB is above 1/2, or at it with q odd: when r + (q & 1) > sigB - r.
  const std::uint64_t sigZ = d.q + (d.r + (d.q & 1) > sigB - d.r);
  if (sigZ == 0) [[unlikely]] return round_pack(signZ, expZ + 1, top_bit, 0, trap);  // carried out
  return pack(signZ, expZ, sigZ);
}

// The root of rad in [2^126, 2^128) rounded to the nearest integer, from a
// guess off by one at most: the Z with Z^2 - Z < rad <= Z^2 + Z, that is
// rad - Z^2 in (-Z, Z]. (No root of such an integer lies halfway, and the
// largest, 2^128 - 2^64, is Z^2 + Z for Z = 2^64 - 1: the root never carries
// out of 64 bits.) Set without a branch; the loops after it only in case the
// guess was further off, so that the root is exact whatever the guess.
inline std::uint64_t settle_root(u128 rad, std::uint64_t root) {
  i128 rest = static_cast<i128>(rad - static_cast<u128>(root) * root);
  const bool up = rest > static_cast<i128>(root);
  root += up;
  rest -= up ? 2 * static_cast<i128>(root) - 1 : 0;
  const bool down = rest <= -static_cast<i128>(root);
  root -= down;
  rest += down ? 2 * static_cast<i128>(root) + 1 : 0;
  while (rest > static_cast<i128>(root)) {
    ++root;
    rest -= 2 * static_cast<i128>(root) - 1;
  }
  while (rest <= -static_cast<i128>(root)) {
    --root;
    rest += 2 * static_cast<i128>(root) + 1;
  }
  return root;
}

// guess + (rad - guess^2) / (2 guess), one Newton step with the correction
// (rad - guess^2) / 2^shift * scale worked out in double, kept below 2^64.
inline std::uint64_t newton_step(u128 rad, std::uint64_t guess, int shift, double scale) {
  const auto miss = static_cast<std::int64_t>(static_cast<i128>(rad - static_cast<u128>(guess) * guess) >> shift);
  const i128 next = static_cast<i128>(guess) + static_cast<std::int64_t>(static_cast<double>(miss) * scale);
  constexpr std::uint64_t most = ~std::uint64_t{0};
  return next > static_cast<i128>(most) ? most : static_cast<std::uint64_t>(next);
}

// The root of rad in [2^126, 2^128) rounded to the nearest integer. The
// double estimate is only a starting point.
inline std::uint64_t rounded_root(u128 rad) {
  // rad / 2^64 from its top 63 bits, as a signed number converts (no branch).
  const double high = 2.0 * static_cast<double>(static_cast<std::int64_t>(rad >> 65));
  const double guess = std::sqrt(high);  // sqrt(rad) / 2^32 to about 2^-52, at most 2^32
  const double start = guess * 0x1p31;
  const std::uint64_t root =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(start < 0x1p63 ? start : 0x1p63 - 1024)) << 1;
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
  const u128 rad = static_cast<u128>(sigA) << ((e & 1) != 0 ? 64 : 63);
  return pack(false, bias + (e >> 1), rounded_root(rad));
}

// from_double for zeros, subnormals, infinities and NaNs.
template <class Trap>
[[gnu::noinline]] soft_ext from_double_edge(double value, Trap trap) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool sign = (bits >> 63) != 0;
  const auto expD = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  if (expD == 0x7FF) [[unlikely]] {
    trap(Fault::invalid);
    return {};
  }
  if (expD == 0) {
    if (frac == 0) return pack(sign, 0, 0);
    // A subnormal double frac * 2^-1074 is a normal extended number.
    const int shift = std::countl_zero(frac);
    return pack(sign, bias + 63 - 1074 - shift, frac << shift);
  }
  return pack(sign, expD - 1023 + bias, (frac | (std::uint64_t{1} << 52)) << 11);
}

template <class Trap>
constexpr soft_ext from_double(double value, Trap trap) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto expD = static_cast<std::uint32_t>(bits >> 52) & 0x7FF;
  if (expD - 1 >= 0x7FE) [[unlikely]] return from_double_edge(value, trap);
  // A normal double: the same value with the integer bit written out.
  return pack((bits >> 63) != 0, static_cast<std::int32_t>(expD) - 1023 + bias, (bits << 11) | top_bit);
}

// mul_doubles for zeros, subnormals, infinities and NaNs: the general way,
// a * b or a * (2^Exp2 * b).
template <int Exp2, class Trap>
[[gnu::noinline, gnu::cold]] soft_ext mul_doubles_edge(double a, double b, Trap trap) {
  if constexpr (Exp2 == 0) {
    return mul(from_double(a, trap), from_double(b, trap), trap);
  } else {
    return mul(from_double(a, trap),
               mul(pack(false, bias + Exp2, top_bit), from_double(b, trap), trap), trap);
  }
}

// The product of two doubles, rounded once to the extended format: the
// value of mul(soft_ext(a), soft_ext(b)), reached sooner. Two normal doubles
// need no conversion, and their product (2^-2044 to 2^2048) lies well inside
// the extended range: only the rounding to 64 bits is left. With Exp2, a *
// (2^Exp2 * b), as in h/2 k: the rounded product with its exponent moved,
// for a power of two near 1 moves nothing out of the range.
template <int Exp2 = 0, class Trap>
[[gnu::always_inline]] inline soft_ext mul_doubles(double a, double b, Trap trap) {
  static_assert(-64 <= Exp2 && Exp2 <= 64);
  const auto bitsA = std::bit_cast<std::uint64_t>(a), bitsB = std::bit_cast<std::uint64_t>(b);
  const auto expA = static_cast<std::uint32_t>(bitsA >> 52) & 0x7FF, expB = static_cast<std::uint32_t>(bitsB >> 52) & 0x7FF;
  if (expA - 1 >= 0x7FE || expB - 1 >= 0x7FE) [[unlikely]]
    return mul_doubles_edge<Exp2>(a, b, trap);
  // The significands with the integer bit written out, as from_double makes
  // them; their product lies in [2^126, 2^128), as in mul.
  const normalized_product p = normalize_product(static_cast<u128>((bitsA << 11) | top_bit) * ((bitsB << 11) | top_bit));
  std::uint64_t sig = p.hi;
  // (expA - 1023 + bias) + (expB - 1023 + bias) - bias + 1 - shifted, as in mul.
  std::int32_t exp = static_cast<std::int32_t>(expA + expB) - 2046 + bias + 1 - p.shifted + Exp2;
  sig += round_increment(sig, p.lo);
  if (sig == 0) [[unlikely]] {  // carried out: the next binade, still far below overflow
    sig = top_bit;
    ++exp;
  }
  return pack(((bitsA ^ bitsB) >> 63) != 0, exp, sig);
}

// sum_of_doubles for what its fast path leaves: the general way, out of line.
template <bool TwiceB, class Trap>
[[gnu::noinline]] soft_ext sum_of_doubles_edge(double a, double b, Trap trap) {
  const soft_ext termA = from_double(a, trap), termB = from_double(b, trap);
  return add(termA, TwiceB ? mul(termB, soft_ext(2), trap) : termB, trap);
}

// a + b of two doubles, or a + 2 b (TwiceB), rounded once to the extended
// format: the value of add(soft_ext(a), soft_ext(b)) (or of
// add(soft_ext(a), mul(soft_ext(b), 2))), reached sooner. With both normal
// and their exponents (2 b's one above b's) at most 10 apart, the sum of the
// 53-bit significands, aligned at the smaller exponent, needs at most 64
// bits: it is exact, only to be normalized. The rest goes the general way.
template <bool TwiceB, class Trap>
[[gnu::always_inline]] inline soft_ext sum_of_doubles(double a, double b, Trap trap) {
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1, unit = std::uint64_t{1} << 52;
  const auto bitsA = std::bit_cast<std::uint64_t>(a), bitsB = std::bit_cast<std::uint64_t>(b);
  const auto rawA = static_cast<std::uint32_t>(bitsA >> 52) & 0x7FF,
             rawB = static_cast<std::uint32_t>(bitsB >> 52) & 0x7FF;
  // Zeros, subnormals, infinities and NaNs the general way.
  if (rawA - 1 >= 0x7FE || rawB - 1 >= 0x7FE) [[unlikely]]
    return sum_of_doubles_edge<TwiceB>(a, b, trap);
  // The term of the larger exponent first, picked without a branch.
  const std::uint32_t expA = rawA, expB = rawB + TwiceB;
  const bool swap = expA < expB;
  const std::uint32_t expHi = swap ? expB : expA, expLo = swap ? expA : expB;
  const std::uint32_t expDiff = expHi - expLo;
  if (expDiff > 10) [[unlikely]]
    return sum_of_doubles_edge<TwiceB>(a, b, trap);
  const std::uint64_t bitsHi = swap ? bitsB : bitsA, bitsLo = swap ? bitsA : bitsB;
  // The terms as integers at the scale 2^(expLo - 1075): sigHi 2^expDiff
  // below 2^63, sigLo below 2^53.
  const std::uint64_t big = ((bitsHi & frac_mask) | unit) << expDiff,
                      small = (bitsLo & frac_mask) | unit;
  // With signs that differ, |hi| - |lo| is negative only for the same
  // exponent and a larger significand of lo: then the sign flips.
  const bool differ = ((bitsA ^ bitsB) >> 63) != 0;
  const bool flip = differ && big < small;
  const std::uint64_t sum = !differ ? big + small : flip ? small - big : big - small;
  return from_scaled_integer(((bitsHi >> 63) != 0) != flip, sum,
                             static_cast<std::int32_t>(expLo) - 1075);
}

// weighted_sum_of_doubles for what its fast path leaves: the general way, out of line,
// each operation in the order of the expression.
template <class Trap>
[[gnu::noinline]] soft_ext weighted_sum_of_doubles_edge(double a, double b, double c, double d,
                                                        Trap trap) {
  const soft_ext ab = sum_of_doubles<true>(a, b, trap);                              // a + 2 b
  const soft_ext abc = add(ab, mul(from_double(c, trap), soft_ext(2), trap), trap);  // + 2 c
  return add(abc, from_double(d, trap), trap);                                       // + d
}

// ((a + 2 b) + 2 c) + d of four doubles, each sum rounded to the extended
// format, as in RK4's k1 + 2 k2 + 2 k3 + k4: reached in one sum. With all
// four normal and the exponents of a, 2 b, 2 c and d at most 7 apart, every
// term is an integer below 2^60 at the scale of the smallest exponent, so
// every partial sum lies below 2^62 there and fits the 64-bit significand:
// none of the three roundings changes anything, and the exact sum of the
// terms is the result. A zero is +0 (x - x rounding to nearest). The rest
// goes the general way.
template <class Trap>
[[gnu::always_inline]] inline soft_ext weighted_sum_of_doubles(double a, double b, double c,
                                                               double d, Trap trap) {
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1, unit = std::uint64_t{1} << 52;
  const auto bitsA = std::bit_cast<std::uint64_t>(a), bitsB = std::bit_cast<std::uint64_t>(b),
             bitsC = std::bit_cast<std::uint64_t>(c), bitsD = std::bit_cast<std::uint64_t>(d);
  const auto rawA = static_cast<std::uint32_t>(bitsA >> 52) & 0x7FF,
             rawB = static_cast<std::uint32_t>(bitsB >> 52) & 0x7FF,
             rawC = static_cast<std::uint32_t>(bitsC >> 52) & 0x7FF,
             rawD = static_cast<std::uint32_t>(bitsD >> 52) & 0x7FF;
  // Zeros, subnormals, infinities and NaNs the general way.
  if (rawA - 1 >= 0x7FE || rawB - 1 >= 0x7FE || rawC - 1 >= 0x7FE || rawD - 1 >= 0x7FE)
      [[unlikely]] {
    return weighted_sum_of_doubles_edge(a, b, c, d, trap);
  }
  // The exponents of the terms a, 2 b, 2 c, d.
  const std::uint32_t expA = rawA, expB = rawB + 1, expC = rawC + 1, expD = rawD;
  const std::uint32_t expLo = std::min(std::min(expA, expB), std::min(expC, expD));
  const std::uint32_t expHi = std::max(std::max(expA, expB), std::max(expC, expD));
  if (expHi - expLo > 7) [[unlikely]]
    return weighted_sum_of_doubles_edge(a, b, c, d, trap);
  // A term as a signed integer at the scale 2^(expLo - 1075), in two's
  // complement: |term| = sig 2^(exp - expLo) < 2^53 2^7.
  const auto term = [](std::uint64_t bits, std::uint32_t shift) {
    const std::uint64_t magnitude = ((bits & frac_mask) | unit) << shift;
    const std::uint64_t negative = 0 - (bits >> 63);  // all ones for a negative term
    return (magnitude ^ negative) - negative;
  };
  const std::uint64_t sum = term(bitsA, expA - expLo) + term(bitsB, expB - expLo) +
                            term(bitsC, expC - expLo) + term(bitsD, expD - expLo);
  const bool negative = static_cast<std::int64_t>(sum) < 0;
  return from_scaled_integer(negative, negative ? 0 - sum : sum,
                             static_cast<std::int32_t>(expLo) - 1075);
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

// value^3, as mul(mul_doubles(value, value), soft_ext(value)) rounds it:
// the square rounded once, then its product with value. For any finite
// double both stay far inside the extended range (the cube of a nonzero one
// lies within 2^-3222 to 2^3072): no range checks, and nothing to call but
// the fault of a non-finite double. (The carries out of the roundings are
// kept as in mul, though no double reaches them: its square or cube would
// have to come within 2^-64 of a power of two.)
template <class Trap>
[[gnu::always_inline]] inline soft_ext cube_of_double(double value, Trap trap) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto expD = static_cast<std::uint32_t>(bits >> 52) & 0x7FF;
  if (expD == 0x7FF) [[unlikely]] {
    trap(Fault::invalid);
    return {};
  }
  const bool sign = (bits >> 63) != 0;
  std::uint64_t sig = (bits << 11) | top_bit;
  std::int32_t exp = static_cast<std::int32_t>(expD) - 1023 + bias;
  if (expD == 0) [[unlikely]] {  // a zero, or a subnormal double: normal in the extended format
    const std::uint64_t frac = bits << 12 >> 1;
    if (frac == 0) return pack(sign, 0, 0);
    const int shift = std::countl_zero(frac);
    sig = frac << shift;
    exp = 1 - 1023 + bias - shift;
  }
  // Each exponent as in mul: expA + expB - bias + 1.
  const rounded_product square = round_product_in_range(static_cast<u128>(sig) * sig, exp + exp - bias + 1);
  const rounded_product cube = round_product_in_range(static_cast<u128>(square.sig) * sig, square.exp + exp - bias + 1);
  return pack(sign, cube.exp, cube.sig);
}

// sqrt_of_double for what its fast path leaves: the general way, out of line.
template <class Trap>
[[gnu::noinline, gnu::cold]] soft_ext sqrt_of_double_edge(double value, Trap trap) {
  return sqrt(from_double(value, trap), trap);
}

// The square root of a double, rounded once to the extended format: the
// value of sqrt(soft_ext(value)), reached sooner. The hardware's root of the
// double is the estimate (53 bits, and it tells the binade), one Newton step
// takes it to 64 bits, and the exact remainder settles the rounding.
template <class Trap>
[[gnu::always_inline]] inline soft_ext sqrt_of_double(double value, Trap trap) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto expD = static_cast<std::uint32_t>(bits >> 52);  // with the sign bit above it
  // Negatives, zeros, subnormals, infinities and NaNs the general way.
  if (expD - 1 >= 0x7FE) [[unlikely]] return sqrt_of_double_edge(value, trap);
  const std::int32_t e = static_cast<std::int32_t>(expD) - 1023;
  const auto rootBits = std::bit_cast<std::uint64_t>(std::sqrt(value));
  // The double root rounded up into the next binade: never when rounding to
  // nearest, but the hardware may be set to round otherwise.
  if (static_cast<std::int32_t>(rootBits >> 52) - 1023 != (e >> 1)) [[unlikely]] {
    return sqrt_of_double_edge(value, trap);
  }
  // As in sqrt: the significand with an even power of two outside. Its low
  // 11 bits are zero, so that shifting by 63 is shifting the high word's
  // value right by one, with nothing lost.
  const u128 rad = static_cast<u128>(((bits << 11) | top_bit) >> ((e & 1) == 0)) << 64;
  // The double root's 53-bit significand, as a number and as 64 bits of root.
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  const double sig53 = std::bit_cast<double>((rootBits & frac_mask) | (std::uint64_t{1023 + 52} << 52));
  const std::uint64_t guess = ((rootBits & frac_mask) | (std::uint64_t{1} << 52)) << 11;
  // The root s is guess + u with |u| <= 2^11 (2^10 when the hardware rounds
  // to nearest), so |rad - guess^2| < 2^76. One Newton step, guess + (rad -
  // guess^2) / (2 guess) = s + u^2 / (2 guess), overshoots s by 2^-42 at most.
  const auto miss = static_cast<std::int64_t>(static_cast<i128>(rad - static_cast<u128>(guess) * guess) >> 14);
  // Its correction (rad - guess^2) / 2^14 * 4 / sig53, in double to within
  // 2^-38, raised by 2^11 to keep it positive and by 1/2 + 2^-20: truncated,
  // it gives round(s) or round(s) + 1, never less.
  const double raised = static_cast<double>(miss) * (4.0 / sig53) + (0x1p11 + 0.5 + 0x1p-20);
  const std::uint64_t root = guess - 0x800 + static_cast<std::uint64_t>(static_cast<std::int64_t>(raised));
  // One too many exactly when rad - root^2 <= -root (see settle_root), without
  // a branch: which it is cannot be predicted. rad + root stays below 2^128.
  return pack(false, bias + (e >> 1), root - (rad + root <= static_cast<u128>(root) * root));
}

// The square root of a double rounded to the extended format and then to
// double: the value of to_double(sqrt_of_double(value)), reached sooner.
// The hardware's root r of the double is the answer whenever the extended
// root does not round to one of r's halfway points, and the remainder tells
// which: with rad, guess and u = sqrt(rad) - guess as in sqrt_of_double,
// |u| <= 2^11, so |rad - guess^2| = |u| (sqrt(rad) + guess) is at least
// (2^11 - 1)(guess - 2^10) when |u| >= 2^10 - 1/2. Below that bound the root
// rounded to 64 bits lies within 2^10 - 1 of guess, half a place of r less
// one, and rounds back to r. The rest (about one root in 2^11, and what
// sqrt_of_double leaves to its general way) goes the long way.
template <class Trap>
[[gnu::always_inline]] inline double root_to_double(double value, Trap trap) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto expD = static_cast<std::uint32_t>(bits >> 52);  // with the sign bit above it
  if (expD - 1 >= 0x7FE) [[unlikely]]
    return to_double(sqrt_of_double_edge(value, trap), trap);
  const std::int32_t e = static_cast<std::int32_t>(expD) - 1023;
  const double r = std::sqrt(value);
  const auto rootBits = std::bit_cast<std::uint64_t>(r);
  if (static_cast<std::int32_t>(rootBits >> 52) - 1023 != (e >> 1)) [[unlikely]] {
    return to_double(sqrt_of_double_edge(value, trap), trap);
  }
  const u128 rad = static_cast<u128>(((bits << 11) | top_bit) >> ((e & 1) == 0)) << 64;
  constexpr std::uint64_t frac_mask = (std::uint64_t{1} << 52) - 1;
  const std::uint64_t guess = ((rootBits & frac_mask) | (std::uint64_t{1} << 52)) << 11;
  // rad - guess^2 = u (sqrt(rad) + guess), exact.
  const auto miss = static_cast<i128>(rad - static_cast<u128>(guess) * guess);
  const u128 distance = static_cast<u128>(miss < 0 ? -miss : miss);
  const u128 bound =
      (static_cast<u128>(guess - 0x400) << 11) - (guess - 0x400);  // (2^11 - 1)(guess - 2^10)
  if (distance >= bound) [[unlikely]] {  // near a halfway point of r's: both roundings
    return to_double(sqrt_of_double(value, trap), trap);
  }
  return r;
}

// to_double for all but the results in the range of the normal doubles
// below the top binade.
template <class Trap>
[[gnu::noinline]] double to_double_edge(bool sign_a, std::int32_t exp_a, std::uint64_t sig_a, Trap trap) {
  const soft_ext a = pack(sign_a, exp_a, sig_a);  // handed in field by field, as in add_mags_any
  const std::uint64_t sign = static_cast<std::uint64_t>(a.sign()) << 63;
  if (a.exp() == 0) return std::bit_cast<double>(sign);  // zero, or far below half the least double
  const std::int32_t e = a.exp() - bias;
  if (e > 1023) [[unlikely]] {
    trap(Fault::overflow);
    return 0.0;
  }
  // Keep 53 bits of a normal double, fewer of a subnormal one (down to 2^-1074).
  const std::uint32_t shift = e >= -1022 ? 11 : static_cast<std::uint32_t>(-1011 - e);
  if (shift > 64) return std::bit_cast<double>(sign);  // below half the least double
  const u128 wide = (static_cast<u128>(a.sig()) << 64) >> shift;
  const auto kept = static_cast<std::uint64_t>(wide >> 64);
  // The kept significand's integer bit adds one to the exponent field, and a
  // carry of the rounding runs on into it: both are wanted.
  const std::uint64_t bits = (e >= -1022 ? static_cast<std::uint64_t>(e + 1022) << 52 : 0) + kept +
                            round_increment(kept, static_cast<std::uint64_t>(wide));
  if (bits >= 0x7FF0000000000000) [[unlikely]] {
    trap(Fault::overflow);
    return 0.0;
  }
  return std::bit_cast<double>(sign | bits);
}

template <class Trap>
constexpr double to_double(soft_ext a, Trap trap) {
  const std::int32_t e = a.exp() - bias;
  // The top binade, where the rounding may overflow, goes the long way too.
  if (static_cast<std::uint32_t>(e + 1022) > 2044) [[unlikely]] return to_double_edge(a.sign(), a.exp(), a.sig(), trap);
  // A normal double: 53 bits kept, 11 dropped. Rounded up when the dropped
  // bits + 2^10 - 1 + (kept & 1) reach 2^11 (as in round_increment).
  const std::uint64_t kept = a.sig() >> 11;
  const std::uint64_t up = ((a.sig() & 0x7FF) + 0x3FF + (kept & 1)) >> 11;
  const std::uint64_t bits = (static_cast<std::uint64_t>(e + 1022) << 52) + kept + up;
  return std::bit_cast<double>((static_cast<std::uint64_t>(a.sign()) << 63) | bits);
}

constexpr soft_ext from_uint(bool sign, std::uint64_t magnitude) {
  return from_scaled_integer(sign, magnitude, 0);
}

}  // namespace soft

inline soft_ext::soft_ext(double value) : soft_ext(soft::from_double(value, soft::die_on_fault{})) {}

template <std::integral I>
  requires(sizeof(I) <= 8)
constexpr soft_ext::soft_ext(I value) {
  if constexpr (std::is_signed_v<I>) {
    const bool negative = value < 0;
    const auto magnitude = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    *this = soft::from_uint(negative, negative ? 0 - magnitude : magnitude);
  } else {
    *this = soft::from_uint(false, static_cast<std::uint64_t>(value));
  }
}

[[gnu::always_inline]] inline soft_ext operator+(soft_ext a, soft_ext b) { return soft::add(a, b, soft::die_on_fault{}); }
[[gnu::always_inline]] inline soft_ext operator-(soft_ext a, soft_ext b) { return soft::sub(a, b, soft::die_on_fault{}); }
[[gnu::always_inline]] inline soft_ext operator*(soft_ext a, soft_ext b) { return soft::mul(a, b, soft::die_on_fault{}); }
[[gnu::always_inline]] inline soft_ext operator/(soft_ext a, soft_ext b) { return soft::div(a, b, soft::die_on_fault{}); }
inline soft_ext sqrt(soft_ext a) { return soft::sqrt(a, soft::die_on_fault{}); }
inline double to_double(soft_ext a) { return soft::to_double(a, soft::die_on_fault{}); }

}  // namespace numeric
