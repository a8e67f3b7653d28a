// Ranges of starts as the command line gives them.
#include <gtest/gtest.h>

#include "sweep/range.hpp"

namespace {

TEST(Range, ReadAndRefused) {
  struct Case {
    const char* text;
    bool good;
    double first, last;
    std::int64_t count;
  };
  const Case cases[] = {
      {"0.5:1.5:11", true, 0.5, 1.5, 11},
      {"-1:+1:2", true, -1, 1, 2},
      {"1.25", true, 1.25, 1.25, 1},
      {"2:1:3", true, 2, 1, 3},  // downwards
      {"0:1", false, 0, 0, 0},
      {"0:1:0", false, 0, 0, 0},
      {"0:1:x", false, 0, 0, 0},
      {"a:1:3", false, 0, 0, 0},
      {"0:inf:3", false, 0, 0, 0},
      {"0:1:3:4", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    sweep::Range r;
    const std::string wrong = sweep::read_range(c.text, r);
    EXPECT_EQ(wrong.empty(), c.good) << c.text << ": " << wrong;
    if (!c.good) continue;
    EXPECT_EQ(r.first, c.first) << c.text;
    EXPECT_EQ(r.last, c.last) << c.text;
    EXPECT_EQ(r.count, c.count) << c.text;
  }
}

// The values: the ends as given; between them A + (B - A) k / (N - 1) in
// 64 bits, rounded to double (k/3 and 2k/3 round to the doubles nearest).
TEST(Range, EvenlySpacedEndsExact) {
  const sweep::Range r{0.1, 0.3, 3};
  EXPECT_EQ(r.at(0), 0.1);
  EXPECT_EQ(r.at(1), 0.2);
  EXPECT_EQ(r.at(2), 0.3);
  const sweep::Range thirds{0, 1, 4};
  EXPECT_EQ(thirds.at(1), 1.0 / 3);
  EXPECT_EQ(thirds.at(2), 2.0 / 3);
  const sweep::Range one{7, 7, 1};
  EXPECT_EQ(one.at(0), 7);
}

}  // namespace
