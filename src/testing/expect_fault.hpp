// EXPECT_FAULT(statement, name): the statement ends the program as an
// arithmetic fault does, with status 3 and exactly fault_text(name) on
// standard error. Put it in a test whose name holds "DeathTest".
//
// Where GoogleTest has death tests, it is one. Where a test program cannot
// fork (WebAssembly), tests/programs/fault_cases_test.sh starts the test
// once for each of its faults, as a program of its own, with
// SELVORIN_FAULT_CASE=K: the K-th fault of the test (from 0) is announced on
// standard output ("fault case K: NAME") and run, the ones before it are
// passed over; a test started without it is skipped.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fault_text.hpp"

#if SELVORIN_NO_FAULT_TESTS

#define EXPECT_FAULT(statement, name) \
  GTEST_SKIP() << "the arithmetic cannot fault here: the fault path is not tested"

#elif GTEST_HAS_DEATH_TEST

#define EXPECT_FAULT(statement, name)                  \
  EXPECT_EXIT(statement, ::testing::ExitedWithCode(3), \
              ::testing::StrEq(::testing_files::fault_text(name)))

#else

namespace testing_files {

enum class FaultTurn { no_case_asked, pass_over, run };

// What the test does with its next fault, in a process that runs one test.
inline FaultTurn next_fault(const char* name) {
  static int seen = 0;  // the faults of the test met so far
  const char* asked = std::getenv("SELVORIN_FAULT_CASE");
  if (asked == nullptr) return FaultTurn::no_case_asked;
  if (std::atoi(asked) != seen++) return FaultTurn::pass_over;
  std::printf("fault case %d: %s\n", seen - 1, name);
  std::fflush(stdout);
  return FaultTurn::run;
}

}  // namespace testing_files

#define EXPECT_FAULT(statement, name)                                                              \
  if (const ::testing_files::FaultTurn fault_turn = ::testing_files::next_fault(name);             \
      fault_turn == ::testing_files::FaultTurn::no_case_asked)                                     \
    GTEST_SKIP() << "no death tests here: fault_cases_test.sh runs each fault on its own";         \
  else if (fault_turn == ::testing_files::FaultTurn::pass_over || ([&] { statement; }(), false)) { \
  } else                                                                                           \
    ADD_FAILURE() << "no fault where " << (name) << " was expected "

#endif
