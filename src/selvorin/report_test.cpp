// The report's bytes and its failures, on files of a scratch directory.
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "selvorin/report.hpp"
#include "selvorin/report_form.hpp"
#include "selvorin/run.hpp"
#include "testing/reference_data.hpp"
#include "testing/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

using testing_files::read_bytes;

using ReportFile = testing_files::ScratchDir;

// A row against the C library's "%5" PRId64 "   %15.5f   %15.5f", for steps of
// every width and sign and positions that do not round to zero.
TEST(TraceRow, MatchesTheCLibrary) {
  const std::int64_t steps[] = {0, 7, -3, 9999, 99999, 100000, -9999, -10000, INT64_MAX, INT64_MIN};
  const double positions[][2] = {{1.19991, -0.01049},
                                 {-0.92246851458017853, 0.6038622904474782},
                                 {-123456789.125, 1e12 + 0.015625},
                                 {0.000005000000000000001, -99999.999996}};
  for (const std::int64_t step : steps) {
    for (const auto& p : positions) {
      char want[128];
      std::snprintf(want, sizeof want, "%5" PRId64 "   %15.5f   %15.5f", step, p[0], p[1]);
      EXPECT_EQ(selvorin::report_form::trace_row(step, p[0], p[1]), want) << "step " << step;
    }
  }
}

TEST_F(ReportFile, HeaderAndTraceRowsEndInCrLf) {
  const fs::path path = dir_ / "report.txt";
  selvorin::ReportWriter report;
  ASSERT_TRUE(report.open(path.string().c_str()));
  // The default run is the built-in one, so the expected text has no run line.
  report.header();
  report.trace_row(10, 1.19991, -0.01049);
  report.trace_row(10000, -0.92246851458017853, 0.6038622904474782);
  // The stream is buffered, so the file is complete only after close() and is read after that.
  ASSERT_TRUE(report.close());
  const std::string want =
      " **** Selvorin ****\r\n\r\n"
      "step value = 0.001 time units\r\n"
      "values printed out every ten 0.001 time units =\r\n"
      "      4.35 * 10 * 0.001 days = .0435 days = 62.64 minutes\r\n\r\n"
      " i              x              y\r\n"
      "   10           1.19991          -0.01049\r\n"
      "10000          -0.92247           0.60386\r\n";
  EXPECT_EQ(read_bytes(path), want);
  // Column headings stand over the right-hand ends of their fields.
  const std::string heading = " i              x              y";
  EXPECT_EQ(heading.find('i'), 1U);
  EXPECT_EQ(heading.find('x'), 16U);
  EXPECT_EQ(heading.find('y'), 31U);
}

// The summary of the reference searches against the last 20 lines of the
// independently computed report.
TEST_F(ReportFile, SummaryMatchesTheReference) {
  selvorin::set_mass_fractions();
  selvorin::Searches s;
  const std::map<std::string, double> reference_searches = reference::read_searches();
  // Stopping here keeps at() below from throwing on a missing key.
  ASSERT_EQ(reference_searches.size(), 4U) << "reference searches missing";
  // The map holds every value as a double, so the step numbers are cast back to whole numbers.
  s.mintime = static_cast<std::int16_t>(reference_searches.at("mintime"));
  s.minmag = reference_searches.at("minmag");
  s.minclos = static_cast<std::int16_t>(reference_searches.at("minclos"));
  s.closmag = reference_searches.at("closmag");
  // Both files are compared as raw bytes, so the reference must hold CR LF line ends too.
  // Everything before the summary's first line is cut off, and the rest must match to the last
  // byte.
  std::string want = read_bytes(SELVORIN_TESTDATA "/reference/selvorin.txt");
  const std::size_t start = want.find("Closest approach to Earth");
  ASSERT_NE(start, std::string::npos);
  want = want.substr(start);

  const fs::path path = dir_ / "summary.txt";
  selvorin::ReportWriter report;
  ASSERT_TRUE(report.open(path.string().c_str()));
  // The step size is left at its default, so the reference times must come from a run with that
  // same step.
  report.summary(s);
  ASSERT_TRUE(report.close());
  EXPECT_EQ(read_bytes(path), want);
}

TEST_F(ReportFile, OpenFailsOnADirectory) {
  // A directory already has the report's name, so the file cannot be created, and error() must
  // still give the reason after the failed open.
  fs::create_directory(dir_ / "selvorin.txt");
  selvorin::ReportWriter report;
  EXPECT_FALSE(report.open((dir_ / "selvorin.txt").string().c_str()));
  EXPECT_EQ(report.error(), testing_files::directory_error);
}

TEST_F(ReportFile, CloseReportsALostWrite) {
  selvorin::ReportWriter report;
  // On Linux this device opens normally but fails writes with ENOSPC, so the loss appears only
  // once buffered data is pushed out.
  ASSERT_TRUE(report.open("/dev/full"));
  report.header();
  // A thousand rows of 43 bytes make about 43,000 bytes. The calls report nothing themselves, so
  // close() has to tell of the failure whether it came in the loop or at the final flush.
  for (std::int16_t i = 10; i <= 10000; i += 10) report.trace_row(i, 1.0, -1.0);
  EXPECT_FALSE(report.close());
  // The first error must still be readable after close().
  EXPECT_EQ(report.error(), ENOSPC);
}

}  // namespace

namespace {

// A DOP853 run's line says its method, tolerance and end after the return
// search, and reads back to the same numbers; an RK4 run's line has no such
// tail, and a broken tail is no run line.
TEST(RunLine, AnAdaptiveRunsTailReadsBack) {
  selvorin::RunNumbers adaptive;
  adaptive.mu = 0.012277471;
  adaptive.start_x = 0.994;
  adaptive.start_vy = -2.00158510637908252240537862224;
  adaptive.method = selvorin::Method::dop853;
  adaptive.tolerance = 1e-12;
  adaptive.until = 17.0652165601579625588917206249;
  adaptive.step = 0.01;
  adaptive.steps = 1706;
  adaptive.every = 1;
  adaptive.return_after = 170;
  const std::string line = selvorin::report_form::run_line(adaptive);
  EXPECT_EQ(line,
            "mass fraction mu = 0.012277471, start (x, y, vx, vy) = (0.994, 0, 0, "
            "-2.0015851063790824), 1706 steps, return search after step 170, method dop853, "
            "tolerance 1e-12, until t = 17.065216560157964");
  selvorin::RunNumbers read;
  ASSERT_TRUE(selvorin::report_form::parse_run_line(line, read));
  EXPECT_EQ(read.method, selvorin::Method::dop853);
  EXPECT_EQ(read.tolerance, adaptive.tolerance);
  EXPECT_EQ(read.until, adaptive.until);
  EXPECT_EQ(read.steps, 1706);
  EXPECT_EQ(read.return_after, 170);

  // A line without the tail is an RK4 run's, whatever `read` held before.
  adaptive.method = selvorin::Method::rk4;
  ASSERT_TRUE(
      selvorin::report_form::parse_run_line(selvorin::report_form::run_line(adaptive), read));
  EXPECT_EQ(read.method, selvorin::Method::rk4);

  for (const char* broken :
       {", method dop853, tolerance x, until t = 3", ", method dop853, tolerance 1e-9",
        ", method dop853, tolerance 1e-9, "
        "until t = 3 more"}) {
    EXPECT_FALSE(
        selvorin::report_form::parse_run_line(line.substr(0, line.find(", method")) + broken, read))
        << broken;
  }
}

}  // namespace
