// The option reader every program starts from: -h/--help and --version taken
// on the way, the program's own options handed on with their long index, and
// a value given to --version refused as the programs say it.
#include "common/options.hpp"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

enum : int { option_name = 256 };
constexpr option long_options[] = {
    {"name", required_argument, nullptr, option_name},
    common::help_option,
    common::version_option,
    {nullptr, 0, nullptr, 0},
};

// What the reader makes of `words` (after the program's name): the codes it
// hands on, and whether help and version were asked for.
struct Read {
  std::vector<int> codes;
  std::vector<int> indexes;
  bool help, version;
  std::string complaint;  // of the first option refused
};

Read read(const std::vector<std::string>& words) {
  // Kept to the end of the test: getopt_long may keep a pointer into the
  // last word it read until it is called again.
  static std::deque<std::string> kept;
  std::vector<char*> argv{kept.emplace_back("program").data()};
  for (const std::string& w : words) argv.push_back(kept.emplace_back(w).data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size()) + 1;
  common::OptionReader reader(argc, argv.data(), ":ho:", long_options);
  Read r{};
  for (int got; (got = reader.next()) != -1;) {
    if (got == '?' && r.complaint.empty()) {
      r.complaint = common::unknown_option(argc, argv.data(), long_options);
    }
    r.codes.push_back(got);
    r.indexes.push_back(reader.index());
  }
  r.help = reader.help;
  r.version = reader.version;
  return r;
}

TEST(OptionReader, TakesHelpAndVersionAndHandsOnTheRest) {
  struct Case {
    std::vector<std::string> words;
    std::vector<int> codes, indexes;
    bool help, version;
    std::string complaint;
  } cases[] = {
      {{}, {}, {}, false, false, ""},
      {{"-h"}, {}, {}, true, false, ""},
      {{"--help"}, {}, {}, true, false, ""},
      {{"--version"}, {}, {}, false, true, ""},
      {{"--vers"}, {}, {}, false, true, ""},  // a prefix of one long option
      {{"-o", "a", "--version", "--name=b"}, {'o', option_name}, {-1, 0}, false, true, ""},
      {{"-hx"}, {'?'}, {-1}, true, false, "unknown option '-x'"},
      {{"--version=2"},
       {'?'},
       {-1},
       false,
       false,
       "option '--version' takes no value (--version=2)"},
      {{"--versions"}, {'?'}, {-1}, false, false, "unknown option '--versions'"},
      {{"--", "--help"}, {}, {}, false, false, ""},
  };
  for (const Case& c : cases) {
    const Read r = read(c.words);
    std::string spelled;
    for (const std::string& w : c.words) spelled += w + " ";
    EXPECT_EQ(r.codes, c.codes) << spelled;
    EXPECT_EQ(r.help, c.help) << spelled;
    EXPECT_EQ(r.version, c.version) << spelled;
    EXPECT_EQ(r.complaint, c.complaint) << spelled;
    if (c.complaint.empty()) {
      EXPECT_EQ(r.indexes, c.indexes) << spelled;
    }
  }
}

// A second command line is read from its start again, the first's help
// forgotten.
TEST(OptionReader, EachReaderStartsAfresh) {
  EXPECT_TRUE(read({"--help", "-o", "a"}).help);
  const Read second = read({"-o", "b"});
  EXPECT_FALSE(second.help);
  EXPECT_EQ(second.codes, std::vector<int>{'o'});
}

}  // namespace

namespace {

TEST(ReadCountOption, WholeNumbersWithinTheirBounds) {
  struct Case {
    const char* text;
    const char* wrong;  // "" where it reads
    std::int64_t value;
  };
  const Case cases[] = {
      {"7", "", 7},
      {"+7", "", 7},
      {"1000", "", 1000},
      {"0", "must be a whole number from 1 to 1000", 0},
      {"1001", "must be a whole number from 1 to 1000", 0},
      {"99999999999999999999", "must be a whole number from 1 to 1000", 0},
      {"7.0", "not a whole number", 0},
      {"", "not a whole number", 0},
      {"++7", "not a whole number", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t wide = 0;
    EXPECT_EQ(common::read_count_option(c.text, 1, 1000, wide), c.wrong);
    int narrow = 0;  // the narrower type takes the same verdicts
    EXPECT_EQ(common::read_count_option(c.text, 1, 1000, narrow), c.wrong);
    if (*c.wrong == '\0') {
      EXPECT_EQ(wide, c.value);
      EXPECT_EQ(narrow, c.value);
    }
  }
}

}  // namespace
