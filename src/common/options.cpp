/*
 * Reads command lines through getopt_long, words the complaints about what it refuses, and checks
 * numeric values. getopt's globals `optind` and `optopt` are the shared state: the functions that
 * explain a refusal read them, so they must be called before the next option is read.
 * `OptionReader` resets the scan when constructed and handles help and version itself, handing
 * other codes to the caller. The number readers return an empty string for success and a message
 * otherwise.
 */
#include "common/options.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "common/number_text.hpp"

#include "selvorin_version.hpp"

namespace common {

namespace {

// Entries with a `flag` do not count, because for them getopt_long stores `val` through the
// pointer and returns 0. The table must end with an entry whose name is null.
bool is_long_value(int value, const option* long_options) {
  for (const option* o = long_options; o->name != nullptr; ++o) {
    if (o->flag == nullptr && o->val == value) return true;
  }
  return false;
}

// The braces make a string of two characters; parentheses would mean a count of 45, the code of
// '-', and a character to repeat.
std::string short_spelling(int value) { return std::string{'-', static_cast<char>(value)}; }

}  // namespace

int next_option(int argc, char** argv, const char* shorts, const option* longs, int* index) {
  const int got = ::getopt_long(argc, argv, shorts, longs, index);
  // The bounds are checked because `argv[optind - 1]` is read next.
  if (got != ':' || optind < 1 || optind > argc) return got;
  // A value missing is never written with '=': "--output=" gives an empty one.
  const std::string_view word = argv[optind - 1];
  // "--version=2" turns from ':' into '?', while "--output" without a value, or a short option,
  // stays ':'.
  return word.starts_with("--") && word.find('=') != std::string_view::npos ? '?' : got;
}

std::string refused_option(int returned, int argc, char** argv, const option* long_options) {
  if (returned == ':') {
    // A value missing: the option was the last word of the command line.
    const std::string_view last = argc > 0 ? argv[argc - 1] : "";
    // In a cluster such as "-vo" the last word is not the option's own spelling, so a short option
    // is rebuilt from `optopt` as "-o".
    return last.starts_with("--") ? std::string(last) : short_spelling(optopt);
  }
  // '?': a short option of another letter, or a long option unknown (optopt
  // 0), ambiguous, or given a value it does not take (optopt its value).
  if (optopt != 0 && !is_long_value(optopt, long_options)) return short_spelling(optopt);
  return optind > 0 && optind <= argc ? std::string(argv[optind - 1]) : std::string();
}

std::optional<std::string> value_not_taken(const char* word, const option* long_options) {
  const std::string_view spelled = word != nullptr ? word : "";
  if (optopt == 0 || !spelled.starts_with("--") || spelled.find('=') == std::string_view::npos) {
    return std::nullopt;
  }
  // optopt is the value of the option it was taken for, perhaps shortened.
  for (const option* o = long_options; o->name != nullptr; ++o) {
    // Matched by code and not by name, since getopt_long accepts unambiguous prefixes: "--vers=2"
    // is reported under the full name "--version".
    if (o->flag == nullptr && o->val == optopt && o->has_arg == no_argument) {
      return std::string("option '--") + o->name + "' takes no value (" + std::string(spelled) +
             ")";
    }
  }
  return std::nullopt;
}

std::string unknown_option(int argc, char** argv, const option* long_options) {
  const std::string word = refused_option('?', argc, argv, long_options);
  if (std::optional<std::string> complaint = value_not_taken(word.c_str(), long_options)) {
    return *complaint;
  }
  return "unknown option '" + word + "'";
}

OptionReader::OptionReader(int argc, char** argv, const char* shorts, const option* longs)
    : argc_(argc), argv_(argv), shorts_(shorts), longs_(longs) {
  opterr = 0;  // the complaints are the program's own
  // getopt's position is global to the process, so two readers cannot take turns; one must finish
  // before the next is constructed.
  optind = 1;
}

int OptionReader::next() {
  for (;;) {
    // getopt_long sets the index only for long options; without the reset a short option would
    // show the index of an earlier long one.
    index_ = -1;
    const int got = next_option(argc_, argv_, shorts_, longs_, &index_);
    if (got == 'h') {
      // The loop goes on after help or version, so a refused option later in the line is still
      // returned.
      help = true;
    } else if (got == version_code) {
      version = true;
    } else {
      return got;
    }
  }
}

bool flushed_standard_output(const char* program) {
  // ferror also catches a write that failed earlier, when the buffer filled, which a last
  // successful fflush would not show.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  if (errno == EPIPE) return true;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno));
  return false;
}

int print_help(const char* program, const std::string& usage, int cannot_write) {
  std::fputs(usage.c_str(), stdout);
  return flushed_standard_output(program) ? 0 : cannot_write;
}

int print_version(const char* program, int cannot_write) {
  std::printf("%s %s\n", program, selvorin::version);
  return flushed_standard_output(program) ? 0 : cannot_write;
}

int refused_command_line(const char* program, int status) {
  std::fprintf(stderr, "Try '%s --help'.\n", program);
  return status;
}

std::string read_number_option(std::string_view text, double& value) {
  // `read_double` refuses a plus sign, so one is removed here. In "+-1" it stays, or the text
  // would pass as -1.
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = read_double(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return "beyond the range of a double";
  if (error != std::errc() || end != text.data() + text.size()) return "not a number";
  // "inf" and "nan" are read without error, so they are turned away here, after `value` has been
  // written.
  if (!std::isfinite(value)) return "not a finite number";
  return "";
}

std::string read_count_option(std::string_view text, std::int64_t least, std::int64_t most,
                              std::int64_t& value) {
  if (text.starts_with('+')) text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = error == std::errc() && end == text.data() + text.size();
  // With limits 1 and 1000, "1001" and a number too long for 64 bits get the same message, but
  // "12x" is not a whole number. `value` may already hold the number outside the limits, so
  // callers should use it only when the result is empty.
  if (error == std::errc::result_out_of_range || (whole && (value < least || value > most))) {
    return "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  }
  if (!whole) return "not a whole number";
  return "";
}

std::string long_option_name(const std::vector<option>& longs, int code) {
  for (const option& o : longs) {
    // The null check passes over a terminating entry, so the vector may include one.
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  return "?";
}

}  // namespace common
