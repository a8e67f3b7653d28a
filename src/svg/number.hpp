// Numbers in the document: coordinates in one form, other values as a
// printf pattern gives them.
#pragma once

#include <string>

namespace svg {

// A coordinate or a length [px]: two decimals, "0.00" for a negative zero.
std::string num(double value);

// `value` as the printf pattern gives it ("%.4f", "%g", "%.17g").
std::string printed(const char* pattern, double value);

}  // namespace svg
