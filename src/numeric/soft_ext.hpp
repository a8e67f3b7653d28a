// soft_ext: the x87 extended format in software, bit for bit, for machines
// whose long double is something else. The format and its helpers
// (soft_ext/format.hpp; the 128-bit integers of numeric/u128.hpp), rounding
// and the conversions to double (round.hpp), addition (add.hpp),
// multiplication, division and root (mul_div_root.hpp), and the run's fused
// operations on doubles (fused.hpp); here the operators the run's
// expressions use.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "numeric/soft_ext/add.hpp"
#include "numeric/soft_ext/estimated.hpp"
#include "numeric/soft_ext/format.hpp"
#include "numeric/soft_ext/fused.hpp"
#include "numeric/soft_ext/mul_div_root.hpp"
#include "numeric/soft_ext/round.hpp"

namespace numeric {

inline soft_ext::soft_ext(double value)
    : soft_ext(soft::from_double(value, soft::die_on_fault{})) {}

template <std::integral I>
requires(sizeof(I) <= 8) constexpr soft_ext::soft_ext(I value) {
  if constexpr (std::is_signed_v<I>) {
    const bool negative = value < 0;
    const auto magnitude = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    *this = soft::from_uint(negative, negative ? 0 - magnitude : magnitude);
  } else {
    *this = soft::from_uint(false, static_cast<std::uint64_t>(value));
  }
}

[[gnu::always_inline]] inline soft_ext operator+(soft_ext a, soft_ext b) {
  return soft::add(a, b, soft::die_on_fault{});
}
[[gnu::always_inline]] inline soft_ext operator-(soft_ext a, soft_ext b) {
  return soft::sub(a, b, soft::die_on_fault{});
}
[[gnu::always_inline]] inline soft_ext operator*(soft_ext a, soft_ext b) {
  return soft::mul(a, b, soft::die_on_fault{});
}
// A double factor as such (not an integer converted to double).
template <std::same_as<double> D>
[[gnu::always_inline]] inline soft_ext operator*(soft_ext a, D b) {
  return soft::mul_by_double(a, b, soft::die_on_fault{});
}
[[gnu::always_inline]] inline soft_ext operator/(soft_ext a, soft_ext b) {
  return soft::div(a, b, soft::die_on_fault{});
}
inline soft_ext sqrt(soft_ext a) { return soft::sqrt(a, soft::die_on_fault{}); }
inline double to_double(soft_ext a) { return soft::to_double(a, soft::die_on_fault{}); }

}  // namespace numeric
