// Fixed-point formatting of the report's numbers: the exact value of a double
// with five decimals, as printf's "%15.5f" was meant to give it.
#pragma once

#include <string>

namespace selvorin {

// The value rounded to 5 decimals, or at its 18th significant digit where that
// is coarser (ties to even on the exact value); the places below the 18th
// significant digit print as zeros. A minus sign only when the rounded value
// is not zero. Right-aligned in `width` characters, wider when longer.
std::string fixed5(double value, int width = 15);

// The same appended to `text`.
void append_fixed5(std::string& text, double value, int width = 15);

}  // namespace selvorin
