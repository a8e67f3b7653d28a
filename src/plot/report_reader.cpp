#include "plot/report_reader.hpp"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "common/number_text.hpp"

namespace plot {

namespace {

namespace form = selvorin::report_form;

// The longest line read: a report's lines are under a hundred bytes, and a
// file with none shorter (a picture, a device of zeros) is refused at once,
// whatever its size.
constexpr std::size_t longest_line = 4096;  // [bytes]

// Where a figure of the summary goes in the parsed summary.
Figure* figure_of(Summary& s, form::Figure figure) {
  switch (figure) {
    case form::Figure::perigee_time:
      return &s.perigee.time;
    case form::Figure::perigee_days:
      return &s.perigee.days;
    case form::Figure::perigee_distance:
      return &s.perigee.distance;
    case form::Figure::perigee_miles:
      return &s.perigee.miles;
    case form::Figure::surface_miles:
      return &s.surface_miles;
    case form::Figure::return_time:
      return &s.closest_return.time;
    case form::Figure::return_days:
      return &s.closest_return.days;
    case form::Figure::return_distance:
      return &s.closest_return.distance;
    case form::Figure::return_miles:
      return &s.closest_return.miles;
    case form::Figure::none:
      break;
  }
  return nullptr;
}

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string in_quotes(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

// The line for a message: control bytes as \xHH, long lines shortened.
std::string quoted(std::string_view line) {
  constexpr std::size_t shown = 60;  // characters
  std::string text = "\"";
  for (std::size_t k = 0; k < line.size() && k < shown; ++k) {
    const auto c = static_cast<unsigned char>(line[k]);
    if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  if (line.size() > shown) text += "...";
  return text + "\"";
}

// A number as "%15.5f" prints it: an optional minus, digits, a point and
// exactly five decimals. False for anything else; a number of that form
// beyond the range of a double reads as an infinity of its sign.
bool parse_fixed5(std::string_view text, double& value) {
  const bool negative = text.starts_with('-');
  std::size_t k = negative ? 1 : 0;
  const std::size_t digits_start = k;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
  if (k == digits_start || k >= text.size() || text[k] != '.') return false;
  const std::string_view decimals = text.substr(k + 1);
  if (decimals.size() != 5) return false;
  for (const char c : decimals) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, error] = common::read_double(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  return error == std::errc() && end == text.data() + text.size();
}

bool parse_step(std::string_view text, int& step) {
  constexpr std::size_t widest = 10;  // digits of the largest int
  if (text.empty() || text.size() > widest) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), step);
  return error == std::errc() && end == text.data() + text.size();
}

// Splits at blanks into at most `count` + 1 words.
std::vector<std::string_view> words(std::string_view text, std::size_t count) {
  std::vector<std::string_view> found;
  while (found.size() <= count) {
    text = trim(text);
    if (text.empty()) break;
    const std::size_t end = text.find_first_of(" \t");
    found.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  return found;
}

// True when the row is near enough to be drawn; NaN cannot be read.
bool within_bound(const TracePoint& row) {
  return std::fabs(row.x) <= largest_coordinate && std::fabs(row.y) <= largest_coordinate;
}

bool parse_row(std::string_view line, TracePoint& row) {
  const std::vector<std::string_view> fields = words(line, 3);
  return fields.size() == 3 && parse_step(fields[0], row.step) && parse_fixed5(fields[1], row.x) &&
         parse_fixed5(fields[2], row.y);
}

// The summary line's text without the blanks at either end.
std::string_view before_of(const form::SummaryLine& form) { return trim(form.before); }
std::string_view after_of(const form::SummaryLine& form) { return trim(form.after); }

bool parse_summary_line(std::string_view line, const form::SummaryLine& form, Summary& summary) {
  line = trim(line);
  Figure* figure = figure_of(summary, form.figure);
  if (figure == nullptr) return line == before_of(form);
  if (!line.starts_with(before_of(form))) return false;
  std::string_view number = line.substr(before_of(form).size());
  if (!number.ends_with(after_of(form))) return false;
  number = trim(number.substr(0, number.size() - after_of(form).size()));
  if (!parse_fixed5(number, figure->value) || !std::isfinite(figure->value)) return false;
  figure->text = std::string(number);
  return true;
}

std::string expected_form(const form::SummaryLine& form) {
  if (form.figure == form::Figure::none) {
    return before_of(form).empty() ? "an empty line" : in_quotes(before_of(form));
  }
  std::string text(before_of(form));
  text += " NUMBER";
  if (!after_of(form).empty()) {
    text += ' ';
    text += after_of(form);
  }
  return in_quotes(text);
}

// The run's whole length and its trace interval in days are finite, so
// that every time the picture shows or places by is a number (a step of
// 1e308 over 10 steps, or of 1e300 over 2^31 - 1, is not).
bool finite_times(const selvorin::RunNumbers& run) {
  const double length = std::fabs(run.step) * static_cast<double>(run.steps);  // [time units]
  return std::isfinite(length * selvorin::days_per_time_unit);
}

// The numbers of a run line a picture can be drawn from.
bool drawable(const selvorin::RunNumbers& run) {
  return run.mu >= 0 && run.mu <= 0.5 && std::isfinite(run.start_x) && std::isfinite(run.start_y) &&
         std::isfinite(run.start_vx) && std::isfinite(run.start_vy) && std::isfinite(run.step) &&
         run.step != 0 && run.steps >= 1 && run.steps <= INT_MAX && run.every >= 1 &&
         run.every <= run.steps && run.return_after >= 0 && finite_times(run);
}

// The report's lines one at a time, without their line ends, from a text in
// memory or a file read in blocks: only the line at hand is held.
class Lines {
 public:
  // Appends the next block of the text to `to`; false at its end.
  using Source = std::function<bool(std::string& to)>;

  Lines(Source source, const std::string& name) : source_(std::move(source)), name_(name) {}

  // The next line, false at the end; `cut` when it had no line end. The
  // line lasts until the next call.
  bool next(std::string_view& line, bool& cut) {
    std::size_t start = used_;
    std::size_t from = start;  // no line end before this
    std::size_t end;
    while ((end = buffer_.find('\n', from)) == std::string::npos && !ended_) {
      buffer_.erase(0, start);  // the lines before are done with
      start = 0;
      from = buffer_.size();
      if (from > longest_line) too_long();
      if (!source_(buffer_)) ended_ = true;
      if (first_ && strip_byte_order_mark()) from = 0;
    }
    if (end == std::string::npos) {
      if (start == buffer_.size()) return false;
      end = buffer_.size();
      if (end - start > longest_line) too_long();
      used_ = end;
      cut = true;
    } else {
      if (end - start > longest_line) too_long();
      used_ = end + 1;
      cut = false;
    }
    line = std::string_view(buffer_).substr(start, end - start);
    if (!cut && line.ends_with('\r')) line.remove_suffix(1);
    ++number_;
    return true;
  }

  // 1 for the first line.
  int number() const { return number_; }

 private:
  // True when it took one from the file's start.
  bool strip_byte_order_mark() {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";  // some editors save one
    if (buffer_.size() < byte_order_mark.size() && !ended_) return false;
    first_ = false;
    if (!std::string_view(buffer_).starts_with(byte_order_mark)) return false;
    buffer_.erase(0, byte_order_mark.size());
    return true;
  }

  [[noreturn]] void too_long() const {
    throw ReportError(name_ + ":" + std::to_string(number_ + 1) + ": a line longer than " +
                          std::to_string(longest_line) +
                          " bytes: not a Selvorin report (its lines are short)",
                      status_not_a_report);
  }

  Source source_;
  const std::string& name_;
  std::string buffer_;
  std::size_t used_ = 0;  // bytes of buffer_ up to the end of the last line
  bool ended_ = false;
  bool first_ = true;
  int number_ = 0;
};

// Reads the lines in order: header, trace rows, summary.
class Parser {
 public:
  Parser(Lines::Source source, const std::string& name)
      : lines_(std::move(source), name), name_(name) {}

  ParsedReport run() {
    have_line_ = lines_.next(line_, cut_);
    if (!have_line_) {
      fail(1, "the file is empty (a run that ends early in a fault can leave its report empty)");
    }
    // The title decides whether this is a report at all, before any
    // complaint about its line ends.
    if (trim(line_.substr(0, line_.find('\r'))) != trim(form::title)) {
      fail(1, "not a Selvorin report: it must begin with " + in_quotes(form::title));
    }
    check_line_end();
    header();
    trace();
    if (have_line_) summary();
    return std::move(report_);
  }

 private:
  // Moves to the next line; false at the end of the file.
  bool advance() {
    have_line_ = lines_.next(line_, cut_);
    check_line_end();
    return have_line_;
  }

  void check_line_end() const {
    if (have_line_ && line_.find('\r') != std::string_view::npos) {
      fail(number(), "a carriage return inside the line (lines must end in CR LF or LF)");
    }
  }
  // The number of the line at hand, or of the one missing at the end.
  int number() const { return have_line_ ? lines_.number() : lines_.number() + 1; }

  [[noreturn]] void fail(int line_number, const std::string& what) const {
    throw ReportError(name_ + ":" + std::to_string(line_number) + ": " + what, status_not_a_report);
  }

  // The header as the run writes it, each line compared without its leading
  // and trailing blanks. A run line after the title gives the run's numbers;
  // the two lines after its blank line give the step and the interval, and
  // from them all the header's lines are what the run writes.
  void header() {
    std::vector<std::string> want = form::header_lines(report_.run);
    bool own_numbers = false;
    std::size_t shift = 0;  // 1 after a system line
    std::string run_text;   // the run line, until the header can be checked
    std::string step_text;
    for (std::size_t k = 1; k < want.size(); ++k) {
      if (!advance() || (cut_ && trim(line_) != trim(want[k]))) {
        fail(number(), "the report ends inside its header; there is no trace to draw");
      }
      if (k == 2 && trim(line_).starts_with(form::system_line_start.substr(0, 6))) {
        if (!form::parse_system_line(trim(line_), report_.system)) {
          fail(number(), "malformed system line " + quoted(line_) +
                             ": expected a system of the table (selvorin-orbit --list-systems) "
                             "with its names and units, or a pair of its own");
        }
        shift = 1;
        want = expected_header();
        continue;
      }
      if (k == 2 + shift && trim(line_).starts_with(form::run_line_start)) {
        own_numbers = true;
        run_text = std::string(trim(line_));
        if (!form::parse_run_line(run_text, report_.run)) {
          fail(number(), "malformed run line " + quoted(line_) + ": expected " +
                             in_quotes(form::run_line_pattern()));
        }
        report_.system.system.mu = report_.run.mu;
        want = expected_header();
        continue;
      }
      if (own_numbers && k == 4 + shift) {
        step_text = std::string(trim(line_));
        if (!form::parse_step_line(step_text, report_.run.step)) {
          const std::string step_line =
              std::string(form::step_before) + "H" + std::string(form::step_after);
          fail(number(), "not a Selvorin report header: expected " + in_quotes(step_line) +
                             ", found " + quoted(line_));
        }
        continue;
      }
      if (own_numbers && k == 5 + shift) {
        read_interval();
        want = expected_header();
        if (trim(want[2 + shift]) != run_text || trim(want[4 + shift]) != step_text) {
          fail(number() - 3,
               "the run line and the step line do not say the numbers as the run "
               "writes them: expected " +
                   in_quotes(want[2 + shift]) + " and " + in_quotes(want[4 + shift]));
        }
      }
      if (trim(line_) == trim(want[k])) continue;
      const std::string expected =
          trim(want[k]).empty() ? std::string("an empty line") : in_quotes(trim(want[k]));
      fail(number(),
           "not a Selvorin report header: expected " + expected + ", found " + quoted(line_));
    }
    if (shift == 1 && !own_numbers) fail(number(), "a system line without a run line after it");
    advance();
  }

  // The header the run writes for the numbers and the system read so far.
  std::vector<std::string> expected_header() const {
    return report_.system.is_earth_moon() ? form::header_lines(report_.run, true)
                                          : form::header_lines(report_.run, report_.system);
  }

  // The lines of the summary as the run writes them for its system, kept
  // with their views.
  void set_summary_form() {
    owned_summary_ = form::summary_lines_for(report_.system);
    summary_form_.clear();
    for (const form::OwnedSummaryLine& line : owned_summary_) {
      summary_form_.push_back({line.before, line.figure, line.after});
    }
  }

  // The interval line's count, the word after its start, into the run's
  // interval, then the numbers checked; the rest of the line is checked
  // against the header the numbers give.
  void read_interval() {
    const std::size_t place = words(form::interval_before, form::interval_before.size()).size();
    const std::vector<std::string_view> interval = words(line_, place);
    std::int64_t every = 0;
    if (interval.size() <= place || !form::parse_interval_count(interval[place], every)) every = 0;
    report_.run.every = every;
    if (!drawable(report_.run)) {
      fail(number() - 3,
           "the run line and the step and interval after it give no run that "
           "can be drawn (mu from 0 to 0.5, finite numbers, a step not 0, from 1 "
           "to 2147483647 steps, an interval from 1 to the steps, a length in days "
           "within the largest double)");
    }
  }

  void trace() {
    set_summary_form();
    const std::int64_t rows_wanted = report_.run.steps / report_.run.every;
    for (; have_line_; advance()) {
      if (trim(line_) == before_of(summary_form_[0])) break;
      if (trim(line_).starts_with(form::impact_line_start) && !cut_) {
        impact();
        continue;
      }
      TracePoint row{};
      if (!parse_row(line_, row)) {
        if (cut_) break;
        fail(number(), "malformed trace row " + quoted(line_) +
                           ": expected the step number, then x and y with 5 decimals");
      }
      if (!within_bound(row)) {
        char bound[64];
        std::snprintf(bound, sizeof bound, "between -%g and %g", largest_coordinate,
                      largest_coordinate);
        fail(number(), "trace row for step " + std::to_string(row.step) +
                           " is too far out to draw: x and y must lie " + bound +
                           " distance units");
      }
      take_row(row, rows_wanted);
    }
    if (report_.trace.empty()) {
      fail(number(), "the report holds no trace rows; there is nothing to draw");
    }
    if (!have_line_ || cut_) {
      warn(number(), "the report is cut short after " + std::to_string(report_.trace.size()) +
                         " of " + std::to_string(rows_wanted) +
                         " trace rows and has no summary; drawing what it holds");
      have_line_ = false;
    }
  }

  void take_row(const TracePoint& row, std::int64_t rows_wanted) {
    const auto rows = static_cast<std::int64_t>(report_.trace.size());
    if (rows == rows_wanted) {
      fail(number(), "expected the summary after " + std::to_string(rows_wanted) +
                         " trace rows, found " + quoted(line_));
    }
    if (rows == most_rows) {
      fail(number(), "more than " + std::to_string(most_rows) +
                         " trace rows, more than a picture draws: write the report with "
                         "fewer rows (a larger interval, --every)");
    }
    const std::int64_t want = (rows + 1) * report_.run.every;
    if (row.step != want) {
      fail(number(), "trace row for step " + std::to_string(row.step) + " where step " +
                         std::to_string(want) + " should come");
    }
    report_.trace.push_back(row);
  }

  void summary() {
    const std::int64_t rows_wanted =
        (report_.impact ? report_.impact->step : report_.run.steps) / report_.run.every;
    const auto rows = static_cast<std::int64_t>(report_.trace.size());
    if (rows != rows_wanted) {
      fail(number(), "the summary follows " + std::to_string(rows) +
                         " trace rows; a report holds " + std::to_string(rows_wanted));
    }
    Summary found;
    bool first = true;
    for (const form::SummaryLine& form : summary_form_) {
      if ((!first && !advance()) || (cut_ && !parse_summary_line(line_, form, found))) {
        warn(number(),
             "the report is cut short inside its summary; "
             "drawing the trace without the closest approaches");
        return;
      }
      first = false;
      // The return block's only line where the run ended before it.
      if (trim(line_) == form::no_return && report_.impact) {
        found.no_return = true;
        break;
      }
      if (!parse_summary_line(line_, form, found)) {
        fail(number(),
             "malformed summary line " + quoted(line_) + ": expected " + expected_form(form));
      }
    }
    report_.summary = std::move(found);
    while (advance()) {
      if (trim(line_) == form::energy_title && !report_.energy) {
        energy();
        continue;
      }
      if (!trim(line_).empty()) {
        fail(number(), "unexpected text after the summary: " + quoted(line_));
      }
    }
  }

  // The Jacobi constant's lines after the summary (form::energy_lines).
  void energy() {
    const std::vector<std::string> form_lines = form::energy_lines(0, 0, 0, 0);
    Energy found;
    double* figures[] = {nullptr, nullptr, &found.start, &found.end, &found.largest_drift};
    for (std::size_t k = 1; k < form_lines.size(); ++k) {
      if (!advance()) fail(number(), "the report ends inside its Jacobi constant's lines");
      const std::string_view want = form_lines[k];
      const std::size_t colon = want.find(" : ");
      const std::string_view line = trim(line_);
      if (colon == std::string_view::npos) {
        if (line != want) fail(number(), "expected " + quoted(want) + ", found " + quoted(line_));
        continue;
      }
      std::string_view number_text = line.substr(std::min(line.size(), colon + 3));
      number_text = number_text.substr(0, number_text.find(' '));
      const auto [end, error] = common::read_double(
          number_text.data(), number_text.data() + number_text.size(), *figures[k]);
      if (!line.starts_with(want.substr(0, colon + 3)) || error != std::errc() ||
          end != number_text.data() + number_text.size()) {
        fail(number(), "malformed line of the Jacobi constant " + quoted(line_) + ": expected " +
                           quoted(want.substr(0, colon + 3)) + " and a number");
      }
    }
    report_.energy = found;
  }

  void warn(int line_number, const std::string& what) {
    report_.warnings.push_back(name_ + ":" + std::to_string(line_number) + ": " + what);
  }

  // An impact line after the trace rows: the body, the step and the place.
  void impact() {
    if (report_.impact) fail(number(), "a second impact line " + quoted(line_));
    const std::string_view line = trim(line_);
    const systems::System& s = report_.system.system;
    Impact found;
    for (const bool secondary : {false, true}) {
      const std::string body = std::string(form::impact_line_start) +
                               std::string(secondary ? s.secondary : s.primary) + " at step ";
      if (line.starts_with(body)) found.on_secondary = secondary;
    }
    const std::size_t at_step = line.find(" at step ");
    const std::size_t comma = line.find(", t = ");
    const std::size_t place = line.find(", (x, y) = (");
    bool good = at_step != std::string_view::npos && comma != std::string_view::npos &&
                place != std::string_view::npos && line.ends_with(")") &&
                parse_step(line.substr(at_step + 9, comma - at_step - 9), found.step);
    if (good) {
      const std::string_view xy = line.substr(place + 12, line.size() - place - 13);
      const std::size_t sep = xy.find(", ");
      good = sep != std::string_view::npos && parse_fixed5(xy.substr(0, sep), found.x) &&
             parse_fixed5(xy.substr(sep + 2), found.y) &&
             form::impact_line(report_.system, found.on_secondary, found.step, 0, 0, 0, 0)
                 .starts_with(line.substr(0, comma + 6)) &&
             found.step >= 1 && found.step <= report_.run.steps;
    }
    if (!good) {
      fail(number(), "malformed impact line " + quoted(line_) + ": expected " +
                         in_quotes(std::string(form::impact_line_start) +
                                   "BODY at step N, t = T time units ..., (x, y) = (X, Y)"));
    }
    report_.impact = found;
  }

  std::vector<form::OwnedSummaryLine> owned_summary_;
  std::vector<form::SummaryLine> summary_form_;
  Lines lines_;
  const std::string& name_;
  std::string_view line_;  // the line at hand
  bool cut_ = false;       // it has no line end: the last of a file cut short
  bool have_line_ = false;
  ParsedReport report_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void cannot_read(const std::string& path, int error) {
  throw ReportError("cannot read the report " + path + ": " + std::strerror(error),
                    status_unreadable);
}

}  // namespace

ParsedReport parse_report(std::string_view text, const std::string& name) {
  bool given = false;
  return Parser(
             [&](std::string& to) {
               if (given) return false;
               given = true;
               to.append(text);
               return true;
             },
             name)
      .run();
}

ParsedReport read_report(const std::string& path) {
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) cannot_read(path, errno != 0 ? errno : EIO);
  return Parser(
             [&](std::string& to) {
               char buffer[1 << 16];
               const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
               if (std::ferror(file.get()) != 0) cannot_read(path, errno != 0 ? errno : EIO);
               to.append(buffer, got);
               return got > 0;
             },
             path)
      .run();
}

const TracePoint& nearest_row(const std::vector<TracePoint>& trace, double time, double step_size) {
  // The time as a step number: times 1000 for the built-in step.
  const double step = time * (1 / step_size);
  const TracePoint* best = &trace.front();
  for (const TracePoint& row : trace) {
    if (std::fabs(row.step - step) < std::fabs(best->step - step)) best = &row;
  }
  return *best;
}

}  // namespace plot
