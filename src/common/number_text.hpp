// Numbers to text and back, exactly rounded, with or without the standard
// library's floating-point <charconv>: where it is missing (some C++ libraries
// have only the integer forms) the C library's snprintf and strtod do the
// same work. They are exactly rounded on glibc, musl and the C runtimes the
// programs are built for, and the programs never change the "C" locale they
// start in, so both give the same bytes.
#pragma once

#include <charconv>

namespace common {

// The largest precision the formatting functions accept [digits].
constexpr int largest_precision = 100;

// printf's "%.{precision}f": the exact value rounded to `precision` places.
std::to_chars_result format_fixed(char* first, char* last, double value, int precision);

// printf's "%.{precision}e": `precision` digits after the point.
std::to_chars_result format_scientific(char* first, char* last, double value, int precision);

// printf's "%.{precision}g", 1 <= precision.
std::to_chars_result format_general(char* first, char* last, double value, int precision);

// The shortest of "%.1g" to "%.17g" that reads back as the same double: the
// same bytes on every machine, whichever library does the work.
std::to_chars_result format_shortest(char* first, char* last, double value);

// std::from_chars for a double in its general form: a decimal number with an
// optional minus sign and exponent, "inf", "infinity" or "nan", exactly
// rounded; no leading blank or plus sign. A value beyond the range of a
// double, or so small that it rounds to zero, is result_out_of_range and
// leaves `value` as it was.
std::from_chars_result read_double(const char* first, const char* last, double& value);

// The C library's forms of the same, used where <charconv> lacks them. Here
// so that a test can hold them against the standard forms.
namespace fallback {
std::to_chars_result format_fixed(char* first, char* last, double value, int precision);
std::to_chars_result format_scientific(char* first, char* last, double value, int precision);
std::to_chars_result format_general(char* first, char* last, double value, int precision);
std::to_chars_result format_shortest(char* first, char* last, double value);
std::from_chars_result read_double(const char* first, const char* last, double& value);
}  // namespace fallback

}  // namespace common
