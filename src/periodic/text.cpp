/*
 * Builds the text for a corrected orbit and its stability as labelled lines, table rows or CSV
 * rows. The functions return strings and keep no state; writing is left to their callers. Doubles
 * go through shortest, except the days and the final |vx|, which are rounded to a set number of
 * places. Both headers are fixed text, so a change of columns must be made in the header and in
 * its row function together.
 */
#include "periodic/text.hpp"

#include "common/number_text.hpp"
#include "numeric/ext.hpp"

namespace periodic {

namespace {

// The largest double has 309 digits before the point; with a sign, the point and 6 places that
// makes 317 characters, within the 400.
std::string fixed(double value, int places) {
  char text[400];
  return std::string(text, common::format_fixed(text, text + sizeof text, value, places).ptr);
}

std::string scientific(double value, int places) {
  char text[64];
  return std::string(text, common::format_scientific(text, text + sizeof text, value, places).ptr);
}

// A field of `width` characters, the text at its right.
std::string right(const std::string& text, std::size_t width) {
  // Text already as wide as the field is returned whole; the test also keeps the unsigned
  // subtraction from wrapping round.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string complex_text(const Complex& z) {
  // The exact comparison works because pair_of stores a literal 0.0 for real pairs. Otherwise the
  // sign becomes the operator: {0.5, -0.25} gives 0.5 - 0.25i.
  if (z.im == 0.0) return shortest(z.re);
  return shortest(z.re) + (z.im < 0 ? " - " : " + ") + shortest(z.im < 0 ? -z.im : z.im) + "i";
}

}  // namespace

std::string shortest(double value) {
  char text[32];
  return std::string(text, common::format_shortest(text, text + sizeof text, value).ptr);
}

std::string orbit_text(const Corrected& orbit, int crossing, double days_per_time_unit) {
  std::string out;
  out += "x0 = " + shortest(orbit.x0) + "\n";
  out += "vy0 = " + shortest(orbit.vy0) + "\n";
  out += "period T = " + shortest(orbit.period) + " time units";
  if (days_per_time_unit > 0) {
    double days;
    numeric::store(days, numeric::product(orbit.period, days_per_time_unit));  // T days/unit
    out += " = " + fixed(days, 6) + " days";
  }
  out += "\n";
  out += "half period (crossing " + std::to_string(crossing) +
         ") = " + shortest(orbit.half_period) + " time units\n";
  out += "Jacobi constant C = " + shortest(orbit.jacobi) + "\n";
  out += "Newton iterations = " + std::to_string(orbit.iterations) + "\n";
  out += "final |vx| = " + scientific(orbit.final_vx, 3) + "\n";
  return out;
}

std::string stability_text(const Stability& st) {
  std::string out = "monodromy eigenvalues:\n";
  out += "  lambda_max = " + complex_text(st.lambda[0]) +
         "  (|lambda| = " + shortest(st.modulus[0]) + ")\n";
  out += "  1/lambda_max = " + complex_text(st.lambda[1]) +
         "  (|lambda| = " + shortest(st.modulus[1]) + ")\n";
  out += "  trivial pair = " + complex_text(st.lambda[2]) + ", " + complex_text(st.lambda[3]) +
         "  (check: both 1; lambda + 1/lambda = " + shortest(st.s_trivial) + ")\n";
  out += "stability index nu = " + shortest(st.nu) + "\n";
  out += st.stable ? "stable\n" : "unstable\n";
  return out;
}

std::string csv_header() {
  return "x0,vy0,period,jacobi,nu,lambda_max,lambda_min,lambda_3,lambda_4\n";
}

std::string csv_row(const Corrected& orbit, const Stability& st) {
  // |lambda_max| first, the far pair's other, then the trivial pair's.
  const bool first_big = st.modulus[0] >= st.modulus[1];
  // The order must stay that of csv_header's nine names. Eigenvalues go in as moduli, so a complex
  // pair's angle is not in the row.
  const double fields[] = {orbit.x0,
                           orbit.vy0,
                           orbit.period,
                           orbit.jacobi,
                           st.nu,
                           st.modulus[first_big ? 0 : 1],
                           st.modulus[first_big ? 1 : 0],
                           st.modulus[2],
                           st.modulus[3]};
  std::string row;
  for (const double field : fields) {
    if (!row.empty()) row += ',';
    row += shortest(field);
  }
  row += '\n';
  return row;
}

// Column n takes 5 characters and each number 2 + 21, the widths table_row pads to.
std::string table_header() {
  return "    n                     x0                    vy0                 period"
         "                 jacobi                     nu  stability\n";
}

std::string table_row(int n, const Corrected& orbit, const Stability& st) {
  std::string row = right(std::to_string(n), 5);
  for (const double field : {orbit.x0, orbit.vy0, orbit.period, orbit.jacobi, st.nu}) {
    row += "  ";
    row += right(shortest(field), 21);
  }
  row += st.stable ? "  stable\n" : "  unstable\n";
  return row;
}

}  // namespace periodic
