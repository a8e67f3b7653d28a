// The ticks of an axis: a round spacing, its multiples, and their labels.
#pragma once

#include <string>
#include <vector>

namespace svg {

// A tick spacing of 1, 2, 2.5 or 5 times a power of ten: the smallest that
// puts at most `most` ticks on a span of `span`; 0 when the span is not a
// positive finite number.
double tick_step(double span, int most);

// The multiples of `step` from lo to hi; none when there would be
// `tick_limit` or more.
constexpr int tick_limit = 10000;
std::vector<double> ticks(double lo, double hi, double step);

// A tick's value with as many decimals as `step` needs and a true minus sign;
// from a step of a million on (or a value a million times that), a mantissa
// and a power of ten, "2.5e153", so that no label runs to hundreds of digits.
constexpr double largest_fixed_tick = 1e6;
std::string tick_text(double value, double step);

}  // namespace svg
