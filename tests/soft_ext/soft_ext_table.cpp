// Writes the frozen table of soft_ext cases with their x87 results:
//   soft_ext_table > testdata/soft_ext/x87_cases.txt
// Runs only where long double is the x87 format: those results are the
// reference the table keeps for every other machine.
#include <cstdio>

#include "cases.hpp"
#include "numeric/ext.hpp"
#include "table_line.hpp"
#include "x87_reference.hpp"

int main() {
  using namespace numeric::cases;
  if (!numeric::long_double_is_x87) {
    std::fputs("soft_ext_table: long double is not the x87 format here\n", stderr);
    return 1;
  }
  std::puts("# soft_ext cases with the results of the x87 (rounding to nearest, traps off),");
  std::puts("# made by soft_ext_table from tests/soft_ext/soft_ext_table.cpp on x86-64.");
  std::puts("# op a b = value fault; a, b, value as sign_exp:significand in hex, a double or");
  std::puts("# an integer as its 64 bits; the value is 0 where the x87 flagged a fault.");
  std::puts("# weighted_sum, ((a + 2 b) + 2 c) + d of four doubles: op a b c d = value fault.");
  for_each_table_case([](const Case& c) { std::puts(format_line(c, hardware(c)).c_str()); });
  return std::fflush(stdout) == 0 ? 0 : 1;
}
