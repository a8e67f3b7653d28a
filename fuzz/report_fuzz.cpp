// libFuzzer target: any bytes as a report. The reader refuses it with a
// ReportError or accepts it; what it accepts is drawn, in bounded time (the
// fuzzer's -timeout), with no sanitizer report and no number lost to the
// arithmetic in the picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "plot/picture.hpp"
#include "plot/report_reader.hpp"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                        std::size_t max_size);

namespace {

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The whole part of one number of the report made 300 to 311 digits long,
// "1" and a random digit first: around the largest double, 1.8e308 (309
// digits), which the mutations of single bytes and dictionary words would
// take long to reach.
std::size_t far_out(std::uint8_t* data, std::size_t size, std::size_t max_size,
                    std::minstd_rand& random) {
  std::vector<std::size_t> points;  // of numbers: a '.' after a digit
  for (std::size_t k = 1; k < size; ++k) {
    if (data[k] == '.' && is_digit(data[k - 1])) points.push_back(k);
  }
  if (points.empty()) return 0;
  const std::size_t point = points[random() % points.size()];
  std::size_t start = point;
  while (start > 0 && is_digit(data[start - 1])) --start;
  std::string digits(300 + random() % 12, random() % 2 == 0 ? '0' : '9');
  digits[0] = '1';
  digits[1] = static_cast<char>('0' + random() % 10);
  const std::size_t grown = size - (point - start) + digits.size();
  if (grown > max_size) return 0;
  std::memmove(data + start + digits.size(), data + point, size - point);
  std::memcpy(data + start, digits.data(), digits.size());
  return grown;
}

}  // namespace

// One mutation in eight makes a number far out; the others are libFuzzer's.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
  std::minstd_rand random(seed);
  if (random() % 8 == 0) {
    const std::size_t grown = far_out(data, size, max_size, random);
    if (grown != 0) return grown;
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  plot::ParsedReport report;
  try {
    report = plot::parse_report(text, "fuzz.txt");
  } catch (const plot::ReportError&) {
    return 0;
  }
  const std::string svg = plot::draw_picture(report, "fuzz.txt");
  // The picture's own words hold neither; a coordinate that overflowed does.
  if (svg.find("nan") != std::string::npos || svg.find("inf") != std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
