// Writing the report: a header, one trace row of the position every `every`
// steps, and the results of the two searches in normalized and real units,
// in the form of report_form.hpp. Written through one buffered stream in a
// single pass; every line ends in CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/stream_file.hpp"
#include "selvorin/report_form.hpp"
#include "selvorin/searches.hpp"

namespace selvorin {

constexpr const char* report_name = "selvorin.txt";

class ReportWriter {
 public:
  // Creates or empties the file. False when it cannot be created; error()
  // then tells why.
  bool open(const char* path) { return file_.open(path); }
  // Writes to a descriptor already open (common::StreamFile::attach), which
  // close() flushes but leaves open.
  void attach(int fd) { file_.attach(fd); }

  void header(const RunNumbers& run = RunNumbers());
  // The header of a run in the system `choice`.
  void header(const RunNumbers& run, const systems::Choice& choice);
  // "%5d   %15.5f   %15.5f" with the step number and the position.
  void trace_row(std::int64_t i, double x, double y);
  // The two searches of a run of step h [time units].
  template <class Step>
  void summary(const SearchesOver<Step>& searches, double h = step_size);
  // The same in the system's names and units.
  template <class Step>
  void summary(const SearchesOver<Step>& searches, double h, const systems::Choice& choice);
  // A line of its own (report_form.hpp's forms), "\n" ends as CR LF.
  void line(std::string_view text);
  // Closes the file. False when any write or the close failed.
  bool close() { return file_.close(); }

  // True until a write fails.
  bool ok() const { return file_.ok(); }
  // errno of the first failure, 0 when none.
  int error() const { return file_.error(); }

 private:
  // Writes text, each "\n" as CR LF.
  void put(std::string_view text);

  common::StreamFile file_;
};

// Summary lines 1 to 20 of the report, with "\n" line ends, for a run of
// step h [time units].
template <class Step>
std::string summary_text(const SearchesOver<Step>& searches, double h = step_size);
template <class Step>
std::string summary_text(const SearchesOver<Step>& searches, double h,
                         const systems::Choice& choice);

}  // namespace selvorin
