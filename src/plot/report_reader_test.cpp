// Reading reports back: the simulator's own report against the independent
// reference computation, reports cut short, LF line ends, and a table of
// broken inputs with the message and exit status each must give.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/report_reader.hpp"
#include "selvorin/report.hpp"
#include "testing/reference_data.hpp"
#include "testing/scratch_dir.hpp"

namespace {

using plot::parse_report;
using plot::ParsedReport;
using plot::ReportError;

using testing_files::read_bytes;

// Replaces the first occurrence only. When `from` is not found it records a failure and hands the
// text back unchanged, so a broken-report case whose target has gone from the report cannot pass
// unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Drops each carriage return, wherever it stands. On `whole` this turns CR LF into LF and changes
// nothing else, because the reader refuses a report with a carriage return inside a line.
std::string lf_only(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// Must hold the file's raw bytes: cases below cut off the last line end as two characters, CR and
// LF, and look for texts that span line ends.
const std::string whole = read_bytes(SELVORIN_TESTDATA "/reference/selvorin.txt");

// x and y of every trace row, at full precision, from the reference
// computation (columns i,t,x,y,vx,vy as hexadecimal doubles).
struct Exact {
  int step;
  double x, y;
};
// Takes columns 0, 2 and 3 (step, x, y) and skips the time. The rows are copied in the loop so
// that each can be resized without touching the table.
std::vector<Exact> reference_trajectory() {
  std::vector<Exact> rows;
  for (std::vector<double> fields : reference::read_table("trajectory.csv")) {
    // A row with too few columns is padded with zeros, which keeps the indexes below in range; the
    // missing figures then show up as mismatches against the report.
    fields.resize(6);
    rows.push_back({static_cast<int>(fields[0]), fields[2], fields[3]});
  }
  return rows;
}

// The report prints 5 decimals: each figure lies within half a unit of the
// last place of the exact value (plus the rounding of the figure's double).
constexpr double half_place = 0.5e-5 + 1e-12;

// The report's figures are compared with full-precision positions from another computation, so a
// misread digit or a swapped x and y shows, as well as a wrong row count.
TEST(WholeReport, TraceRowsAreTheReferencePositionsToFiveDecimals) {
  const ParsedReport report = parse_report(whole, "selvorin.txt");
  const std::vector<Exact> exact = reference_trajectory();
  // Without this count a missing or empty reference table would leave little to compare. The size
  // check after it keeps both indexes in the loop within their vectors.
  ASSERT_EQ(exact.size(), 1000U);
  ASSERT_EQ(report.trace.size(), exact.size());
  for (std::size_t k = 0; k < exact.size(); ++k) {
    EXPECT_EQ(report.trace[k].step, exact[k].step);
    EXPECT_NEAR(report.trace[k].x, exact[k].x, half_place) << "row " << k;
    EXPECT_NEAR(report.trace[k].y, exact[k].y, half_place) << "row " << k;
  }
  EXPECT_TRUE(report.warnings.empty());
}

// Checks each figure twice over: its value against the reference searches, and for five of them
// the text kept for labels.
TEST(WholeReport, SummaryHoldsTheReferenceSearchesAndTheReportsOwnText) {
  const ParsedReport report = parse_report(whole, "selvorin.txt");
  ASSERT_TRUE(report.summary.has_value());
  const plot::Summary& s = *report.summary;
  // testdata/reference/searches.txt: mintime 1462, minmag, minclos 6193, closmag.
  const std::map<std::string, double> searches = reference::read_searches();
  // The lookups below use at(), which throws on a missing name; stopping here gives a clearer
  // message.
  ASSERT_EQ(searches.size(), 4U) << "reference searches missing";
  const double minmag = searches.at("minmag");
  const double closmag = searches.at("closmag");
  // Step 1462 of 0.001 time units is 1.462. The next line turns it into days at 4.35 days a time
  // unit: 1.462 * 4.35 = 6.3597, printed as 6.35970.
  EXPECT_NEAR(s.perigee.time.value, 1.462, half_place);
  EXPECT_NEAR(s.perigee.days.value, 1.462 * 4.35, half_place);
  EXPECT_NEAR(s.perigee.distance.value, minmag, half_place);
  // The tolerance stays half a unit of the fifth decimal even after multiplying by 238000, because
  // the report rounds the miles themselves. Miles worked out from the printed distance could be
  // off by 238000 * 0.000005 = 1.19.
  EXPECT_NEAR(s.perigee.miles.value, minmag * 238000, half_place);
  // The height above the surface is the distance in miles less 4000: 8250.70711 - 4000 =
  // 4250.70711.
  EXPECT_NEAR(s.surface_miles.value, minmag * 238000 - 4000, half_place);
  EXPECT_NEAR(s.closest_return.time.value, 6.193, half_place);
  EXPECT_NEAR(s.closest_return.days.value, 6.193 * 4.35, half_place);
  EXPECT_NEAR(s.closest_return.distance.value, closmag, half_place);
  EXPECT_NEAR(s.closest_return.miles.value, closmag * 238000, half_place);
  // The labels quote the figures as the report prints them, without padding.
  EXPECT_EQ(s.perigee.days.text, "6.35970");
  EXPECT_EQ(s.perigee.miles.text, "8250.70711");
  EXPECT_EQ(s.surface_miles.text, "4250.70711");
  EXPECT_EQ(s.closest_return.days.text, "26.93955");
  EXPECT_EQ(s.closest_return.miles.text, "124.85349");
}

// LF line ends, and the byte order mark some editors put before the text.
TEST(WholeReport, OtherLineEndsAndAByteOrderMarkReadTheSame) {
  const ParsedReport crlf = parse_report(whole, "crlf.txt");
  // Both texts hold the same digits as the CR LF report, so the values are compared for exact
  // equality, with no tolerance.
  for (const std::string& text : {lf_only(whole), "\xEF\xBB\xBF" + whole}) {
    const ParsedReport other = parse_report(text, "other.txt");
    ASSERT_EQ(other.trace.size(), crlf.trace.size());
    for (std::size_t k = 0; k < crlf.trace.size(); ++k) {
      EXPECT_EQ(other.trace[k].step, crlf.trace[k].step);
      EXPECT_EQ(other.trace[k].x, crlf.trace[k].x);
      EXPECT_EQ(other.trace[k].y, crlf.trace[k].y);
    }
    // Stops before the summary is dereferenced; an absent one would make the two lines below
    // undefined.
    ASSERT_TRUE(other.summary.has_value());
    EXPECT_EQ(other.summary->perigee.miles.text, crlf.summary->perigee.miles.text);
    EXPECT_EQ(other.summary->closest_return.days.text, crlf.summary->closest_return.days.text);
    EXPECT_TRUE(other.warnings.empty());
  }
}

// Reports cut short are drawn from what they hold, with one warning naming
// the line where they stop.
TEST(CutShort, ReadAsFarAsTheyGoWithAWarning) {
  const std::string summary_cut = whole.substr(0, whole.find("real time :        26.93955"));
  struct Case {
    const char* what;
    std::string text;
    std::size_t rows;
    bool summary;
    std::string warning;  // empty: none
  };
  const Case cases[] = {
      // 4096 bytes: a 199-byte header, then 43-byte rows: 90 whole rows and
      // part of row 91 on line 98.
      {"a fault's report", read_bytes(SELVORIN_TESTDATA "/plot/cut_short.txt"), 90, false,
       "cut.txt:98: the report is cut short after 90 of 1000 trace rows and has no summary; "
       "drawing what it holds"},
      // 7 header lines and 5 rows: it stops before line 13.
      {"LF only, ending after a whole row", read_bytes(SELVORIN_TESTDATA "/plot/lf_only.txt"), 5,
       false,
       "cut.txt:13: the report is cut short after 5 of 1000 trace rows and has no summary; "
       "drawing what it holds"},
      // The closest-return block starts on line 1022; its real time is line 1025.
      {"cut inside the summary", summary_cut, 1000, false,
       "cut.txt:1025: the report is cut short inside its summary; drawing the trace without "
       "the closest approaches"},
      {"whole but for the last line end", whole.substr(0, whole.size() - 2), 1000, true, ""},
      {"a last row without its line end", whole.substr(0, whole.find("   30   ") - 2), 2, false,
       "cut.txt:10: the report is cut short after 2 of 1000 trace rows and has no summary; "
       "drawing what it holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name given here is the start of each expected warning, "cut.txt:LINE:".
    const ParsedReport report = parse_report(c.text, "cut.txt");
    EXPECT_EQ(report.trace.size(), c.rows);
    EXPECT_EQ(report.summary.has_value(), c.summary);
    if (c.warning.empty()) {
      EXPECT_TRUE(report.warnings.empty());
    } else {
      // Comparing whole vectors checks the number of warnings along with the wording: a second
      // warning fails the case.
      EXPECT_EQ(report.warnings, std::vector<std::string>{c.warning});
    }
  }
}

// The counts are checked in the test above; here the values are. A part's rows must equal the
// whole report's rows at the same indexes, so a half-written row taken as a complete one would
// show.
TEST(CutShort, RowsAreTheFirstRowsOfTheWholeReport) {
  const ParsedReport cut = parse_report(read_bytes(SELVORIN_TESTDATA "/plot/cut_short.txt"), "cut");
  const ParsedReport lf = parse_report(read_bytes(SELVORIN_TESTDATA "/plot/lf_only.txt"), "lf");
  const ParsedReport all = parse_report(whole, "whole");
  for (const ParsedReport* part : {&cut, &lf}) {
    // Bounded by the part's own count, 90 or 5 rows, which stays inside the whole report's 1000.
    for (std::size_t k = 0; k < part->trace.size(); ++k) {
      EXPECT_EQ(part->trace[k].step, all.trace[k].step);
      EXPECT_EQ(part->trace[k].x, all.trace[k].x);
      EXPECT_EQ(part->trace[k].y, all.trace[k].y);
    }
  }
}

const std::string header =
    " **** Selvorin ****\r\n\r\n"
    "step value = 0.001 time units\r\n"
    "values printed out every ten 0.001 time units =\r\n"
    "      4.35 * 10 * 0.001 days = .0435 days = 62.64 minutes\r\n\r\n"
    " i              x              y\r\n";
const std::string row10 = "   10           1.19991          -0.01049\r\n";

// A run line with the mass fraction, x and the step count given.
std::string run_line(const std::string& mu, const std::string& x, const std::string& steps) {
  // The numbers come in as text, so that a case can spell one in a way the run would not write,
  // such as 0.50 for 0.5. The other values are fixed: y and vx 0, vy 2, return search after step
  // 1000.
  return "mass fraction mu = " + mu + ", start (x, y, vx, vy) = (" + x + ", 0, 0, 2), " + steps +
         " steps, return search after step 1000";
}
// The header with a run line, step and interval as the built-in run's.
std::string own_header(const std::string& line) {
  return replaced(header, "****\r\n\r\n", "****\r\n\r\n" + line + "\r\n\r\n");
}
const std::string row20 = "   20           1.19963          -0.02098\r\n";

// "DIGITS" (a minus sign may lead) followed by `zeros` zeros and five
// decimals: a number as the report prints one far out.
std::string far(const std::string& digits, std::size_t zeros) {
  // far("-1", 150) gives -1 and 150 zeros before the point, which is -1e150; far("179", 306) gives
  // 1.79e308.
  return digits + std::string(zeros, '0') + ".00000";
}

// The bound is written out by hand instead of being built from largest_coordinate, so a change of
// that constant fails the cases that use this text.
const std::string too_far =
    "is too far out to draw: x and y must lie between -1e+300 and 1e+300 distance units";

TEST(BrokenReport, ClearMessageNamingTheLineAndStatus) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "",
       "r.txt:1: the file is empty (a run that ends early in a fault can leave its report "
       "empty)"},
      {"a CSV file", "i,x,y\n10,1.2,0\n",
       "r.txt:1: not a Selvorin report: it must begin with \" **** Selvorin ****\""},
      {"a PNG file", std::string("\x89PNG\r\n\x1a\n\0\0", 10),
       "r.txt:1: not a Selvorin report: it must begin with \" **** Selvorin ****\""},
      {"a binary file with a carriage return", std::string("GIF89a\r\x01\x02\n", 10),
       "r.txt:1: not a Selvorin report: it must begin with \" **** Selvorin ****\""},
      {"another header", replaced(header, "0.001 time units\r", "0.01 time units\r"),
       "r.txt:3: not a Selvorin report header: expected \"step value = 0.001 time units\", "
       "found \"step value = 0.01 time units\""},
      {"blank line missing", replaced(header, "****\r\n\r\n", "****\r\n"),
       "r.txt:2: not a Selvorin report header: expected an empty line, found \"step value = "
       "0.001 time units\""},
      {"header cut short", header.substr(0, 40),
       "r.txt:3: the report ends inside its header; there is no trace to draw"},
      {"header only", header, "r.txt:8: the report holds no trace rows; there is nothing to draw"},
      {"a letter in a number", header + "   10           1.19991          -0.0104x\r\n",
       "r.txt:8: malformed trace row \"   10           1.19991          -0.0104x\": expected "
       "the step number, then x and y with 5 decimals"},
      {"four decimals", header + row10 + "   20            1.1996          -0.02098\r\n",
       "r.txt:9: malformed trace row \"   20            1.1996          -0.02098\": expected "
       "the step number, then x and y with 5 decimals"},
      {"y missing", header + "   10           1.19991\r\n",
       "r.txt:8: malformed trace row \"   10           1.19991\": expected the step number, "
       "then x and y with 5 decimals"},
      {"a fourth field", header + "   10           1.19991          -0.01049   0.00000\r\n",
       "r.txt:8: malformed trace row \"   10           1.19991          -0.01049   0.00000\": "
       "expected the step number, then x and y with 5 decimals"},
      {"a blank line in the trace", header + row10 + "\r\n" + row20,
       "r.txt:9: malformed trace row \"\": expected the step number, then x and y with 5 "
       "decimals"},
      {"a row left out", header + row10 + "   30           1.19917          -0.03146\r\n",
       "r.txt:9: trace row for step 30 where step 20 should come"},
      // 1.79e308, about the largest double: the axes' spans would overflow.
      {"x as far out as a double goes", header + "   10   " + far("179", 306) + "   0.00000\r\n",
       "r.txt:8: trace row for step 10 " + too_far},
      {"y beyond what a double holds",
       header + row10 + "   20   1.19963   -" + far("1", 399) + "\r\n",
       "r.txt:9: trace row for step 20 " + too_far},
      // 1e300 + 1e285: some seven doubles beyond the bound.
      {"x just beyond the bound",
       header + row10 + "   20   -" + far("1000000000000001", 285) + "   0.00000\r\n",
       "r.txt:9: trace row for step 20 " + too_far},
      {"a row twice", header + row10 + row10,
       "r.txt:9: trace row for step 10 where step 20 should come"},
      {"a carriage return inside a row", header + "   10           1.19991\r    -0.01049\r\n",
       "r.txt:8: a carriage return inside the line (lines must end in CR LF or LF)"},
      {"CR line ends", " **** Selvorin ****\r\r",
       "r.txt:1: a carriage return inside the line (lines must end in CR LF or LF)"},
      {"the summary too early", header + row10 + row20 + "Closest approach to Earth (perigee):\r\n",
       "r.txt:10: the summary follows 2 trace rows; a report holds 1000"},
      {"a row after step 10000",
       replaced(whole, "Closest approach to Earth",
                "10010          -0.91383           0.60848\r\n"
                "Closest approach to Earth"),
       "r.txt:1008: expected the summary after 1000 trace rows, found \"10010          "
       "-0.91383           0.60848\""},
      {"a summary line in other units",
       replaced(whole, "real time :         6.35970 days", "real time :         6.35970 hours"),
       "r.txt:1011: malformed summary line \"real time :         6.35970 hours\": expected "
       "\"real time : NUMBER days\""},
      {"a summary figure that is not a number",
       replaced(whole, ":       124.85349 miles", ":       124.8x349 miles"),
       "r.txt:1029: malformed summary line \"real distance :       124.8x349 miles\": expected "
       "\"real distance : NUMBER miles\""},
      {"a summary line missing",
       replaced(whole, "Distance to original position at this time:\r\n", ""),
       "r.txt:1026: malformed summary line \"-------------------------------------------\": "
       "expected \"Distance to original position at this time:\""},
      {"text after the summary", whole + "\r\nmore\r\n",
       "r.txt:1031: unexpected text after the summary: \"more\""},
      {"a run line without its steps", own_header(run_line("0.5", "1", "2e3").substr(0, 60)),
       "r.txt:3: malformed run line "
       "\"mass fraction mu = 0.5, start (x, y, vx, vy) = (1, 0, 0, 2),\": "
       "expected \"mass fraction mu = MU, start (x, y, vx, vy) = (X, Y, VX, VY), N steps, return "
       "search after step M\""},
      {"a mass fraction beyond one half", own_header(run_line("0.6", "1", "2000")),
       "r.txt:3: the run line and the step and interval after it give no run that can be drawn "
       "(mu from 0 to 0.5, finite numbers, a step not 0, from 1 to 2147483647 steps, an "
       "interval from 1 to the steps, a length in days within the largest double)"},
      {"a number not as the run writes it", own_header(run_line("0.50", "1", "2000")),
       "r.txt:3: the run line and the step line do not say the numbers as the run writes them: "
       "expected \"mass fraction mu = 0.5, start (x, y, vx, vy) = (1, 0, 0, 2), 2000 steps, "
       "return search after step 1000\" and \"step value = 0.001 time units\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parse_report(c.text, "r.txt");
      ADD_FAILURE() << "read without complaint";
    } catch (const ReportError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      EXPECT_EQ(error.status(), plot::status_not_a_report);
    }
  }
}

// Rows far out, as a run that ends in an overflow fault leaves them, are read
// to the last digit up to the bound; the values against their own formula
// (testdata/plot/make_far_out.py) and against the text itself.
TEST(FarOut, RowsAreReadUpToTheBound) {
  // The reader accepts a row only if its step is the next multiple of 10, so the 48 rows are steps
  // 10 to 480 and t runs from 0.01 to 0.48.
  const ParsedReport spiral =
      parse_report(read_bytes(SELVORIN_TESTDATA "/plot/far_out.txt"), "far");
  ASSERT_EQ(spiral.trace.size(), 48U);
  for (const plot::TracePoint& row : spiral.trace) {
    // The divisor must be a floating-point number: as an integer division each of these steps, all
    // below 1000, would give 0.
    const double t = row.step / 1000.0;  // [time units]
    // z = 2e153 (1 + i t) e^(-i t), printed to 18 significant digits.
    EXPECT_NEAR(row.x, 2e153 * (std::cos(t) + t * std::sin(t)), 1e138) << row.step;
    // For small t the two terms nearly cancel: at t = 0.01 y is about -6.7e146, far below the
    // 2e153 it is scaled from. The tolerance is therefore absolute; 1e138 is about 5e-16 of 2e153,
    // a few spacings of a double there.
    EXPECT_NEAR(row.y, 2e153 * (t * std::cos(t) - std::sin(t)), 1e138) << row.step;
  }
  struct Case {
    const char* what;
    std::string x, y;
  };
  // The bound is inclusive, so 1e300 on either side must be read. The last text,
  // 1.00000000000000005e300 written out, is above the bound as a decimal number but rounds to the
  // double 1e300, and the check is made on the double.
  const Case cases[] = {
      {"1e150 either way", far("1", 150), far("-1", 150)},
      {"the bound itself", far("-1", 300), far("1", 300)},
      {"the bound as the report prints it", far("100000000000000005", 283), "0.00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedReport report = parse_report(header + "   10   " + c.x + "   " + c.y + "\r\n", "r");
    ASSERT_EQ(report.trace.size(), 1U);
    // Exact equality with strtod on the same text: a result one unit off in the last place fails.
    EXPECT_EQ(report.trace[0].x, std::strtod(c.x.c_str(), nullptr));
    EXPECT_EQ(report.trace[0].y, std::strtod(c.y.c_str(), nullptr));
  }
}

// A file that cannot be read has its own status, apart from that of a file that is read and
// refused. A directory may open and then fail at the first read; both failures lead to the same
// form of message.
TEST(BrokenReport, FilesThatCannotBeReadSayWhy) {
  const std::string dir = SELVORIN_TESTDATA "/plot";
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {dir + "/no-such-report.txt",
       "cannot read the report " + dir + "/no-such-report.txt: No such file or directory"},
      {dir, "cannot read the report " + dir + ": " + testing_files::directory_reason()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      plot::read_report(c.path);
      ADD_FAILURE() << "read without complaint";
    } catch (const ReportError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      EXPECT_EQ(error.status(), plot::status_unreadable);
    }
  }
}

TEST(NearestRow, ByTimeWithTiesToTheEarlierRow) {
  const std::vector<plot::TracePoint> trace = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
  struct Case {
    double time;  // [time units]
    double step;  // of the run [time units]
    int row;      // the step of the row expected
  };
  const Case cases[] = {
      {0.001, 0.001, 10},
      {0.014, 0.001, 10},
      {0.015, 0.001, 10},  // as near row 10 as row 20
      {0.016, 0.001, 20},
      {0.025, 0.001, 20},
      {0.026, 0.001, 30},
      {6.0, 0.001, 30},
      // Another run's step: 0.5 time units a step, rows at 5, 10 and 15.
      {5.1, 0.5, 10},
      {7.4, 0.5, 10},
      {7.6, 0.5, 20},
      {-3, 0.5, 10},
      // Backwards in time: the times are negative.
      {-0.016, -0.001, 20},
      {-0.009, -0.001, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plot::nearest_row(trace, c.time, c.step).step, c.row)
        << "time " << c.time << ", step " << c.step;
  }
}

}  // namespace

namespace {

// What the run writes, the reader reads back: the run's numbers to the bit,
// the rows and the summary's figures as printed, at the edges of what the
// reader accepts.
using WrittenAndRead = testing_files::ScratchDir;

struct WrittenRun {
  const char* what;
  selvorin::RunNumbers numbers;
};

// Fills in a run's numbers, with two awkward values fixed for each run made here: a start_y of
// negative zero and the smallest positive double as start_vx.
selvorin::RunNumbers numbers(double mu, double x, double vy, double h, std::int64_t steps,
                             std::int64_t every, std::int64_t after) {
  selvorin::RunNumbers run;
  run.mu = mu;
  run.start_x = x;
  // Equal to 0 under ==, so a sign lost in writing or reading shows only in the byte comparison
  // below.
  run.start_y = -0.0;
  run.start_vx = 5e-324;
  run.start_vy = vy;
  run.step = h;
  run.steps = steps;
  run.every = every;
  run.return_after = after;
  return run;
}

TEST_F(WrittenAndRead, RunNumbersRowsAndSummary) {
  constexpr double period = 17.0652165601579625588917206249;
  const WrittenRun runs[] = {
      {"the built-in run", selvorin::RunNumbers()},
      {"an orbit from the literature", numbers(0.012277471, 0.994, -2.00158510637908252240537862224,
                                               period / 100000, 100000, 100, 50000)},
      {"backwards, no Moon, an interval that does not divide the steps",
       numbers(0, -1.5, 1e-300, -0.001, 10007, 7, 0)},
      {"as many steps as can be counted, mu = 1/2",
       numbers(0.5, 1e300, -1e300, 5e-324, 2147483647, 1073741823, 2147483646)},
  };
  // Positions whose five decimals are exact, and the reader's bounds.
  const double positions[][2] = {{0.5, -0.25}, {-0.0, 123456.78125}, {1e300, -1e300}, {0, 3}};
  for (const WrittenRun& run : runs) {
    SCOPED_TRACE(run.what);
    const std::filesystem::path path = dir_ / "report.txt";
    selvorin::SearchesOver<int> searches;
    searches.mintime = static_cast<int>(run.numbers.every);
    searches.minmag = 0.015625;
    searches.minclos = static_cast<int>(run.numbers.steps);
    searches.closmag = 1e300;
    const std::int64_t rows = run.numbers.steps / run.numbers.every;
    {
      selvorin::ReportWriter writer;
      ASSERT_TRUE(writer.open(path.string().c_str()));
      writer.header(run.numbers);
      for (std::int64_t k = 1; k <= rows; ++k) {
        const double* p = positions[(k - 1) % 4];
        writer.trace_row(k * run.numbers.every, p[0], p[1]);
      }
      writer.summary(searches, run.numbers.step);
      ASSERT_TRUE(writer.close());
    }
    const ParsedReport report = plot::read_report(path.string());
    EXPECT_EQ(std::memcmp(&report.run.mu, &run.numbers.mu, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&report.run.start_x, &run.numbers.start_x, 4 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&report.run.step, &run.numbers.step, sizeof(double)), 0);
    EXPECT_EQ(report.run, run.numbers);
    ASSERT_EQ(report.trace.size(), static_cast<std::size_t>(rows));
    for (std::int64_t k = 1; k <= rows; ++k) {
      const plot::TracePoint& row = report.trace[static_cast<std::size_t>(k - 1)];
      const double* p = positions[(k - 1) % 4];
      EXPECT_EQ(row.step, k * run.numbers.every);
      EXPECT_EQ(row.x, p[0]);
      EXPECT_EQ(row.y, p[1]);
    }
    ASSERT_TRUE(report.summary.has_value());
    EXPECT_TRUE(report.warnings.empty());
    const plot::Summary& s = *report.summary;
    EXPECT_EQ(s.perigee.distance.text, "0.01562");  // 0.015625, the tie to even
    EXPECT_EQ(s.perigee.miles.text, "3718.75000");
    EXPECT_EQ(s.surface_miles.value, 3718.75 - 4000);
    EXPECT_EQ(s.closest_return.distance.value, 1e300);
    // The times as the summary says them: step x h, to five decimals.
    const std::string written = testing_files::read_bytes(path);
    for (const plot::Figure* figure :
         {&s.perigee.time, &s.perigee.days, &s.closest_return.time, &s.closest_return.days}) {
      EXPECT_NE(written.find(" " + figure->text), std::string::npos) << figure->text;
      EXPECT_EQ(figure->value, std::strtod(figure->text.c_str(), nullptr));
    }
    char time[64];
    std::snprintf(time, sizeof time, "%.5f",
                  static_cast<double>(searches.minclos) * run.numbers.step);
    EXPECT_EQ(s.closest_return.time.text, time);
  }
}

// The built-in run's report is the golden one's header, written as today.
TEST_F(WrittenAndRead, BuiltInHeaderHasNoRunLine) {
  // Default run numbers are the built-in run's, for which the header has no run line.
  const std::vector<std::string> lines = selvorin::report_form::header_lines({});
  std::string text;
  // The header lines come without line ends, so each gets the CR LF the report has.
  for (const std::string& line : lines) text += line + "\r\n";
  EXPECT_EQ(text, header);
}

}  // namespace

namespace {

// A run of the adaptive method (testdata/dop853): its run line gives the
// method, tolerance and end, its rows come every D, numbered as steps, and
// its summary's times are the approaches' own.
TEST(AdaptiveRun, ItsReportReadsBack) {
  const ParsedReport report =
      parse_report(read_bytes(SELVORIN_TESTDATA "/dop853/arenstorf.txt"), "arenstorf.txt");
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(report.run.method, selvorin::Method::dop853);
  EXPECT_EQ(report.run.tolerance, 1e-10);
  EXPECT_EQ(report.run.until, 17.0652165601579625588917206249);
  EXPECT_EQ(report.run.step, 0.25);
  EXPECT_EQ(report.run.steps, 68);
  ASSERT_EQ(report.trace.size(), 68u);
  EXPECT_EQ(report.trace.back().step, 68);
  ASSERT_TRUE(report.summary.has_value());
  EXPECT_EQ(report.summary->closest_return.time.text, "17.06522");
  // The time of the row nearest the perigee, as the picture marks it.
  const double perigee = report.summary->perigee.time.value;
  EXPECT_EQ(plot::nearest_row(report.trace, perigee, report.run.step).step, 4);  // 1.11750
}

// A header the run writes whose times overflow: the run's length in days,
// or its interval, beyond the largest double. Refused as undrawable, as the
// picture would hold no number for them.
TEST(BrokenReport, TimesBeyondTheLargestDoubleAreRefused) {
  const WrittenRun runs[] = {
      {"a step of 1e308 over 10 steps", numbers(0.0121, 1.2, -1.04, 1e308, 10, 1, 0)},
      {"a step of 1e300 over 2^31 - 1 steps", numbers(0.0121, 1.2, -1.04, 1e300, 2147483647, 1, 0)},
      {"backwards, -1e308 over 10 steps", numbers(0.0121, 1.2, -1.04, -1e308, 10, 5, 0)},
  };
  for (const WrittenRun& run : runs) {
    SCOPED_TRACE(run.what);
    std::string text;
    for (const std::string& line : selvorin::report_form::header_lines(run.numbers)) {
      text += line + "\r\n";
    }
    text += "   10           1.19991          -0.01049\r\n";
    try {
      parse_report(text, "r.txt");
      ADD_FAILURE() << "read without complaint";
    } catch (const ReportError& error) {
      EXPECT_NE(std::string(error.what()).find("give no run that can be drawn"), std::string::npos)
          << error.what();
      EXPECT_EQ(error.status(), plot::status_not_a_report);
    }
  }
}

// Reports of other systems: the system line, the impact line and the
// Jacobi constant's lines read back; each broken, refused naming its line.
TEST(OtherSystems, SystemImpactAndEnergyLinesReadBack) {
  const std::string jupiter = read_bytes(SELVORIN_TESTDATA "/orbit_systems/sun-jupiter.txt");
  const ParsedReport j = parse_report(jupiter, "sun-jupiter.txt");
  EXPECT_EQ(j.system.system.name, "sun-jupiter");
  EXPECT_EQ(j.system.system.mu, 0.0009538811519345121);
  ASSERT_TRUE(j.energy);
  ASSERT_TRUE(j.summary);
  EXPECT_EQ(j.summary->perigee.miles.text, "377254478.50875");  // km
  const std::string moon = read_bytes(SELVORIN_TESTDATA "/orbit_systems/into-the-moon.txt");
  const ParsedReport m = parse_report(moon, "into-the-moon.txt");
  ASSERT_TRUE(m.impact);
  EXPECT_TRUE(m.impact->on_secondary);
  EXPECT_EQ(m.impact->step, 74);
  EXPECT_EQ(m.impact->x, 0.98477);
  ASSERT_TRUE(m.summary);
  EXPECT_TRUE(m.summary->no_return);
  const ParsedReport own =
      parse_report(read_bytes(SELVORIN_TESTDATA "/orbit_systems/mu-0.3.txt"), "own.txt");
  EXPECT_TRUE(own.system.normalized);
  EXPECT_EQ(own.system.primary_radius(), 0.05);

  struct Case {
    const std::string* text;
    std::string from, to;  // the edit that breaks it
    const char* says;
  } cases[] = {
      {&jupiter, "system sun-jupiter: Sun and Jupiter", "system sun-jupiter: Sun and Saturn",
       "sun-jupiter.txt:3: malformed system line"},
      {&moon, "impact on Moon at step 74", "impact on Moon at step x", "malformed impact line"},
      {&jupiter, "at the end : ", "at the end : x", "malformed line of the Jacobi constant"},
  };
  for (const Case& c : cases) {
    std::string text = *c.text;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    try {
      parse_report(text, "sun-jupiter.txt");
      ADD_FAILURE() << "read: " << c.to;
    } catch (const ReportError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

}  // namespace
