// The cases' random source: the same sequence on every machine and with
// every compiler, as long as each call is a statement or an operand of its
// own (C++ leaves the order of a call's arguments open).
#pragma once

#include <cstdint>

namespace numeric::cases {

// splitmix64: a small generator with the same sequence everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  // A significand of random runs of ones and zeros: long carries and long
  // cancellations turn up far more often than with uniform bits.
  std::uint64_t runs() {
    std::uint64_t sig = 0;
    int bit = 63;
    bool one = (next() & 1) != 0;
    while (bit >= 0) {
      const int length = 1 + static_cast<int>(below(next() & 1 ? 4 : 24));
      for (int k = 0; k < length && bit >= 0; ++k, --bit) {
        if (one) sig |= std::uint64_t{1} << bit;
      }
      one = !one;
    }
    return sig;
  }

 private:
  std::uint64_t state_;
};

}  // namespace numeric::cases
