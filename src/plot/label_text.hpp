// Numbers in the orbit picture's words: miles with commas, days of a step.
#pragma once

#include <string>

namespace plot {

// A whole number with commas between thousands: "238,000".
std::string with_commas(double whole_number);

// Miles on a scale bar: with commas, or as "5e154" where that would run long.
std::string miles_text(double miles);

// The time of step `step` of the run [days], two decimals.
std::string days_text(int step);

}  // namespace plot
