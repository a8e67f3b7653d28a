// The fields of a double, read from its bit pattern: sign (bit 63), biased
// exponent (bits 52-62, bias 1023) and stored fraction (bits 0-51). The one
// place that knows the layout; soft_ext and the x87's shortcuts read doubles
// only through it.
#pragma once

#include <cstdint>

#include "numeric/bit_cast.hpp"

namespace numeric {

class double_bits {
 public:
  static constexpr std::int32_t bias = 1023;
  static constexpr std::uint32_t max_field = 0x7FF;  // infinities and NaNs
  static constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
  static constexpr std::uint64_t unit = std::uint64_t{1} << 52;  // a normal double's integer bit

  constexpr explicit double_bits(double value) : bits_(bit_cast<std::uint64_t>(value)) {}
  // The double of a pattern, for the fields written out.
  static constexpr double double_of(std::uint64_t bits) { return bit_cast<double>(bits); }

  constexpr std::uint64_t bits() const { return bits_; }
  constexpr bool sign() const { return (bits_ >> 63) != 0; }
  // All ones for a negative double, 0 for a positive one.
  constexpr std::uint64_t sign_mask() const {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(bits_) >> 63);
  }
  // The biased exponent: 0 for zeros and subnormals, max_field for
  // infinities and NaNs.
  constexpr std::uint32_t biased_exponent() const {
    return static_cast<std::uint32_t>(bits_ >> 52) & max_field;
  }
  // The sign and the exponent together, the sign bit above the exponent's 11:
  // a negative double's is above max_field.
  constexpr std::uint32_t sign_and_exponent() const {
    return static_cast<std::uint32_t>(bits_ >> 52);
  }
  constexpr std::uint64_t fraction() const { return bits_ & fraction_mask; }

  // Whether a biased exponent is that of a normal double (1 to 0x7FE): one
  // unsigned comparison.
  static constexpr bool normal_exponent(std::uint32_t field) { return field - 1 < max_field - 1; }
  constexpr bool is_normal() const { return normal_exponent(biased_exponent()); }
  // Normal and positive: sign and exponent taken together in one comparison.
  constexpr bool is_positive_normal() const { return normal_exponent(sign_and_exponent()); }
  constexpr bool is_finite() const { return biased_exponent() != max_field; }

  // A normal double's significand with its integer bit: 53 bits.
  constexpr std::uint64_t sig53() const { return fraction() | unit; }
  // The same at the top of 64 bits, as the x87 extended format holds it.
  constexpr std::uint64_t sig64() const { return (bits_ << 11) | (std::uint64_t{1} << 63); }

 private:
  std::uint64_t bits_;
};

}  // namespace numeric
