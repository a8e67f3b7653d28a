/*
 * Takes the report and the optional CSV from their names to open descriptors, and at the end of
 * the run puts each in place or gives it up. RunFiles::open moves both files through the same
 * stages, resolve, compare, open and start, and at the first refusal prints one message and
 * returns the exit status. The caller then writes through the descriptors, closes its writers and
 * calls the finish methods with whether each text is whole. The names stay in the object for the
 * messages of that last step.
 */
#include "orbit/files.hpp"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "numeric/fault.hpp"

namespace orbit {

namespace {

constexpr int standard_output_fd = 1;

// Where `name` leads: "" or the refusal.
std::string resolve(common::WholeFile& file, const std::string& name) {
  // A "-" is resolved as descriptor 1 and not as a path, so that same_file can compare it with a
  // named file too.
  if (name == standard_output) {
    file.resolve_descriptor(standard_output_fd);
    return "";
  }
  return file.resolve(name);
}

void cannot(const char* doing, const char* what, const std::string& name,
            const std::string& reason) {
  const std::string shown = name == standard_output ? "standard output" : name;
  std::fprintf(stderr, "selvorin-orbit: cannot %s the %s %s: %s\n", doing, what, shown.c_str(),
               reason.c_str());
}

}  // namespace

int RunFiles::open(const Options& options) {
  report_name_ = options.report;
  if (options.csv) {
    csv_name_ = *options.csv;
    // The optional is filled only when --csv was given; csv_fd and finish_csv test it to tell
    // whether there is a CSV.
    csv_.emplace();
  }
  // Found, then told apart: nothing is opened yet.
  if (const std::string refusal = resolve(report_, report_name_); !refusal.empty()) {
    cannot("create", "report", report_name_, refusal);
    return status_cannot_write;
  }
  if (csv_) {
    if (const std::string refusal = resolve(*csv_, csv_name_); !refusal.empty()) {
      cannot("create", "CSV", csv_name_, refusal);
      return status_cannot_write;
    }
    // Compares what the names resolved to, not their text. parse_options has already refused "-"
    // for both, so at most one of them is "-" here.
    if (report_.same_file(*csv_)) {
      if (report_name_ == standard_output || csv_name_ == standard_output) {
        // The message names the file that is not "-" and says what already goes to standard
        // output: with the report on "-" and --csv out.csv it shows out.csv and "report".
        const bool report_out = report_name_ == standard_output;
        std::fprintf(stderr,
                     "selvorin-orbit: %s is standard output too, where the %s goes; give two "
                     "files\n",
                     (report_out ? csv_name_ : report_name_).c_str(),
                     report_out ? "report" : "CSV");
      } else {
        std::fprintf(stderr, "selvorin-orbit: -o and --csv name the same file %s; give two names\n",
                     report_name_.c_str());
      }
      std::fputs("Try 'selvorin-orbit --help'.\n", stderr);
      return status_usage;
    }
  }
  // Both opened, then both emptied (a file written in place only).
  if (const std::string error = report_.open(); !error.empty()) {
    cannot("create", "report", report_name_, error);
    return status_cannot_write;
  }
  if (csv_) {
    if (const std::string error = csv_->open(); !error.empty()) {
      cannot("create", "CSV", csv_name_, error);
      // The report is open by now and has to be given up before leaving.
      report_.abandon();
      return status_cannot_write;
    }
  }
  if (const std::string error = report_.start(); !error.empty()) {
    cannot("create", "report", report_name_, error);
    return status_cannot_write;
  }
  if (csv_) {
    if (const std::string error = csv_->start(); !error.empty()) {
      cannot("create", "CSV", csv_name_, error);
      return status_cannot_write;
    }
  }
  // A fault ends the run as its streams stand: the files then hold what was
  // written out, as selvorin's report does.
  numeric::set_fault_epilogue(common::keep_unfinished_files);
  return 0;
}

// True does not mean that the file was made: a text that broke off is abandoned and still gives
// true, because closed() in orbit.cpp counts the failed write itself. False stands for a failure
// in this last step alone.
bool RunFiles::finish(common::WholeFile& file, const char* what, const std::string& name,
                      bool written) {
  if (!written) {
    file.abandon();
    return true;  // its failure is told already
  }
  if (const std::string error = file.finish(); !error.empty()) {
    cannot("write", what, name, error);
    return false;
  }
  return true;
}

}  // namespace orbit
