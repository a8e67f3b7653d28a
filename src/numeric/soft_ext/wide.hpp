// The 128-bit integers of soft_ext (GCC's and Clang's unsigned __int128):
// products of two significands, a significand with the bits below it, the
// radicand of a root. The few helpers that work on them whole sit here.
#pragma once

#include <bit>
#include <cstdint>

namespace numeric {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

namespace soft {

// The exact product of two 64-bit integers.
constexpr u128 wide_product(std::uint64_t a, std::uint64_t b) { return static_cast<u128>(a) * b; }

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

}  // namespace soft
}  // namespace numeric
