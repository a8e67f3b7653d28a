// The built-in run against an independent computation in exact rational
// arithmetic with the same roundings (testdata/reference): every traced
// state and both search results, bit for bit.
#include <vector>

#include <gtest/gtest.h>

#include "selvorin/run.hpp"
#include "selvorin/searches.hpp"
#include "testing/reference_data.hpp"

namespace {

TEST(Run, TrajectoryAndSearchesMatchTheReferenceBitForBit) {
  const auto rows = reference::read_table("trajectory.csv");
  ASSERT_EQ(rows.size(), 1000U);

  // The Earth search reads the global mu, so it is set before the first step.
  selvorin::set_mass_fractions();
  matrix BIGX{};
  selvorin::set_initial_state(BIGX);
  selvorin::Searches searches;
  std::size_t row = 0;
  for (std::int16_t i = 1; i <= selvorin::steps; ++i) {
    rk(selvorin::state_slots, BIGX, selvorin::step_size, 1);
    update_searches(searches, i, BIGX);
    // Untraced steps still go through both searches above; only the comparison is skipped, and row
    // moves on by one at each traced step.
    if (i % selvorin::trace_interval != 0) continue;
    const std::vector<double>& want = rows[row++];
    ASSERT_EQ(want.size(), 6U);
    ASSERT_EQ(want[0], i);
    // Column 0 holds the step, so columns 1 to 5 line up with the slots t, x, y, vx, vy. The first
    // mismatch ends the test, since each later state is built on this one.
    for (int slot = 1; slot <= 5; ++slot) {
      ASSERT_EQ(BIGX.M[slot], want[static_cast<std::size_t>(slot)])
          << "slot " << slot << " after step " << i;
    }
  }

  int seen = 0;
  for (const auto& [name, v] : reference::read_searches()) {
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
  // With no entries the loop would compare nothing and pass; the count rules that out.
  EXPECT_EQ(seen, 4);
}

}  // namespace
