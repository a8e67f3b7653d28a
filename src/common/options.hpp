// The command lines of the programs, read with getopt_long: the options every
// program takes (-h/--help, --version) and what they print, and what
// getopt_long refused, in the user's own spelling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// -h/--help and --version, which every program takes: the entries of its long
// options (its short options hold 'h'), --version's code past those of the
// program's own long options (256 on).
constexpr int version_code = 0x10000;
constexpr option help_option = {"help", no_argument, nullptr, 'h'};
constexpr option version_option = {"version", no_argument, nullptr, version_code};

// A program's command line, read with next_option from the first word after
// the program's name, the complaints the program's own (opterr 0).
class OptionReader {
 public:
  OptionReader(int argc, char** argv, const char* shorts, const option* longs);

  // The next option's code as next_option gives it ('?' or ':' for one
  // refused), -1 after the last; -h/--help and --version are taken on the
  // way, into `help` and `version`.
  int next();

  // The long option last read, as its index in the long options; -1 for a
  // short one.
  int index() const { return index_; }

  bool help = false;     // -h or --help was given
  bool version = false;  // --version was given

 private:
  int argc_;
  char** argv_;
  const char* shorts_;
  const option* longs_;
  int index_ = -1;
};

// Flushes standard output; a failure is said on standard error, "PROGRAM:
// cannot write to standard output: REASON". A reader that closed its pipe
// early (as `| head` does) is no failure: it wanted no more.
bool flushed_standard_output(const char* program);

// The help, or "PROGRAM VERSION", on standard output, for --help or
// --version: the status 0, or `cannot_write` where standard output cannot
// be written (after flushed_standard_output's complaint).
int print_help(const char* program, const std::string& usage, int cannot_write);
int print_version(const char* program, int cannot_write);

// After the complaint about a command line: "Try 'PROGRAM --help'." on
// standard error; `status`, to end with.
int refused_command_line(const char* program, int status);

}  // namespace common

namespace common {

// A number of the command line, read exactly as a C or Python program reads
// it; a plus sign is allowed. Empty when it is one, else what is wrong
// ("not a number", "beyond the range of a double", "not a finite number").
std::string read_number_option(std::string_view text, double& value);

// A whole number of the command line from `least` to `most`; a plus sign is
// allowed. Empty when it is one, else what is wrong ("not a whole number",
// "must be a whole number from 1 to 1000").
std::string read_count_option(std::string_view text, std::int64_t least, std::int64_t most,
                              std::int64_t& value);

// The same into a narrower whole type.
template <class Int>
std::string read_count_option(std::string_view text, Int least, Int most, Int& value) {
  std::int64_t wide = 0;
  std::string wrong = read_count_option(text, least, most, wide);
  if (wrong.empty()) value = static_cast<Int>(wide);
  return wrong;
}

// "--NAME" of the long option whose code is `code`, "?" where none is.
std::string long_option_name(const std::vector<option>& longs, int code);

}  // namespace common
