/*
 * Reads a range from the command line's text and gives its values by index. Reading returns an
 * empty string on success, otherwise what is wrong, and the range may then be partly filled.
 */
#include "sweep/range.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "common/options.hpp"
#include "numeric/ext.hpp"

namespace sweep {

// Indexes beyond either end give that end. Descending ranges work alike: 1:0:5 at k = 1 is 0.75.
double Range::at(std::int64_t k) const {
  using T = numeric::ext;
  // The ends as given, whatever the arithmetic between them.
  if (k <= 0 || count <= 1) return first;
  // Returned untouched, so rounding cannot shift B; it also keeps the division below to a count of
  // at least 3.
  if (k >= count - 1) return last;
  // A + (B - A) k / (N - 1)
  const T value = T(first) + (T(last) - T(first)) * T(k) / T(count - 1);
  return numeric::to_double(value);
}

std::string read_range(std::string_view text, Range& range) {
  const std::size_t first_colon = text.find(':');
  if (first_colon == std::string_view::npos) {
    // A lone number is a range of one value with equal ends.
    range.count = 1;
    std::string wrong = common::read_number_option(text, range.first);
    range.last = range.first;
    return wrong;
  }
  const std::size_t second_colon = text.find(':', first_colon + 1);
  if (second_colon == std::string_view::npos) return "needs A:B:N (or a single number)";
  if (std::string wrong = common::read_number_option(text.substr(0, first_colon), range.first);
      !wrong.empty()) {
    return "A is " + wrong;
  }
  const std::string_view b = text.substr(first_colon + 1, second_colon - first_colon - 1);
  if (std::string wrong = common::read_number_option(b, range.last); !wrong.empty())
    return "B is " + wrong;
  if (std::string wrong =
          common::read_count_option(text.substr(second_colon + 1), 1, 100'000'000, range.count);
      !wrong.empty()) {
    return "N " + wrong;
  }
  return "";
}

}  // namespace sweep
