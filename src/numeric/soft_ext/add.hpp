// Addition and subtraction: a fast path inline for operands whose bits meet
// in one 128-bit window, the general way out of line; either finished in the
// extended format or rounded on to double in one go.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "numeric/soft_ext/round.hpp"

namespace numeric::soft {

// |a| + |b|, with the sign of both: every case. The
// operands come field by field, as the inlined fast path holds them apart:
// nothing is packed on the way in. (Only the magnitude of b is read.)
template <class Trap>
[[gnu::noinline]] soft_ext add_mags_edge(std::uint64_t sig_a, std::int32_t exp_a,
                                         std::uint64_t sig_b, std::int32_t exp_b, bool sign,
                                         Trap trap) {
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
    const u128 sum = wide::add(wide::widen(sigA), wide::widen(sigB));
    if (wide::high(sum) == 0) {
      // Both were at most the smallest normal: exact, subnormal or just normal.
      const std::uint64_t sigZ = wide::low(sum);
      return pack(sign, (sigZ & top_bit) != 0 ? expA : 0, sigZ);
    }
    return round_pack(sign, expA + 1, wide::low(wide::shift_right(sum, 1)), wide::low(sum) << 63,
                      trap);
  }
  // a is normal here; b is aligned to it, its lowest bits kept as a sticky bit.
  const u128 alignedB = wide::shift_right_jam(wide::make(sigB, 0), expDiff);
  const u128 hiZ = wide::add(wide::widen(sigA), wide::widen(wide::high(alignedB)));
  const std::uint64_t extraZ = wide::low(alignedB);
  // A carry into the next binade (carry = 1) moves everything down a bit;
  // without a branch, as it comes and goes with the data.
  const std::uint64_t carry = wide::high(hiZ);
  const std::uint64_t sigZ = wide::low(wide::shift_right(hiZ, static_cast<unsigned>(carry)));
  const std::uint64_t shiftedExtra =
      (extraZ >> carry) | (extraZ & carry) | ((wide::low(hiZ) << 63) & (0 - carry));
  return round_pack(sign, expA + static_cast<std::int32_t>(carry), sigZ, shiftedExtra, trap);
}

// |a| - |b|, with the sign of a (flipped if |b| is the larger): every case. The
// operands come field by field, as the inlined fast path holds them apart:
// nothing is packed on the way in. (Only the magnitude of b is read.)
template <class Trap>
[[gnu::noinline]] soft_ext sub_mags_edge(std::uint64_t sig_a, std::int32_t exp_a,
                                         std::uint64_t sig_b, std::int32_t exp_b, bool sign,
                                         Trap trap) {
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
  u128 diff = wide::sub(wide::make(sigA, 0), wide::shift_right_jam(wide::make(sigB, 0), expDiff));
  const int shift = wide::countl_zero(diff);
  diff = wide::shift_left(diff, static_cast<unsigned>(shift));
  return round_pack(sign, expA - shift, wide::high(diff), wide::low(diff), trap);
}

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
    // Outside the double's range, the long way: there the first rounding may
    // overflow or denormalize, the second overflow or lose bits.
    if (!in_double_range(e)) [[unlikely]] {
      return to_double(round_pack(sign, exp, sig, extra, trap), trap);
    }
    // To 64 bits, as round_pack does, then to 53, as to_double does; in
    // the top binade of the range a carry of the first stays in range.
    return round_normal_to_double(sign, e, sig, round_increment(sig, extra));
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
    return Finish::from(add_mags_edge(a.sig(), a.exp(), b.sig(), b.exp(), sign, trap), trap);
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
  const std::uint64_t extraZ =
      carry ? (sum << 63) | static_cast<std::uint64_t>(extraB != 0) : extraB;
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
    return Finish::from(sub_mags_edge(a.sig(), a.exp(), b.sig(), b.exp(), sign, trap), trap);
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
  const u128 z = wide::shift_left(wide::make(sigZ, extraZ), static_cast<unsigned>(shift));
  return Finish::round(sign, expA - shift, wide::high(z), wide::low(z), trap);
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

// a + b and a - b rounded to the extended format and then to double, into
// slot: slot = to_double(add(a, b)) and slot = to_double(sub(a, b)), in one go.
template <class Trap>
[[gnu::always_inline]] constexpr void store_sum(double& slot, soft_ext a, soft_ext b, Trap trap) {
  slot = add<then_to_double>(a, b, trap);
}
// The same for a double x: slot = to_double(add(a, soft_ext(x))). First the
// run's common case, a state's slot and its increment: both normal and x the
// larger by 2 to 63 binades, so that nothing is swapped and a difference
// loses one leading bit at most. The rest goes the general way.
template <class Trap>
[[gnu::always_inline]] inline void store_sum(double& slot, soft_ext a, double x, Trap trap) {
  const double_bits dX(x);
  const auto expDiff = static_cast<std::uint32_t>(extended_exp(dX.biased_exponent()) - a.exp());
  if (!dX.is_normal() || a.exp() == 0 || expDiff - 2 >= 62) [[unlikely]] {
    slot = add<then_to_double>(a, from_double(x, trap), trap);
    return;
  }
  const std::int32_t expX = a.exp() + static_cast<std::int32_t>(expDiff);
  const std::uint64_t sigX = dX.sig64();
  // a's bits shifted out land at the top of the extra word.
  const std::uint64_t hiA = a.sig() >> expDiff, extraA = (a.sig() << 1) << (63 - expDiff);
  if (dX.sign() == a.sign()) {
    // A carry into the next binade moves everything down a bit, as in add_mags.
    const std::uint64_t sum = sigX + hiA;
    const bool carry = sum < sigX;
    const std::uint64_t sigZ = carry ? (sum >> 1) | top_bit : sum;
    const std::uint64_t extraZ =
        carry ? (sum << 63) | static_cast<std::uint64_t>(extraA != 0) : extraA;
    slot = then_to_double::round(a.sign(), expX + carry, sigZ, extraZ, trap);
    return;
  }
  // |x| - |a|, exact, above 2^62 2^(expX - bias - 63): one bit of
  // normalization at most.
  const std::uint64_t extraZ = 0 - extraA;
  const std::uint64_t sigZ = sigX - hiA - (extraA != 0);
  const bool below = sigZ < top_bit;
  slot = then_to_double::round(dX.sign(), expX - below, below ? (sigZ << 1) | (extraZ >> 63) : sigZ,
                               extraZ << below, trap);
}

// store_sum of two values that are +0 or positive, as squares are: their
// magnitudes added without looking at the signs.
template <class Trap>
[[gnu::always_inline]] inline void store_sum_of_squares(double& slot, soft_ext a, soft_ext b,
                                                        Trap trap) {
  slot = add_mags<then_to_double>(a, b, false, trap);
}

template <class Trap>
[[gnu::always_inline]] constexpr void store_difference(double& slot, soft_ext a, soft_ext b,
                                                       Trap trap) {
  slot = sub<then_to_double>(a, b, trap);
}

}  // namespace numeric::soft
