// The chunks of a sweep handed over in order whatever the threads.
#include <string>

#include <gtest/gtest.h>

#include "sweep/parallel.hpp"

namespace {

// Work whose chunks take unequal times: the later ones finish first.
std::string run_on(int jobs, std::int64_t starts, std::int64_t chunk) {
  sweep::Work work;
  work.starts = starts;
  work.chunk = chunk;
  work.jobs = jobs;
  work.work = [&](std::int64_t first, std::int64_t count) {
    sweep::ChunkResult r;
    volatile double spin = 0;
    for (std::int64_t k = 0; k < (starts - first) * 2000; ++k) spin = spin + 1;
    for (std::int64_t s = first; s < first + count; ++s) r.text += std::to_string(s) + ",";
    return r;
  };
  std::string all;
  std::int64_t last_done = 0;
  bool progress_grows = true;
  sweep::run(
      work, sweep::single_process(), [&](sweep::ChunkResult&& r) { all += r.text; },
      [&](std::int64_t done) {
        progress_grows = progress_grows && done > last_done;
        last_done = done;
      });
  EXPECT_TRUE(progress_grows);
  EXPECT_EQ(last_done, starts);
  return all;
}

TEST(Parallel, ChunksInOrderOnAnyNumberOfThreads) {
  std::string expected;
  for (int s = 0; s < 103; ++s) expected += std::to_string(s) + ",";
  for (const int jobs : {1, 2, 3, 8, 200}) {
    EXPECT_EQ(run_on(jobs, 103, 4), expected) << jobs << " threads";
  }
  EXPECT_EQ(run_on(3, 103, 1000), expected);  // one chunk
  EXPECT_EQ(run_on(3, 0, 4), "");             // none
}

}  // namespace
