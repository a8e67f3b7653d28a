// The pieces both frames' layouts share: the labelled days' interval.
#include "plot/layout_parts.hpp"

#include <gtest/gtest.h>

namespace {

// The least of 5, 10, 20, 50, 100, ... days that is a whole number of ticks
// and labels at most a dozen days over the run.
TEST(DaysPerLabel, AtMostADozenLabels) {
  struct Case {
    int days_per_tick;
    double days;
    int want;
  } cases[] = {
      {1, 43.5, 5},       // the built-in run: days 5 to 40, eight labels, as every 5th tick
      {1, 60, 5},         // twelve labels: still five days apart
      {1, 60.5, 10},      // thirteen would be too many
      {1, 74.23, 10},     // Arenstorf's period
      {2, 100, 10},       // 10 is five ticks of 2
      {5, 240, 20},       // 20 is four ticks of 5
      {10, 1305, 200},    // a tadpole orbit of 300,000 steps: 6 labels (100 would give 13)
      {50, 2068.7, 200},  // sun-jupiter's 3,000 steps of 689.55 days a unit
      {20, 9000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    const int every = plot::days_per_label(c.days_per_tick, c.days);
    EXPECT_EQ(every, c.want);
    EXPECT_EQ(every % c.days_per_tick, 0);
    EXPECT_LE(c.days / every, plot::most_day_labels);
  }
}

TEST(DaysPerLabel, TheNoteSaysTheInterval) {
  EXPECT_EQ(plot::day_ticks_note(1, 5), "a tick every day, every 5th labelled");
  EXPECT_EQ(plot::day_ticks_note(10, 200), "a tick every 10 days, every 200 days labelled");
}

}  // namespace
