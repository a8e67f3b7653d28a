// The double nearest a decimal number, ties to even, decided exactly with
// big integers: whatever the C or C++ library's reading gives (libstdc++ 12's
// from_chars on i686 is one ulp off for some 16-digit decimals with large
// exponents), this is the one that counts, so that a number's text reads as
// the same double on every machine.
#pragma once

namespace common {

struct NearestDouble {
  double value;       // >= 0; set when !out_of_range
  bool out_of_range;  // beyond the largest double, or rounds to zero
};

// The decimal in [first, last): digits with an optional point (at least one
// digit) and an optional exponent "e" or "E", sign, digits; no sign of its
// own. `guess` is a reading of it within a few ulps (the library's), or any
// value where that reading said it is out of range.
NearestDouble nearest_double(const char* first, const char* last, double guess);

}  // namespace common
