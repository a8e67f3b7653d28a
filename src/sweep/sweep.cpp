/*
 * Turns the parsed options into the CSV, the progress line and the picture. The grid is cut into
 * chunks, and a chunk returns its text and picture numbers by value, so the work itself writes to
 * nothing shared. Only the first process opens, fills and closes the CSV, gathers the picture's
 * numbers and draws from them once the sweep is over. The mass fractions are process-wide state
 * that the starts read, so they are set before the work begins. Floating-point traps are armed for
 * the arithmetic and suspended while drawing.
 */
#include "sweep/sweep.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/output_file.hpp"
#include "common/stream_file.hpp"
#include "numeric/fault.hpp"
#include "render/render.hpp"
#include "sweep/picture.hpp"

namespace sweep {

namespace {

// Starts done, their rate and the time left, on standard error where it is
// a terminal, updated at most four times a second and cleared at the end.
class Progress {
 public:
  Progress(std::int64_t starts, bool wanted)
      : starts_(starts),
        shown_(wanted && ::isatty(STDERR_FILENO) == 1),
        begun_(std::chrono::steady_clock::now()) {
    // The string is a static constant, so the pointer handed over stays valid after this object is
    // gone.
    if (shown_) numeric::set_fault_prelude(clear);
  }
  void at(std::int64_t done) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // The last start gets past the quarter-second limit, so the line can reach its full count even
    // just after another update.
    if (now - last_ < std::chrono::milliseconds(250) && done < starts_) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - begun_).count();
    // With 500 of 2000 starts done after 10 s, the rate is 50 a second and 1500 / 50 = 30 s are
    // left. A zero time or rate gives 0 instead of a division by zero, which matters with the
    // traps armed.
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;      // [starts/s]
    const double left = rate > 0 ? static_cast<double>(starts_ - done) / rate : 0;  // [s]
    std::fprintf(stderr, "\rselvorin-sweep: %lld of %lld starts, %.0f a second, %.0f s left\033[K",
                 static_cast<long long>(done), static_cast<long long>(starts_), rate, left);
  }
  void end() const {
    if (shown_) std::fputs(clear, stderr);
  }

 private:
  static constexpr const char* clear = "\r\033[K";  // back to the start, the line erased
  std::int64_t starts_;
  bool shown_;
  std::chrono::steady_clock::time_point begun_;
  std::chrono::steady_clock::time_point last_{};
};

std::string name_of(const std::string& path) {
  return path == "-" ? std::string("standard output") : path;
}

// A section has one start per x0, as its speed follows from the first Jacobi value. A map pairs x0
// with the Jacobi range if there is one, else with vy0, which must then be set: 100 by 50 values
// make 5000 starts.
std::int64_t starts_of(const Options& options) {
  if (options.kind == Kind::section) return options.x0.count;
  return options.x0.count * (options.jacobi ? options.jacobi->count : options.vy0->count);
}

}  // namespace

bool draw(const Options& options, const std::vector<double>& data) {
  const std::string& path = *options.picture;
  // The drawing is no part of the run's arithmetic: its layout and the
  // renderer's libraries go on with the traps held.
  std::fenv_t held;
  // Saves the environment, clears the flags and turns trapping off. The matching restore comes
  // before the first return below, so a failed drawing also leaves with the traps back.
  std::feholdexcept(&held);
  const std::string svg =
      options.kind == Kind::map ? map_picture(options, data) : section_picture(options, data);
  const render::Rendered picture = render::render(svg, render::format_of_name(path));
  std::feclearexcept(FE_ALL_EXCEPT);
  // fesetenv puts the saved environment back without raising anything; feupdateenv would raise the
  // drawing's own flags again under the restored traps.
  std::fesetenv(&held);
  if (!picture.error.empty()) {
    std::fprintf(stderr, "selvorin-sweep: cannot draw the picture %s: %s\n", path.c_str(),
                 picture.error.c_str());
    return false;
  }
  const std::string error = common::write_whole(path, picture.bytes);
  if (error.empty()) return true;
  std::fprintf(stderr, "selvorin-sweep: cannot write the picture %s: %s\n", path.c_str(),
               error.c_str());
  return false;
}

int run(const Options& options, Processes& processes) {
  numeric::arm_fault_traps();
#if defined(SIGPIPE)
  // With the signal ignored, writing to a closed pipe fails with EPIPE, which is examined after
  // the close, instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  set_mass_fractions(options.bodies.mu);
  const bool first = processes.rank() == 0;
  const bool drawn = options.picture.has_value();

  // A picture that could not be written would be found out only after the
  // sweep: its folder is tried first.
  if (first && drawn) {
    const std::string& path = *options.picture;
    const std::size_t slash = path.find_last_of('/');
    // The slash is kept so that "/a.svg" gives "/" and not an empty name; "maps/a.svg" gives
    // "maps/", and a bare "a.svg" gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::access(folder.c_str(), W_OK) != 0) {
      std::fprintf(stderr, "selvorin-sweep: cannot write the picture %s: %s\n", path.c_str(),
                   std::strerror(errno));
      // The other processes skip this check and would go on into the sweep, so the whole run is
      // aborted, not just this process.
      processes.abort(status_cannot_write);
      return status_cannot_write;
    }
  }
  common::StreamFile csv;
  if (first) {
    if (options.csv == "-") {
      csv.attach(1);  // standard output
    } else if (!csv.open(options.csv.c_str())) {
      std::fprintf(stderr, "selvorin-sweep: cannot create the CSV %s: %s\n", options.csv.c_str(),
                   std::strerror(csv.error()));
      processes.abort(status_cannot_write);
      return status_cannot_write;
    }
  }

  Work work;
  work.starts = starts_of(options);
  work.jobs = options.jobs > 0 ? options.jobs : all_cores();
  // Chunks small enough that every thread of every process has some (the
  // bytes do not depend on them), and at most 16 starts.
  work.chunk = std::clamp<std::int64_t>(
      work.starts / (std::int64_t{8} * work.jobs * processes.size()), 1, 16);
  work.work = [&](std::int64_t from, std::int64_t count) {
    ChunkResult result;
    for (std::int64_t s = from; s < from + count; ++s) {
      std::vector<double>* data = drawn ? &result.data : nullptr;
      result.text +=
          options.kind == Kind::map ? map_row(options, s, data) : section_rows(options, s, data);
    }
    return result;
  };
  std::vector<double> picture_data;
  Progress progress(work.starts, first && options.progress);
  if (first) {
    const std::string header = options.kind == Kind::map ? map_header(options) : section_header();
    // Written before the sweep starts, so that it precedes the rows.
    csv.write(header.data(), header.size());
  }
  sweep::run(
      work, processes,
      [&](ChunkResult&& result) {
        csv.write(result.text.data(), result.text.size());
        picture_data.insert(picture_data.end(), result.data.begin(), result.data.end());
      },
      [&](std::int64_t done) { progress.at(done); });
  // Erases the progress line before any message below is printed.
  progress.end();
  if (!first) return 0;

  int status = 0;
  // The results of the writes above are not looked at, so a failed one has to show here. A reader
  // that closes standard output early, as head does, is not an error.
  if (!csv.close() && !(csv.error() == EPIPE && options.csv == "-")) {
    std::fprintf(stderr, "selvorin-sweep: cannot write the CSV %s: %s\n",
                 name_of(options.csv).c_str(), std::strerror(csv.error()));
    status = status_cannot_write;
  }
  // The picture is tried even when the CSV failed, and either failure sets the status.
  if (drawn && !draw(options, picture_data)) status = status_cannot_write;
  return status;
}

}  // namespace sweep
