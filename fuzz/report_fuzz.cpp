// libFuzzer target: any bytes as a report. The reader refuses it with a
// ReportError or accepts it; what it accepts is drawn, in bounded time (the
// fuzzer's -timeout), with no sanitizer report and no number lost to the
// arithmetic in the picture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plot/picture.hpp"
#include "plot/report_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  plot::Report report;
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
