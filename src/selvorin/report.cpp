#include "selvorin/report.hpp"

#include <limits>

#include "selvorin/constants.hpp"

using numeric::ext;
using numeric::to_double;

namespace selvorin {

namespace {

using report_form::Figure;

// Each conversion is evaluated in extended precision from the stored value
// and rounded to double once, for formatting.
template <class Step>
double time_units(Step step, double h) {  // s * h
  return to_double(ext(static_cast<double>(step)) * h);
}
template <class Step>
double days(Step step, double h, double days_per_unit) {  // (s * h) * 4.35
  return to_double(ext(static_cast<double>(step)) * h * days_per_unit);
}
double lengths(double d, double distance) {  // d * 238000
  return to_double(ext(d) * distance);
}
double above_surface(double d, double distance, double radius) {  // d * 238000 - 4000
  return to_double(ext(d) * distance - radius);
}

void set(double (&figures)[report_form::figure_count], Figure figure, double value) {
  figures[static_cast<int>(figure)] = value;
}

}  // namespace

template <class Step>
std::string summary_text(const SearchesOver<Step>& s, double h, const systems::Choice& choice) {
  const systems::System& system = choice.system;
  const double unit = system.distance;  // [length unit]
  // Where the return search looked at no step (the run ended first) its
  // figures are left at 0: its block says so instead.
  const bool returned = !(s.minclos == 0 && s.closmag == std::numeric_limits<double>::infinity());
  double figures[report_form::figure_count] = {};
  set(figures, Figure::perigee_time, time_units(s.mintime, h));
  set(figures, Figure::perigee_distance, s.minmag);
  set(figures, Figure::return_time, time_units(s.minclos, h));
  if (returned) set(figures, Figure::return_distance, s.closmag);
  if (!choice.normalized) {
    set(figures, Figure::perigee_days, days(s.mintime, h, system.days_per_time_unit));
    set(figures, Figure::perigee_miles, lengths(s.minmag, unit));
    set(figures, Figure::surface_miles, above_surface(s.minmag, unit, system.primary_radius));
    set(figures, Figure::return_days, days(s.minclos, h, system.days_per_time_unit));
    if (returned) set(figures, Figure::return_miles, lengths(s.closmag, unit));
  }
  std::string text = report_form::summary_text(figures, choice);
  if (!returned) {
    text.erase(text.find(report_form::return_title));
    text += std::string(report_form::return_title) + "\n" +
            std::string(report_form::return_title.size(), '=') + "\n" +
            std::string(report_form::no_return) + "\n";
  }
  return text;
}

template <class Step>
std::string summary_text(const SearchesOver<Step>& s, double h) {
  return summary_text(s, h, systems::Choice());
}

void ReportWriter::header(const RunNumbers& run) {
  for (const std::string& line : report_form::header_lines(run)) {
    put(line);
    put("\n");
  }
}

void ReportWriter::header(const RunNumbers& run, const systems::Choice& choice) {
  for (const std::string& text : report_form::header_lines(run, choice)) line(text);
}

void ReportWriter::line(std::string_view text) {
  put(text);
  put("\n");
}

void ReportWriter::trace_row(std::int64_t i, double x, double y) {
  put(report_form::trace_row(i, x, y));
  put("\n");
}

template <class Step>
void ReportWriter::summary(const SearchesOver<Step>& searches, double h) {
  put(summary_text(searches, h));
}

template <class Step>
void ReportWriter::summary(const SearchesOver<Step>& searches, double h,
                           const systems::Choice& choice) {
  put(summary_text(searches, h, choice));
}

void ReportWriter::put(std::string_view text) {
  // The report's line ends are CR LF on every platform (the file is binary).
  // After a failed write nothing more goes out (StreamFile).
  while (!text.empty()) {
    // "a\nb" goes out as "a", CR LF, "b"; a text ending in "\n" leaves nothing over, so no extra
    // line end follows.
    const std::size_t end = text.find('\n');
    const std::string_view piece = text.substr(0, end);
    if (!file_.write(piece.data(), piece.size())) return;
    if (end == std::string_view::npos) return;
    if (!file_.write("\r\n", 2)) return;
    text.remove_prefix(end + 1);
  }
}

template std::string summary_text(const Searches&, double);
template std::string summary_text(const SearchesOver<int>&, double);
template void ReportWriter::summary(const Searches&, double);
template void ReportWriter::summary(const SearchesOver<int>&, double);
template std::string summary_text(const SearchesOver<int>&, double, const systems::Choice&);
template void ReportWriter::summary(const SearchesOver<int>&, double, const systems::Choice&);
// An adaptive run's searches keep times, not step numbers, with h = 1.
template std::string summary_text(const SearchesOver<double>&, double, const systems::Choice&);
template void ReportWriter::summary(const SearchesOver<double>&, double, const systems::Choice&);

}  // namespace selvorin
