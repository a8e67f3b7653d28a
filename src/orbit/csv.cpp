#include "orbit/csv.hpp"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <span>

#include "common/number_text.hpp"

namespace orbit {

double jacobi_in_doubles(const matrix& X) {
  std::fenv_t held;
  std::feholdexcept(&held);
  // Read and written through volatile, so that no operation moves out from
  // under the held traps.
  const volatile double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  const volatile double moon = mu, earth = mustar;
  const double r1 = std::sqrt((x + moon) * (x + moon) + y * y);    // to the Earth
  const double r2 = std::sqrt((x - earth) * (x - earth) + y * y);  // to the Moon
  const volatile double c = x * x + y * y + 2 * earth / r1 + 2 * moon / r2 - (vx * vx + vy * vy);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(&held);
  return c;
}

void CsvWriter::header() {
  constexpr const char line[] = "step,t,x,y,vx,vy,jacobi\n";
  file_.write(line, sizeof line - 1);
}

void CsvWriter::header_with_step_size() {
  constexpr const char line[] = "step,t,x,y,vx,vy,jacobi,h\n";
  file_.write(line, sizeof line - 1);
}

void CsvWriter::row(std::int64_t step, const matrix& X) { write_row(step, X, nullptr); }

void CsvWriter::row(std::int64_t step, const matrix& X, double h) { write_row(step, X, &h); }

void CsvWriter::write_row(std::int64_t step, const matrix& X, const double* h) {
  if (!file_.ok()) return;
  char text[32 + 7 * 32];
  char* end = text + std::snprintf(text, 32, "%lld", static_cast<long long>(step));
  const double values[] = {
      X.M[1], X.M[2], X.M[3], X.M[4], X.M[5], jacobi_in_doubles(X), h != nullptr ? *h : 0.0};
  for (const double value : std::span(values, h != nullptr ? 7 : 6)) {
    *end++ = ',';
    if (std::isnan(value)) {  // its sign is the machine's, not the run's
      std::memcpy(end, "nan", 3);
      end += 3;
      continue;
    }
    end = common::format_shortest(end, text + sizeof text, value).ptr;
  }
  *end++ = '\n';
  file_.write(text, static_cast<std::size_t>(end - text));
}

}  // namespace orbit
