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
#include <concepts>
#include <cstdint>

#include "numeric/double_bits.hpp"
#include "numeric/fault.hpp"

namespace numeric {

class soft_ext {
 public:
  constexpr soft_ext() = default;  // +0

  // Exact. A NaN or an infinity is an invalid operation. Implicit, as the
  // run's mixed expressions (ext(x) + mu, ext(h) / 6) need.
  soft_ext(double value);

  // Exact for every integer up to 64 bits.
  template <std::integral I>
  requires(sizeof(I) <= 8) constexpr soft_ext(I value);

  // A hardware long double must not slip in through a silent rounding to double.
  soft_ext(long double) = delete;

  // The x87 bit pattern: bit 15 of sign_exp is the sign, bits 0-14 the biased
  // exponent. The caller hands in a canonical finite pattern.
  static constexpr soft_ext from_bits(std::uint16_t sign_exp, std::uint64_t sig) {
    return from_fields((sign_exp >> 15) != 0, sign_exp & 0x7FFF, sig);
  }
  constexpr std::uint16_t sign_exp() const {
    return static_cast<std::uint16_t>((static_cast<unsigned>(sign_) << 15) |
                                      static_cast<unsigned>(exp_));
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

}  // namespace soft
}  // namespace numeric
