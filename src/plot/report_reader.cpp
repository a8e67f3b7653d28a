#include "plot/report_reader.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/number_text.hpp"

namespace plot {

namespace {

constexpr std::size_t largest_report = 16 << 20;  // [bytes]; a report is about 45 kB

// The header as the run writes it, each line without its line end and
// compared without its leading and trailing blanks.
constexpr std::string_view header_lines[] = {
    "**** Selvorin ****",
    "",
    "step value = 0.001 time units",
    "values printed out every ten 0.001 time units =",
    "4.35 * 10 * 0.001 days = .0435 days = 62.64 minutes",
    "",
    "i              x              y",
};
constexpr int header_size = 7;  // lines

// One summary line: fixed text, or "before NUMBER after" with the number
// going to `field`.
struct SummaryLine {
  std::string_view before;
  std::string_view after;
  Figure& (*field)(Summary&);
};

constexpr SummaryLine summary_lines[] = {
    {"Closest approach to Earth (perigee):", "", nullptr},
    {"===========================", "", nullptr},
    {"normalized time (1 time unit = 4.35 days) :", "",
     [](Summary& s) -> Figure& { return s.perigee.time; }},
    {"real time :", "days", [](Summary& s) -> Figure& { return s.perigee.days; }},
    {"Distance to center of Earth at perigee:", "", nullptr},
    {"---------------------------------------", "", nullptr},
    {"normalized distance (1 distance unit = 238,000 miles) :", "",
     [](Summary& s) -> Figure& { return s.perigee.distance; }},
    {"real distance :", "miles", [](Summary& s) -> Figure& { return s.perigee.miles; }},
    {"Distance to surface of Earth (R=4000 miles) at perigee:", "", nullptr},
    {"-------------------------------------------------------", "", nullptr},
    {"real distance :", "miles", [](Summary& s) -> Figure& { return s.surface_miles; }},
    {"", "", nullptr},
    {"", "", nullptr},
    {"", "", nullptr},
    {"Closest approach to original position:", "", nullptr},
    {"======================================", "", nullptr},
    {"normalized time (1 time unit = 4.35 days) :", "",
     [](Summary& s) -> Figure& { return s.closest_return.time; }},
    {"real time :", "days", [](Summary& s) -> Figure& { return s.closest_return.days; }},
    {"Distance to original position at this time:", "", nullptr},
    {"-------------------------------------------", "", nullptr},
    {"normalized distance (1 distance unit = 238,000 miles) :", "",
     [](Summary& s) -> Figure& { return s.closest_return.distance; }},
    {"real distance :", "miles",
     [](Summary& s) -> Figure& { return s.closest_return.miles; }},
};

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
  if (text.empty() || text.size() > 5) return false;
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
  return fields.size() == 3 && parse_step(fields[0], row.step) &&
         parse_fixed5(fields[1], row.x) && parse_fixed5(fields[2], row.y);
}

bool parse_summary_line(std::string_view line, const SummaryLine& form, Summary& summary) {
  line = trim(line);
  if (form.field == nullptr) return line == form.before;
  if (!line.starts_with(form.before)) return false;
  std::string_view number = line.substr(form.before.size());
  if (!number.ends_with(form.after)) return false;
  number = trim(number.substr(0, number.size() - form.after.size()));
  Figure& figure = form.field(summary);
  if (!parse_fixed5(number, figure.value) || !std::isfinite(figure.value)) return false;
  figure.text = std::string(number);
  return true;
}

std::string expected_form(const SummaryLine& form) {
  if (form.field == nullptr) {
    return form.before.empty() ? "an empty line" : in_quotes(form.before);
  }
  std::string text(form.before);
  text += " NUMBER";
  if (!form.after.empty()) {
    text += ' ';
    text += form.after;
  }
  return in_quotes(text);
}

// The report's lines without their line ends; `cut` when the last one has none.
struct Lines {
  std::vector<std::string_view> text;
  bool cut = false;
};

Lines split_lines(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.text.push_back(text);
      lines.cut = true;
      break;
    }
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.text.push_back(line);
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads the lines in order: header, trace rows, summary.
class Parser {
 public:
  Parser(std::string_view text, const std::string& name) : lines_(split_lines(text)), name_(name) {}

  Report run() {
    if (lines_.text.empty()) {
      fail(1, "the file is empty (a run that ends early in a fault can leave its report empty)");
    }
    // The title decides whether this is a report at all, before any
    // complaint about its line ends.
    const std::string_view first = lines_.text[0];
    if (trim(first.substr(0, first.find('\r'))) != header_lines[0]) {
      fail(1, "not a Selvorin report: it must begin with \" **** Selvorin ****\"");
    }
    check_line_ends();
    header();
    trace();
    if (next_ < count()) summary();
    return std::move(report_);
  }

 private:
  int count() const { return static_cast<int>(lines_.text.size()); }
  bool is_cut_line(int k) const { return lines_.cut && k == count() - 1; }

  [[noreturn]] void fail(int line_number, const std::string& what) const {
    throw ReportError(name_ + ":" + std::to_string(line_number) + ": " + what,
                      status_not_a_report);
  }

  void check_line_ends() const {
    for (int k = 0; k < count(); ++k) {
      if (lines_.text[k].find('\r') != std::string_view::npos) {
        fail(k + 1, "a carriage return inside the line (lines must end in CR LF or LF)");
      }
    }
  }

  void header() {
    for (int k = 0; k < header_size; ++k) {
      if (k >= count() || (is_cut_line(k) && trim(lines_.text[k]) != header_lines[k])) {
        fail(k + 1, "the report ends inside its header; there is no trace to draw");
      }
      if (trim(lines_.text[k]) == header_lines[k]) continue;
      const std::string want =
          header_lines[k].empty() ? std::string("an empty line") : in_quotes(header_lines[k]);
      fail(k + 1, "not a Selvorin report header: expected " + want + ", found " +
                      quoted(lines_.text[k]));
    }
    next_ = header_size;
  }

  void trace() {
    for (; next_ < count(); ++next_) {
      const std::string_view line = lines_.text[next_];
      if (trim(line) == summary_lines[0].before) break;
      TracePoint row{};
      if (!parse_row(line, row)) {
        if (is_cut_line(next_)) break;
        fail(next_ + 1, "malformed trace row " + quoted(line) +
                            ": expected the step number, then x and y with 5 decimals");
      }
      if (!within_bound(row)) {
        char bound[64];
        std::snprintf(bound, sizeof bound, "between -%g and %g", largest_coordinate,
                      largest_coordinate);
        fail(next_ + 1, "trace row for step " + std::to_string(row.step) +
                            " is too far out to draw: x and y must lie " + bound +
                            " distance units");
      }
      take_row(row);
    }
    if (report_.trace.empty()) {
      fail(next_ + 1, "the report holds no trace rows; there is nothing to draw");
    }
    if (next_ >= count() || is_cut_line(next_)) {
      warn(next_ + 1, "the report is cut short after " + std::to_string(report_.trace.size()) +
                          " of " + std::to_string(report_rows) +
                          " trace rows and has no summary; drawing what it holds");
      next_ = count();
    }
  }

  void take_row(const TracePoint& row) {
    const int rows = static_cast<int>(report_.trace.size());
    if (rows == report_rows) {
      fail(next_ + 1, "expected the summary after " + std::to_string(report_rows) +
                          " trace rows, found " + quoted(lines_.text[next_]));
    }
    const int want = (rows + 1) * steps_per_row;
    if (row.step != want) {
      fail(next_ + 1, "trace row for step " + std::to_string(row.step) + " where step " +
                          std::to_string(want) + " should come");
    }
    report_.trace.push_back(row);
  }

  void summary() {
    const int rows = static_cast<int>(report_.trace.size());
    if (rows != report_rows) {
      fail(next_ + 1, "the summary follows " + std::to_string(rows) +
                          " trace rows; a report holds " + std::to_string(report_rows));
    }
    Summary found;
    for (const SummaryLine& form : summary_lines) {
      if (next_ >= count() ||
          (is_cut_line(next_) && !parse_summary_line(lines_.text[next_], form, found))) {
        warn(next_ + 1, "the report is cut short inside its summary; "
                        "drawing the trace without the closest approaches");
        return;
      }
      if (!parse_summary_line(lines_.text[next_], form, found)) {
        fail(next_ + 1, "malformed summary line " + quoted(lines_.text[next_]) +
                            ": expected " + expected_form(form));
      }
      ++next_;
    }
    for (; next_ < count(); ++next_) {
      if (!trim(lines_.text[next_]).empty()) {
        fail(next_ + 1, "unexpected text after the summary: " + quoted(lines_.text[next_]));
      }
    }
    report_.summary = std::move(found);
  }

  void warn(int line_number, const std::string& what) {
    report_.warnings.push_back(name_ + ":" + std::to_string(line_number) + ": " + what);
  }

  Lines lines_;
  const std::string& name_;
  int next_ = 0;  // index of the next line to read
  Report report_;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void cannot_read(const std::string& path, int error) {
  throw ReportError("cannot read the report " + path + ": " + std::strerror(error),
                    status_unreadable);
}

}  // namespace

Report parse_report(std::string_view text, const std::string& name) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";  // some editors save one
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  return Parser(text, name).run();
}

Report read_report(const std::string& path) {
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) cannot_read(path, errno != 0 ? errno : EIO);
  std::string text;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    text.append(buffer, got);
    if (text.size() > largest_report) {
      throw ReportError(path + ": too large to be a report (over 16 MiB)", status_not_a_report);
    }
  }
  if (std::ferror(file.get()) != 0) cannot_read(path, errno != 0 ? errno : EIO);
  return parse_report(text, path);
}

const TracePoint& nearest_row(const std::vector<TracePoint>& trace, double time) {
  const double step = time * steps_per_time_unit;  // the time as a step number
  const TracePoint* best = &trace.front();
  for (const TracePoint& row : trace) {
    if (std::fabs(row.step - step) < std::fabs(best->step - step)) best = &row;
  }
  return *best;
}

}  // namespace plot
