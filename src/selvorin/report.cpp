#include "selvorin/report.hpp"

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
double days(Step step, double h) {  // (s * h) * 4.35
  return to_double(ext(static_cast<double>(step)) * h * days_per_time_unit);
}
double miles(double d) {  // d * 238000
  return to_double(ext(d) * miles_per_distance_unit);
}
double miles_above_surface(double d) {  // d * 238000 - 4000
  return to_double(ext(d) * miles_per_distance_unit - earth_radius_miles);
}

void set(double (&figures)[report_form::figure_count], Figure figure, double value) {
  figures[static_cast<int>(figure)] = value;
}

}  // namespace

template <class Step>
std::string summary_text(const SearchesOver<Step>& s, double h) {
  double figures[report_form::figure_count] = {};
  set(figures, Figure::perigee_time, time_units(s.mintime, h));
  set(figures, Figure::perigee_days, days(s.mintime, h));
  set(figures, Figure::perigee_distance, s.minmag);
  set(figures, Figure::perigee_miles, miles(s.minmag));
  set(figures, Figure::surface_miles, miles_above_surface(s.minmag));
  set(figures, Figure::return_time, time_units(s.minclos, h));
  set(figures, Figure::return_days, days(s.minclos, h));
  set(figures, Figure::return_distance, s.closmag);
  set(figures, Figure::return_miles, miles(s.closmag));
  return report_form::summary_text(figures);
}

void ReportWriter::header(const RunNumbers& run) {
  for (const std::string& line : report_form::header_lines(run)) {
    put(line);
    put("\n");
  }
}

void ReportWriter::trace_row(std::int64_t i, double x, double y) {
  put(report_form::trace_row(i, x, y));
  put("\n");
}

template <class Step>
void ReportWriter::summary(const SearchesOver<Step>& searches, double h) {
  put(summary_text(searches, h));
}

void ReportWriter::put(std::string_view text) {
  // The report's line ends are CR LF on every platform (the file is binary).
  // After a failed write nothing more goes out (StreamFile).
  while (!text.empty()) {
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
// An adaptive run's searches keep times, not step numbers, with h = 1.
template std::string summary_text(const SearchesOver<double>&, double);
template void ReportWriter::summary(const SearchesOver<double>&, double);

}  // namespace selvorin
