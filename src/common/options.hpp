// The command lines of the programs, read with getopt_long: what it refused,
// in the user's own spelling.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <getopt.h>

namespace common {

// getopt_long(argc, argv, shorts, longs, index), with the same verdict from
// every C library: a value given to a long option that takes none
// ("--version=2") is '?', as glibc has it, where the BSDs' and MinGW-w64's
// answer ':' when `shorts` begins with ':' (their answer for a value
// missing, too).
int next_option(int argc, char** argv, const char* shorts, const option* longs,
                int* index = nullptr);

// After getopt_long (called with opterr 0 and ':' first in its short
// options) returned '?' or ':', the option as the user wrote it: "-x",
// "--verbose", "--version=2" (a value for an option that takes none), or
// "--output" / "-o" when the value is missing (':').
std::string refused_option(int returned, int argc, char** argv, const option* long_options);

// After getopt_long returned '?' or ':': for a value given to a long option
// that takes none (glibc returns '?' for it, the BSD and MinGW getopt_long
// ':'), the complaint "option '--version' takes no value (--vers=2)";
// nothing otherwise.
std::optional<std::string> value_not_taken(const char* word, const option* long_options);

// After getopt_long returned '?': the complaint, "unknown option '-x'", or
// that of value_not_taken.
std::string unknown_option(int argc, char** argv, const option* long_options);

}  // namespace common

namespace common {

// A number of the command line, read exactly as a C or Python program reads
// it; a plus sign is allowed. Empty when it is one, else what is wrong
// ("not a number", "beyond the range of a double", "not a finite number").
std::string read_number_option(std::string_view text, double& value);

}  // namespace common
