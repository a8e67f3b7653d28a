// The picture appears whole or not at all on Windows too: a new file, an
// old one replaced, and a failure that leaves the old file and no temporary.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/output_file.hpp"
#include "testing/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

using testing_files::read_bytes;

class OutputFile : public testing_files::ScratchDir {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(OutputFile, WritesANewFileAndReplacesAnOldOne) {
  const fs::path out = dir_ / "p.svg";
  EXPECT_EQ(common::write_whole(out.string(), "first\n"), "");
  EXPECT_EQ(read_bytes(out), "first\n");  // no CR added
  EXPECT_EQ(common::write_whole(out.string(), "second, longer"), "");
  EXPECT_EQ(read_bytes(out), "second, longer");
  EXPECT_EQ(names(), std::vector<std::string>{"p.svg"});
}

TEST_F(OutputFile, AFailureLeavesTheOldFileAndNoTemporary) {
  fs::create_directory(dir_ / "taken.svg");
  std::ofstream(dir_ / "old.svg") << "old picture";
  EXPECT_EQ(common::write_whole((dir_ / "no-folder" / "p.svg").string(), "new"),
            "No such file or directory");
  EXPECT_EQ(common::write_whole((dir_ / "taken.svg").string(), "new"),
            testing_files::directory_reason());
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.svg"));
  EXPECT_EQ(read_bytes(dir_ / "old.svg"), "old picture");
  EXPECT_EQ(names(), (std::vector<std::string>{"old.svg", "taken.svg"}));
}

}  // namespace
