// The built-in run against an independent computation in exact rational
// arithmetic with the same roundings (testdata/reference): every traced
// state and both search results, bit for bit.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"

namespace {

std::vector<std::vector<double>> read_trajectory() {
  std::ifstream file(SELVORIN_TESTDATA "/reference/trajectory.csv");
  std::vector<std::vector<double>> rows;
  std::string line;
  std::getline(file, line);  // column names
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string field;
    std::vector<double> row;
    while (std::getline(fields, field, ',')) row.push_back(std::strtod(field.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

TEST(Run, TrajectoryAndSearchesMatchTheReferenceBitForBit) {
  const auto rows = read_trajectory();
  ASSERT_EQ(rows.size(), 1000U);

  selvorin::set_mass_fractions();
  matrix BIGX{};
  selvorin::set_initial_state(BIGX);
  selvorin::Searches searches;
  std::size_t row = 0;
  for (std::int16_t i = 1; i <= selvorin::steps; ++i) {
    rk(selvorin::state_slots, BIGX, selvorin::step_size, 1);
    update_searches(searches, i, BIGX);
    if (i % selvorin::trace_interval != 0) continue;
    const std::vector<double>& want = rows[row++];
    ASSERT_EQ(want.size(), 6U);
    ASSERT_EQ(want[0], i);
    for (int slot = 1; slot <= 5; ++slot) {
      ASSERT_EQ(BIGX.M[slot], want[static_cast<std::size_t>(slot)])
          << "slot " << slot << " after step " << i;
    }
  }

  std::ifstream file(SELVORIN_TESTDATA "/reference/searches.txt");
  std::string name, value;
  int seen = 0;
  while (file >> name >> value) {
    const double v = std::strtod(value.c_str(), nullptr);
    if (name == "mintime") {
      EXPECT_EQ(searches.mintime, v);
    }
    if (name == "minmag") {
      EXPECT_EQ(searches.minmag, v);
    }
    if (name == "minclos") {
      EXPECT_EQ(searches.minclos, v);
    }
    if (name == "closmag") {
      EXPECT_EQ(searches.closmag, v);
    }
    ++seen;
  }
  EXPECT_EQ(seen, 4);
}

}  // namespace
