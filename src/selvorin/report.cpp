#include "selvorin/report.hpp"

#include <cerrno>

#include "selvorin/constants.hpp"
#include "selvorin/fixed.hpp"

using numeric::ext;
using numeric::to_double;

namespace selvorin {

namespace {

constexpr std::string_view header_lines[] = {
    " **** Selvorin ****\n\n",
    "step value = 0.001 time units\n",
    "values printed out every ten 0.001 time units =\n",
    "      4.35 * 10 * 0.001 days = .0435 days = 62.64 minutes\n\n",
    " i              x              y\n",
};

// Each conversion is evaluated in extended precision from the stored value
// and rounded to double once, for formatting.
double time_units(std::int16_t step) {  // s / 1000
  return to_double(ext(step) / steps_per_time_unit);
}
double days(std::int16_t step) {  // (s / 1000) * 4.35
  return to_double(ext(step) / steps_per_time_unit * days_per_time_unit);
}
double miles(double d) {  // d * 238000
  return to_double(ext(d) * miles_per_distance_unit);
}
double miles_above_surface(double d) {  // d * 238000 - 4000
  return to_double(ext(d) * miles_per_distance_unit - earth_radius_miles);
}

std::string line(std::string_view before, double value, std::string_view after = "") {
  std::string text(before);
  text += fixed5(value);
  text += after;
  text += '\n';
  return text;
}

// The time of a step, normalized and in days.
std::string time_lines(std::int16_t step) {
  return line("normalized time (1 time unit = 4.35 days) : ", time_units(step)) +
         line("real time : ", days(step), " days");
}

// A distance in distance units and in miles.
std::string distance_lines(double d) {
  return line("normalized distance (1 distance unit = 238,000 miles) : ", d) +
         line("real distance : ", miles(d), " miles");
}

}  // namespace

std::string summary_text(const Searches& s) {
  std::string text;
  text += "Closest approach to Earth (perigee):\n";
  text += "===========================\n";
  text += time_lines(s.mintime);
  text += "Distance to center of Earth at perigee:\n";
  text += "---------------------------------------\n";
  text += distance_lines(s.minmag);
  text += "Distance to surface of Earth (R=4000 miles) at perigee:\n";
  text += "-------------------------------------------------------\n";
  text += line("real distance : ", miles_above_surface(s.minmag), " miles");
  text += "\n\n\n";
  text += "Closest approach to original position:\n";
  text += "======================================\n";
  text += time_lines(s.minclos);
  text += "Distance to original position at this time:\n";
  text += "-------------------------------------------\n";
  text += distance_lines(s.closmag);
  return text;
}

Report::~Report() {
  if (output_ != nullptr) std::fclose(output_);
}

bool Report::open(const char* path) {
  errno = 0;
  // Binary mode: the report's line ends are CR LF on every platform.
  output_ = std::fopen(path, "wb");
  if (output_ == nullptr) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

void Report::header() {
  for (const std::string_view text : header_lines) put(text);
}

void Report::trace_row(std::int16_t i, double x, double y) {
  char step[16];
  std::snprintf(step, sizeof step, "%5d", static_cast<int>(i));
  std::string text(step);
  text += "   ";
  text += fixed5(x);
  text += "   ";
  text += fixed5(y);
  text += '\n';
  put(text);
}

void Report::summary(const Searches& searches) { put(summary_text(searches)); }

bool Report::close() {
  if (output_ == nullptr) return error_ == 0;
  if (std::fflush(output_) != 0) note_failure();
  if (std::ferror(output_) != 0 && error_ == 0) error_ = EIO;
  if (std::fclose(output_) != 0) note_failure();
  output_ = nullptr;
  return error_ == 0;
}

void Report::put(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view piece = text.substr(0, end);
    if (!piece.empty() && std::fwrite(piece.data(), 1, piece.size(), output_) != piece.size()) {
      note_failure();
    }
    if (end == std::string_view::npos) return;
    if (std::fwrite("\r\n", 1, 2, output_) != 2) note_failure();
    text.remove_prefix(end + 1);
  }
}

void Report::note_failure() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

}  // namespace selvorin
