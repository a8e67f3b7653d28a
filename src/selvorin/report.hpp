// The report file: a header, one trace row of the position every ten steps,
// and the results of the two searches in normalized and real units. Written
// through one buffered stream in a single pass; every line ends in CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "selvorin/searches.hpp"

namespace selvorin {

constexpr const char* report_name = "selvorin.txt";

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report();

  // Creates or empties the file. False when it cannot be created; error()
  // then tells why.
  bool open(const char* path);
  void header();
  // "%5d   %15.5f   %15.5f" with the step number and the position.
  void trace_row(std::int16_t i, double x, double y);
  void summary(const Searches& searches);
  // Closes the file. False when any write or the close failed.
  bool close();

  // errno of the first failure, 0 when none.
  int error() const { return error_; }

 private:
  // Writes text, each "\n" as CR LF.
  void put(std::string_view text);
  void note_failure();

  std::FILE* output_ = nullptr;
  int error_ = 0;
};

// Summary lines 1 to 20 of the report, with "\n" line ends.
std::string summary_text(const Searches& searches);

}  // namespace selvorin
