// Numbers in the orbit picture's words: miles with commas, days of a step,
// and the form of the tick labels, "2.5e153", where others would run long.
// Negative values have a true minus sign, as the tick labels do.
#pragma once

#include <string>

namespace plot {

// From this magnitude on a label's number is written as a mantissa and a
// power of ten: "999,999,999,999" is the longest with commas.
constexpr double largest_plain_label = 1e12;

// `value` as a mantissa and a power of ten with the fewest digits that read
// back as the same double: "2.5e153", "\u22121.2345678901234568e20"; "?" when
// it is not a finite number.
std::string exponent_text(double value);

// `value` rounded to a whole number, with commas between thousands:
// "238,000", "\u2212123,456"; in the exponent form from largest_plain_label on.
std::string with_commas(double value);

// `value` with `decimals` decimals, "6.36"; in the exponent form from
// largest_plain_label on.
std::string decimal_text(double value, int decimals);

// Miles on a scale bar: with commas, or as "5e154" where that would run long.
std::string miles_text(double miles);

// `value` in the fewest digits that read back as the same double, "0.994",
// "\u22122.0015851063790824", "1e-05".
std::string shortest_text(double value);

}  // namespace plot
