// A range of starts on one coordinate, A:B:N on the command line: N values
// from A to B, evenly spaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sweep {

struct Range {
  double first = 0;        // A
  double last = 0;         // B
  std::int64_t count = 1;  // N, 1 or more; with 1, A alone

  // Value k of 0 to count - 1: A + (B - A) k / (N - 1) in the extended
  // type, rounded to double; A for k = 0, B for k = N - 1.
  double at(std::int64_t k) const;
};

// Reads "A:B:N" (or a single number A, a range of one); empty when it is
// one, else what is wrong.
std::string read_range(std::string_view text, Range& range);

}  // namespace sweep
