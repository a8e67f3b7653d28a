#include "selvorin/report_form.hpp"

#include <charconv>
#include <system_error>

#include "common/number_text.hpp"
#include "selvorin/fixed.hpp"

namespace selvorin::report_form {

namespace {

// A double in the shortest form that reads back.
std::string exact(double value) {
  char buffer[64];
  const auto written = common::format_shortest(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

std::string count(std::int64_t value) { return std::to_string(value); }

constexpr std::string_view ten = "ten";  // the interval line's word for 10 steps

// A figure of the header to 10 significant digits, without the 0 before the
// point (".0435 days").
std::string header_figure(double value) {
  char buffer[64];
  const auto written = common::format_general(buffer, buffer + sizeof buffer, value, 10);
  std::string text(buffer, written.ptr);
  const std::size_t zero = text.find("0.");
  if (zero == 0 || (zero == 1 && text[0] == '-')) text.erase(zero, 1);
  return text;
}

// The run line, piece by piece: the text before each number, and the number.
struct Piece {
  std::string_view before;
  std::string_view name;            // its name in the run line's pattern
  double RunNumbers::*real;         // a number of the run, or
  std::int64_t RunNumbers::*whole;  // a count of it
};
constexpr Piece run_pieces[] = {
    {run_line_start, "MU", &RunNumbers::mu, nullptr},
    {", start (x, y, vx, vy) = (", "X", &RunNumbers::start_x, nullptr},
    {", ", "Y", &RunNumbers::start_y, nullptr},
    {", ", "VX", &RunNumbers::start_vx, nullptr},
    {", ", "VY", &RunNumbers::start_vy, nullptr},
    {"), ", "N", nullptr, &RunNumbers::steps},
    {" steps, return search after step ", "M", nullptr, &RunNumbers::return_after},
};

bool read_whole(std::string_view text, std::int64_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool read_real(std::string_view text, double& value) {
  const auto [end, error] = common::read_double(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string run_line(const RunNumbers& run) {
  std::string line;
  for (const Piece& piece : run_pieces) {
    line += piece.before;
    line += piece.real != nullptr ? exact(run.*piece.real) : count(run.*piece.whole);
  }
  if (run.method == Method::dop853) {
    line += method_before;
    line += exact(run.tolerance);
    line += until_before;
    line += exact(run.until);
  }
  return line;
}

std::string run_line_pattern() {
  std::string line;
  for (const Piece& piece : run_pieces) {
    line += piece.before;
    line += piece.name;
  }
  return line;
}

bool parse_step_line(std::string_view line, double& step) {
  if (!line.starts_with(step_before) || !line.ends_with(step_after)) return false;
  line = line.substr(step_before.size(), line.size() - step_before.size() - step_after.size());
  return read_real(line, step);
}

std::string interval_count(std::int64_t every) {
  return every == 10 ? std::string(ten) : count(every);
}

bool parse_interval_count(std::string_view count, std::int64_t& every) {
  if (count == ten) {
    every = 10;
    return true;
  }
  return read_whole(count, every);
}

bool parse_run_line(std::string_view line, RunNumbers& run) {
  RunNumbers found = run;
  found.method = Method::rk4;
  // A DOP853 run's tail: its tolerance and its end.
  if (const std::size_t tail = line.find(method_before); tail != std::string_view::npos) {
    std::string_view rest = line.substr(tail + method_before.size());
    const std::size_t until = rest.find(until_before);
    if (until == std::string_view::npos || !read_real(rest.substr(0, until), found.tolerance) ||
        !read_real(rest.substr(until + until_before.size()), found.until)) {
      return false;
    }
    found.method = Method::dop853;
    line = line.substr(0, tail);
  }
  constexpr std::size_t pieces = std::size(run_pieces);
  for (std::size_t k = 0; k < pieces; ++k) {
    const Piece& piece = run_pieces[k];
    if (!line.starts_with(piece.before)) return false;
    line.remove_prefix(piece.before.size());
    // The number runs to the next piece's text, the last to the line's end.
    const std::size_t end = k + 1 < pieces ? line.find(run_pieces[k + 1].before) : line.size();
    if (end == std::string_view::npos) return false;
    const std::string_view number = line.substr(0, end);
    if (piece.real != nullptr ? !read_real(number, found.*piece.real)
                              : !read_whole(number, found.*piece.whole)) {
      return false;
    }
    line.remove_prefix(end);
  }
  run = found;
  return true;
}

std::vector<std::string> header_lines(const RunNumbers& run) {
  return header_lines(run, !(run == RunNumbers()));
}

std::vector<std::string> header_lines(const RunNumbers& run, bool with_run_line) {
  const std::string h = exact(run.step);
  const std::string k = count(run.every);
  // The interval: K steps of h time units of 4.35 days, and in minutes.
  const double days = days_per_time_unit * static_cast<double>(run.every) * run.step;
  constexpr double minutes_per_day = 1440;
  std::vector<std::string> lines = {std::string(title), ""};
  if (with_run_line) {
    lines.push_back(run_line(run));
    lines.emplace_back();
  }
  lines.push_back(std::string(step_before) + h + std::string(step_after));
  lines.push_back(std::string(interval_before) + interval_count(run.every) + " " + h +
                  std::string(step_after) + " =");
  lines.push_back("      4.35 * " + k + " * " + h + " days = " + header_figure(days) +
                  " days = " + header_figure(days * minutes_per_day) + " minutes");
  lines.emplace_back();
  lines.emplace_back(" i              x              y");
  return lines;
}

std::string trace_row(std::int64_t step, double x, double y) {
  constexpr int step_width = 5, gap = 3, number_width = 15;
  std::string text;
  text.reserve(step_width + 2 * (gap + number_width));
  char number[24];  // 19 digits and a sign
  char* const end = std::to_chars(number, number + sizeof number, step).ptr;
  const auto length = static_cast<int>(end - number);
  if (length < step_width) text.append(static_cast<std::size_t>(step_width - length), ' ');
  text.append(number, end);
  text.append(gap, ' ');
  append_fixed5(text, x, number_width);
  text.append(gap, ' ');
  append_fixed5(text, y, number_width);
  return text;
}

std::string summary_text(const double (&figures)[figure_count]) {
  std::string text;
  for (const SummaryLine& line : summary_lines) {
    text += line.before;
    if (line.figure != Figure::none) append_fixed5(text, figures[static_cast<int>(line.figure)]);
    text += line.after;
    text += '\n';
  }
  return text;
}

}  // namespace selvorin::report_form
