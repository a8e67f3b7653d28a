/*
 * Turns a run's numbers into the text of the report and reads parts of that text back. The header,
 * trace row, summary, impact and energy functions only build strings; report.cpp supplies the
 * figures and writes the header, the rows and the summary out with CR LF line ends. The run,
 * system, step and interval lines have parsers beside their writers, so a change to the wording on
 * one side has to be made on the other. The summary is a list of lines, each with at most one
 * figure, picked by its Figure index from an array the caller fills. No state is kept between
 * calls.
 */
#include "selvorin/report_form.hpp"

#include <charconv>
#include <cmath>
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

// Decimal digits without padding. read_whole() takes them back, except for a negative count, whose
// sign it refuses.
std::string count(std::int64_t value) { return std::to_string(value); }

constexpr std::string_view ten = "ten";  // the interval line's word for 10 steps

// The system line's words for a pair of its own.
constexpr std::string_view normalized_units = "normalized units";

// A figure of the header to 10 significant digits, without the 0 before the
// point (".0435 days").
std::string header_figure(double value) {
  // Ten digits hide the binary rounding of a product: 4.35 * 10 * 0.001 comes out as "0.0435" and
  // is returned as ".0435".
  char buffer[64];
  const auto written = common::format_general(buffer, buffer + sizeof buffer, value, 10);
  std::string text(buffer, written.ptr);
  // "0." also occurs inside larger numbers, as in "10.5", where it is found at 1 after a '1'. So
  // the zero goes only at the very start or right after a minus sign.
  const std::size_t zero = text.find("0.");
  if (zero == 0 || (zero == 1 && text[0] == '-')) text.erase(zero, 1);
  return text;
}

// The run line, piece by piece: the text before each number, and the number.
struct Piece {
  std::string_view before;
  std::string_view name;            // its name in the run line's pattern
  // Exactly one of the two member pointers is set in each entry. run_line() and parse_run_line()
  // test `real` and otherwise use `whole` without a check.
  double RunNumbers::*real;         // a number of the run, or
  std::int64_t RunNumbers::*whole;  // a count of it
};
// The one table behind run_line(), run_line_pattern() and parse_run_line(). The order is the order
// in the line, and each `before` also marks where the number in front of it ends, so it must not
// be a text that can occur within a number.
constexpr Piece run_pieces[] = {
    {run_line_start, "MU", &RunNumbers::mu, nullptr},
    {", start (x, y, vx, vy) = (", "X", &RunNumbers::start_x, nullptr},
    {", ", "Y", &RunNumbers::start_y, nullptr},
    {", ", "VX", &RunNumbers::start_vx, nullptr},
    {", ", "VY", &RunNumbers::start_vy, nullptr},
    {"), ", "N", nullptr, &RunNumbers::steps},
    {" steps, return search after step ", "M", nullptr, &RunNumbers::return_after},
};

// Digits only, and all of the text: an empty text, a sign, trailing characters or a count beyond
// 64 bits are refused. The '-' needs its own test because from_chars would accept it; so a count
// read here is never negative.
bool read_whole(std::string_view text, std::int64_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// As read_whole(), a number followed by anything else is refused, so "0.001 " with its blank does
// not pass.
bool read_real(std::string_view text, double& value) {
  const auto [end, error] = common::read_double(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The doubles are written in the form that reads back, so parse_run_line() recovers the same
// values. Only a DOP853 run gets the tail with tolerance and end; its absence is what the parser
// takes for RK4.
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

// The run line with names such as MU and VX in place of the numbers. It has no form for the DOP853
// tail.
std::string run_line_pattern() {
  std::string line;
  for (const Piece& piece : run_pieces) {
    line += piece.before;
    line += piece.name;
  }
  return line;
}

// Takes what stands between the two fixed texts of the header's step line; that must be a number
// and nothing more.
bool parse_step_line(std::string_view line, double& step) {
  if (!line.starts_with(step_before) || !line.ends_with(step_after)) return false;
  line = line.substr(step_before.size(), line.size() - step_before.size() - step_after.size());
  return read_real(line, step);
}

std::string interval_count(std::int64_t every) {
  return every == 10 ? std::string(ten) : count(every);
}

// The inverse of interval_count(). Plain digits are accepted for 10 as well, though the writer
// puts the word there.
bool parse_interval_count(std::string_view count, std::int64_t& every) {
  if (count == ten) {
    every = 10;
    return true;
  }
  return read_whole(count, every);
}

// Works on a copy, so `run` is unchanged when the line is refused. What the line does not carry,
// such as the step and the interval, keeps the caller's value; so do tolerance and until when
// there is no DOP853 tail.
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
    // The tail has to go before the pieces are read: the last number, the step of the return
    // search, is taken to run to the line's end.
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

// The built-in run, equal to a default RunNumbers, has no run line in its header; a run that
// differs in any compared number states it.
std::vector<std::string> header_lines(const RunNumbers& run) {
  return header_lines(run, !(run == RunNumbers()));
}

namespace {

// The header with the system line where `system` is not empty, the run line
// where `with_run_line`, and the interval in days where `days_per_unit` is
// not 0.
std::vector<std::string> header_of(const RunNumbers& run, const std::string& system,
                                   bool with_run_line, double days_per_unit) {
  const std::string h = exact(run.step);
  const std::string k = count(run.every);
  std::vector<std::string> lines = {std::string(title), ""};
  if (!system.empty()) lines.push_back(system);
  if (with_run_line) {
    lines.push_back(run_line(run));
    lines.emplace_back();
  }
  lines.push_back(std::string(step_before) + h + std::string(step_after));
  // The count appears in two forms: as the word "ten" in this line and as the digits "10" in the
  // line of days below.
  std::string interval =
      std::string(interval_before) + interval_count(run.every) + " " + h + std::string(step_after);
  if (days_per_unit == 0) {
    lines.push_back(interval);
  } else {
    // The interval: K steps of h time units, in days and in minutes.
    const double days = days_per_unit * static_cast<double>(run.every) * run.step;
    constexpr double minutes_per_day = 1440;
    lines.push_back(interval + " =");
    lines.push_back("      " + exact(days_per_unit) + " * " + k + " * " + h +
                    " days = " + header_figure(days) +
                    " days = " + header_figure(days * minutes_per_day) + " minutes");
  }
  lines.emplace_back();
  lines.emplace_back(" i              x              y");
  return lines;
}

}  // namespace

std::vector<std::string> header_lines(const RunNumbers& run, bool with_run_line) {
  return header_of(run, "", with_run_line, days_per_time_unit);
}

// The Earth-Moon pair keeps the built-in header, without a system line. Other pairs get the system
// line and the run line in every case; in normalized units the 0 leaves out the line of days and
// minutes.
std::vector<std::string> header_lines(const RunNumbers& run, const systems::Choice& choice) {
  if (choice.is_earth_moon()) return header_lines(run);
  return header_of(run, system_line(choice), true,
                   choice.normalized ? 0 : choice.system.days_per_time_unit);
}

std::string system_line(const systems::Choice& choice) {
  const systems::System& s = choice.system;
  // Piece by piece with append: GCC 12 warns falsely of "text" + string.
  std::string line(system_line_start);
  // A normalized pair has no name, so its line has the colon directly after the first word.
  // parse_system_line() tells the two kinds apart by this.
  line.pop_back();  // the blank before the name
  if (!choice.normalized) line.append(" ").append(s.name);
  line.append(": ").append(s.primary).append(" and ").append(s.secondary).append(", ");
  if (choice.normalized) {
    line.append(normalized_units);
  } else {
    line.append("1 distance unit = ").append(systems::plain(s.distance)).append(" ");
    line.append(s.length_unit).append(", 1 time unit = ");
    line.append(systems::plain(s.days_per_time_unit)).append(" days");
  }
  if (!choice.has_radii) return line.append(", no radii");
  line.append(", radii ").append(systems::plain(s.primary_radius)).append(" and ");
  line.append(systems::plain(s.secondary_radius)).append(" ").append(s.length_unit);
  return line;
}

// Reads system_line()'s text into a copy, so `choice` changes only on success. Names and the
// length unit come from the known system or from literals, and the words in the line are only
// compared with them; the result holds no view into `line`. The numbers come from the line, and
// may differ from the known system's.
bool parse_system_line(std::string_view line, systems::Choice& choice) {
  // Each piece in turn: the text it must start with, then what it holds.
  const auto cut = [&line](std::string_view start) {
    // On a mismatch nothing is removed, so another start can be tried on the same text, as is done
    // with ": " and then " ".
    if (!line.starts_with(start)) return false;
    line.remove_prefix(start.size());
    return true;
  };
  const auto word_to = [&line](std::string_view end, std::string_view& word) {
    const std::size_t at = line.find(end);
    if (at == std::string_view::npos || at == 0) return false;
    word = line.substr(0, at);
    line.remove_prefix(at + end.size());
    return true;
  };
  // Zero, negative, infinite and NaN values are refused, since a unit's size has to be a positive
  // length or time.
  const auto number_to = [&](std::string_view end, double& value) {
    std::string_view text;
    return word_to(end, text) && read_real(text, value) && std::isfinite(value) && value > 0;
  };
  systems::Choice found = choice;
  systems::System& s = found.system;
  if (!cut("system")) return false;
  std::string_view name;
  if (cut(": ")) {
    found.normalized = true;
  } else if (!cut(" ") || !word_to(": ", name)) {
    return false;
  }
  const systems::System* known = found.normalized ? nullptr : systems::find(name);
  if (!found.normalized && known == nullptr) return false;
  if (known != nullptr) s = *known;
  std::string_view primary, secondary;
  if (!word_to(" and ", primary) || !word_to(", ", secondary)) return false;
  if (found.normalized) {
    if (primary != "primary" || secondary != "secondary") return false;
    s.name = "";
    s.primary = "primary";
    s.secondary = "secondary";
    s.length_unit = "distance units";
    s.distance = 1;
    s.days_per_time_unit = 0;
    if (!cut(normalized_units)) return false;
  } else {
    std::string_view unit;
    if (!cut("1 distance unit = ") || !number_to(" ", s.distance) || !word_to(", ", unit) ||
        unit != s.length_unit || !cut("1 time unit = ") ||
        !number_to(" days", s.days_per_time_unit)) {
      return false;
    }
  }
  if (primary != s.primary && !found.normalized) return false;
  if (secondary != s.secondary && !found.normalized) return false;
  if (line == ", no radii") {
    found.has_radii = false;
    s.primary_radius = 0;
    s.secondary_radius = 0;
  } else {
    // Unlike the units, a radius may be 0. The comparisons are written as !(r >= 0) so that a NaN
    // is refused along with the negative values.
    found.has_radii = true;
    const std::string unit = " " + std::string(s.length_unit);
    if (!cut(", radii ") || !line.ends_with(unit)) return false;
    line.remove_suffix(unit.size());
    const std::size_t and_at = line.find(" and ");
    if (and_at == std::string_view::npos || !read_real(line.substr(0, and_at), s.primary_radius) ||
        !read_real(line.substr(and_at + 5), s.secondary_radius) || !(s.primary_radius >= 0) ||
        !(s.secondary_radius >= 0)) {
      return false;
    }
  }
  choice = found;
  return true;
}

std::string trace_row(std::int64_t step, double x, double y) {
  // The widths are minimums: a step of six digits or a long number pushes the rest of its row to
  // the right. A usual row has 5 + 2 * (3 + 15) = 41 characters.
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
    // Figure::none marks a line of text only and must not be used as an index. The figure is
    // right-aligned in append_fixed5()'s default 15 characters.
    if (line.figure != Figure::none) append_fixed5(text, figures[static_cast<int>(line.figure)]);
    text += line.after;
    text += '\n';
  }
  return text;
}

// The Earth-Moon pair gets the built-in lines word for word. For other pairs the lines are
// composed here, and a normalized pair leaves out those in days and length units, the surface
// distance included.
std::vector<OwnedSummaryLine> summary_lines_for(const systems::Choice& choice) {
  std::vector<OwnedSummaryLine> lines;
  if (choice.is_earth_moon()) {
    for (const SummaryLine& line : summary_lines) {
      lines.push_back({std::string(line.before), line.figure, std::string(line.after)});
    }
    return lines;
  }
  const systems::System& s = choice.system;
  const std::string body(s.primary);
  const std::string apsis = body == "Earth" ? "perigee" : "periapsis";
  const std::string unit = std::string(" ").append(s.length_unit);
  // The built-in report's columns for the numbers in normalized units.
  constexpr std::size_t time_column = summary_lines[2].before.size();
  // Both columns are taken from summary_lines by position, so a line inserted before entry 2 or 6
  // there would silently align these numbers to another line's text.
  constexpr std::size_t distance_column = summary_lines[6].before.size();
  const auto padded = [](std::string text, std::size_t column) {
    if (text.size() < column) text.append(column - text.size(), ' ');
    return text;
  };
  const std::string time_line =
      choice.normalized
          ? padded("normalized time (revolution / 2 pi) : ", time_column)
          : "normalized time (1 time unit = " + systems::grouped(s.days_per_time_unit) +
                " days) : ";
  const std::string distance_line =
      choice.normalized ? padded("normalized distance (between the bodies) : ", distance_column)
                        : "normalized distance (1 distance unit = " + systems::grouped(s.distance) +
                              unit + ") : ";
  // `shorter` must not exceed the title's length, or the unsigned difference wraps. "Closest
  // approach to primary (periapsis):" has 40 characters, and with 9 it gets 31 marks.
  const auto underlined = [&lines](const std::string& text, char mark, std::size_t shorter) {
    lines.push_back({text, Figure::none, ""});
    lines.push_back({std::string(text.size() - shorter, mark), Figure::none, ""});
  };
  const auto figure = [&lines](const std::string& before, Figure f, const std::string& after) {
    lines.push_back({before, f, after});
  };
  // The perigee's underline is shorter than its title, as the built-in one.
  underlined("Closest approach to " + body + " (" + apsis + "):", '=', 9);
  figure(time_line, Figure::perigee_time, "");
  if (!choice.normalized) figure("real time : ", Figure::perigee_days, " days");
  underlined("Distance to center of " + body + " at " + apsis + ":", '-', 0);
  figure(distance_line, Figure::perigee_distance, "");
  if (!choice.normalized) {
    figure("real distance : ", Figure::perigee_miles, unit);
    underlined("Distance to surface of " + body + " (R=" + systems::plain(s.primary_radius) + unit +
                   ") at " + apsis + ":",
               '-', 0);
    figure("real distance : ", Figure::surface_miles, unit);
  }
  for (int k = 0; k < 3; ++k) figure("", Figure::none, "");
  // When the search looked at no step, summary_text() in report.cpp finds this title and cuts the
  // text from there to the end. So the title must stay in the text, must not occur earlier, and
  // only the return block may follow it.
  underlined(std::string(return_title), '=', 0);
  figure(time_line, Figure::return_time, "");
  if (!choice.normalized) figure("real time : ", Figure::return_days, " days");
  underlined("Distance to original position at this time:", '-', 0);
  figure(distance_line, Figure::return_distance, "");
  if (!choice.normalized) figure("real distance : ", Figure::return_miles, unit);
  return lines;
}

std::string summary_text(const double (&figures)[figure_count], const systems::Choice& choice) {
  std::string text;
  for (const OwnedSummaryLine& line : summary_lines_for(choice)) {
    text += line.before;
    if (line.figure != Figure::none) append_fixed5(text, figures[static_cast<int>(line.figure)]);
    text += line.after;
    text += '\n';
  }
  return text;
}

// `days` is used only for a pair with real units. Width 0 turns the padding off, so that the
// numbers sit within the sentence.
std::string impact_line(const systems::Choice& choice, bool on_secondary, std::int64_t step,
                        double time, double days, double x, double y) {
  const systems::System& s = choice.system;
  std::string line = std::string(impact_line_start) +
                     std::string(on_secondary ? s.secondary : s.primary) + " at step " +
                     count(step) + ", t = ";
  append_fixed5(line, time, 0);
  line += " time units";
  if (!choice.normalized) {
    line += " (";
    append_fixed5(line, days, 0);
    line += " days)";
  }
  line += ", (x, y) = (";
  append_fixed5(line, x, 0);
  line += ", ";
  append_fixed5(line, y, 0);
  return line + ")";
}

// Lines without line ends. The energies are written in the shortest form that reads back, not with
// five decimals, where a drift of 1e-12 would show as 0.00000.
std::vector<std::string> energy_lines(double at_start, double at_end, double largest_drift,
                                      std::int64_t drift_step) {
  return {std::string(energy_title), std::string(energy_title.size(), '='),
          "at the start : " + exact(at_start), "at the end : " + exact(at_end),
          "largest drift from the start : " + exact(largest_drift) + " (after step " +
              count(drift_step) + ")"};
}

}  // namespace selvorin::report_form
