#include "svg/number.hpp"

#include <cstdio>
#include <string_view>

namespace svg {

std::string num(double value) {
  char text[400];  // "%.2f" of the largest double has 312 characters
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::string_view(text) == "-0.00" ? "0.00" : text;
}

std::string printed(const char* pattern, double value) {
  char text[400];  // "%.2f" of the largest double has 312 characters
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace svg
