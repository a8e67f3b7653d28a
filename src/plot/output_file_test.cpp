// The picture appears whole or not at all, and a failure leaves an older one
// as it was and no temporary file behind.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plot/output_file.hpp"
#include "testing/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

using testing_files::read_bytes;

// Works in the scratch folder dir_, which the base class provides.
class OutputFile : public testing_files::ScratchDir {
 protected:
  // The names in the folder, to see that no temporary file is left.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found.push_back(entry.path().filename().string());
    }
    // A directory iterator gives the names in no particular order, so they are sorted to be
    // compared with a fixed list.
    std::sort(found.begin(), found.end());
    return found;
  }
};

// Three writes to one path: a new file, a longer text over it, and one under a set umask to check
// the permissions.
TEST_F(OutputFile, WritesANewFileAndReplacesAnOldOne) {
  const fs::path out = dir_ / "p.svg";
  EXPECT_EQ(plot::write_whole(out.string(), "first"), "");
  EXPECT_EQ(read_bytes(out), "first");
  EXPECT_EQ(plot::write_whole(out.string(), "second, longer"), "");
  EXPECT_EQ(read_bytes(out), "second, longer");
  EXPECT_EQ(names(), std::vector<std::string>{"p.svg"});
  // Readable by others as a file made under the usual umask 022 would be.
  const mode_t mask = ::umask(022);
  // The umask is set around this call only. 0666 without the bits of 022 is 0644, where mkstemp
  // alone would leave 0600.
  EXPECT_EQ(plot::write_whole(out.string(), "third"), "");
  ::umask(mask);
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST_F(OutputFile, AFailureLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* what;
    fs::path path;
    std::string reason;
  };
  // A folder bearing the destination's name lets the temporary file be written in full and makes
  // only the final rename fail, so the clean-up after rename is covered. In the missing folder
  // mkstemp already fails.
  fs::create_directory(dir_ / "taken.svg");
  std::ofstream(dir_ / "old.svg") << "old picture";
  const Case cases[] = {
      {"missing folder", dir_ / "no-folder" / "p.svg", "No such file or directory"},
      {"a folder in the way", dir_ / "taken.svg", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plot::write_whole(c.path.string(), "new picture"), c.reason);
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.svg"));
  EXPECT_EQ(read_bytes(dir_ / "old.svg"), "old picture");
  // Both the untouched file and the folder remain, and no name beginning with a dot.
  EXPECT_EQ(names(), (std::vector<std::string>{"old.svg", "taken.svg"}));
}

TEST_F(OutputFile, AReadOnlyFolderLeavesTheOldFile) {
  std::ofstream(dir_ / "old.svg") << "old picture";
  // Only the folder loses its write permission; old.svg itself stays writable. The call must still
  // fail, because the temporary file cannot be created beside it.
  fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // A user such as root passes the check whatever the mode bits say, and the write would then
  // succeed.
  if (::access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
  EXPECT_EQ(plot::write_whole((dir_ / "old.svg").string(), "new picture"), "Permission denied");
  EXPECT_EQ(read_bytes(dir_ / "old.svg"), "old picture");
  EXPECT_EQ(names(), std::vector<std::string>{"old.svg"});
}

}  // namespace
