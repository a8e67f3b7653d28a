#include "orbit/csv.hpp"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstring>
#include <span>

#include "common/number_text.hpp"

namespace orbit {

namespace {

// C from the position's distances r1, r2 [distance units] to the Earth and
// the Moon.
double jacobi_of(double x, double y, double vx, double vy, double r1, double r2) {
  return x * x + y * y + 2 * mustar / r1 + 2 * mu / r2 - (vx * vx + vy * vy);
}

}  // namespace

double jacobi_in_doubles(const matrix& X) {
  const double x = X.M[2], y = X.M[3], vx = X.M[4], vy = X.M[5];
  // Where every number is within 2^500 and both distances beyond 2^-500,
  // no operation can overflow, divide by zero or be invalid: no trap to
  // hold (the same operations either way).
  constexpr double big = 0x1p500;
  constexpr double near = 0x1p-500;
  if (std::fabs(x) <= big && std::fabs(y) <= big && std::fabs(vx) <= big && std::fabs(vy) <= big) {
    const double r1 = std::sqrt((x + mu) * (x + mu) + y * y);          // to the Earth
    const double r2 = std::sqrt((x - mustar) * (x - mustar) + y * y);  // to the Moon
    if (r1 > near && r2 > near) return jacobi_of(x, y, vx, vy, r1, r2);
  }
  std::fenv_t held;
  std::feholdexcept(&held);
  // Read and written through volatile, so that no operation moves out from
  // under the held traps.
  const volatile double vx_ = vx, vy_ = vy, x_ = x, y_ = y;
  const volatile double r1 = std::sqrt((x_ + mu) * (x_ + mu) + y_ * y_);
  const volatile double r2 = std::sqrt((x_ - mustar) * (x_ - mustar) + y_ * y_);
  const volatile double c = jacobi_of(x_, y_, vx_, vy_, r1, r2);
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
  char* end = std::to_chars(text, text + 32, step).ptr;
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
