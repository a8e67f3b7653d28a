// The report's and the CSV's files, through the shared file writer's rules
// (common::WholeFile): both found and told apart before either is opened,
// both opened before either is emptied, and each made the file at the end
// only, so that a failure or a signal leaves the older files and no part of
// a new one.
#pragma once

#include <optional>
#include <string>

#include "common/output_file.hpp"
#include "orbit/options.hpp"

namespace orbit {

class RunFiles {
 public:
  // Finds, checks and opens the files of `options`; 0, or the exit status
  // after a message on standard error naming the file: status_usage where
  // the two name one file, status_cannot_write where one cannot be written.
  int open(const Options& options);

  int report_fd() const { return report_.fd(); }
  // -1 without --csv.
  int csv_fd() const { return csv_ ? csv_->fd() : -1; }

  // Makes the report the file where its text is whole (`written`), or gives
  // it up; false after a message where it could not be made.
  bool finish_report(bool written) { return finish(report_, "report", report_name_, written); }
  bool finish_csv(bool written) { return !csv_ || finish(*csv_, "CSV", csv_name_, written); }

 private:
  static bool finish(common::WholeFile& file, const char* what, const std::string& name,
                     bool written);

  std::string report_name_;
  std::string csv_name_;
  common::WholeFile report_;
  std::optional<common::WholeFile> csv_;
};

}  // namespace orbit
