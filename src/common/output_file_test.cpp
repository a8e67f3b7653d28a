// The picture appears whole or not at all, and a failure leaves an older one
// as it was and no temporary file behind; links are written through, and
// what is not a regular file is written in place.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/output_file.hpp"
#include "testing/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

using testing_files::read_bytes;

class OutputFile : public testing_files::ScratchDir {
 protected:
  // The names in a folder (the scratch one by default), to see that no
  // temporary file is left.
  std::vector<std::string> names(const fs::path& folder = {}) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? dir_ : folder)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(OutputFile, WritesANewFileAndReplacesAnOldOne) {
  const fs::path out = dir_ / "p.svg";
  EXPECT_EQ(common::write_whole(out.string(), "first"), "");
  EXPECT_EQ(read_bytes(out), "first");
  EXPECT_EQ(common::write_whole(out.string(), "second, longer"), "");
  EXPECT_EQ(read_bytes(out), "second, longer");
  EXPECT_EQ(names(), std::vector<std::string>{"p.svg"});
  // Readable by others as a file made under the usual umask 022 would be.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(common::write_whole(out.string(), "third"), "");
  ::umask(mask);
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// A name as long as the folder allows, and one a little shorter, leaves no
// room for the temporary file's ".NAME.XXXXXX": it is written all the same.
TEST_F(OutputFile, TheLongestNamesAreWritten) {
  const long longest = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 16);
  for (const long length : {longest, longest - 4}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'n') + ".svg";
    const fs::path out = dir_ / name;
    EXPECT_EQ(common::write_whole(out.string(), "first"), "");
    EXPECT_EQ(common::write_whole(out.string(), "second"), "");
    EXPECT_EQ(read_bytes(out), "second");
    EXPECT_EQ(names(), std::vector<std::string>{name});
    fs::remove(out);
  }
}

TEST_F(OutputFile, AFailureLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* what;
    fs::path path;
    std::string reason;
  };
  fs::create_directory(dir_ / "taken.svg");
  std::ofstream(dir_ / "old.svg") << "old picture";
  const Case cases[] = {
      {"missing folder", dir_ / "no-folder" / "p.svg", "No such file or directory"},
      {"a folder in the way", dir_ / "taken.svg", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(common::write_whole(c.path.string(), "new picture"), c.reason);
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.svg"));
  EXPECT_EQ(read_bytes(dir_ / "old.svg"), "old picture");
  EXPECT_EQ(names(), (std::vector<std::string>{"old.svg", "taken.svg"}));
}

// What write_whole says, asked by an ordinary user: root may write anywhere,
// so a forked child gives up root for nobody's ids (65534) first. Nothing
// when the ids cannot be given up or the folder is out of that user's reach.
std::optional<std::string> write_whole_as_nobody(const fs::path& out, const std::string& bytes,
                                                 std::string& why_not) {
  constexpr uid_t nobody = 65534;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
      ::_exit(20);
    }
    if (::access(out.parent_path().c_str(), R_OK | X_OK) != 0) ::_exit(21);
    const std::string error = common::write_whole(out.string(), bytes);
    const bool sent = ::write(pipe_ends[1], error.data(), error.size()) ==
                      static_cast<ssize_t>(error.size());
    ::_exit(sent ? 0 : 22);
  }
  ::close(pipe_ends[1]);
  std::string error;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
  ::close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 20) why_not = "cannot give up root";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 21) why_not = "nobody cannot reach the folder";
  if (!why_not.empty()) return std::nullopt;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
  return error;
}

TEST_F(OutputFile, AReadOnlyFolderLeavesTheOldFile) {
  const fs::path old = dir_ / "old.svg";
  std::ofstream(old) << "old picture";
  const bool root = ::geteuid() == 0;
  // Root hands the folder and the file to nobody, who may then write the
  // file itself but not the folder: only the folder stands in the way.
  if (root) {
    ASSERT_EQ(::chown(dir_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(old.c_str(), 65534, 65534), 0);
  }
  fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::string error;
  if (root) {
    std::string why_not;
    const std::optional<std::string> answer = write_whole_as_nobody(old, "new picture", why_not);
    if (!answer) GTEST_SKIP() << why_not;
    error = *answer;
  } else {
    if (::access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
    error = common::write_whole(old.string(), "new picture");
  }
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(read_bytes(old), "old picture");
  EXPECT_EQ(names(), std::vector<std::string>{"old.svg"});
}

}  // namespace

namespace {

TEST_F(OutputFile, AReplacedFileKeepsItsPermissionBits) {
  const mode_t mask = ::umask(022);
  for (const mode_t mode : {0600, 0640, 0664, 0755, 0444}) {
    SCOPED_TRACE(mode);
    const fs::path out = dir_ / "p.svg";
    std::ofstream(out) << "old";
    ASSERT_EQ(::chmod(out.c_str(), mode), 0);
    EXPECT_EQ(common::write_whole(out.string(), "new"), "");
    EXPECT_EQ(read_bytes(out), "new");
    EXPECT_EQ(mode_of(out), mode);
    fs::remove(out);
  }
  ::umask(mask);
}

// A link is written through to the file it names, in that file's folder;
// the links stay links and no temporary file is left on either side.
TEST_F(OutputFile, ALinkWritesTheFileItNames) {
  fs::create_directory(dir_ / "pictures");
  fs::create_directory(dir_ / "links");
  std::ofstream(dir_ / "pictures" / "p.svg") << "old picture";
  ASSERT_EQ(::chmod((dir_ / "pictures" / "p.svg").c_str(), 0600), 0);
  fs::create_symlink("../pictures/p.svg", dir_ / "links" / "relative.svg");
  fs::create_symlink(dir_ / "links" / "relative.svg", dir_ / "links" / "absolute.svg");
  fs::create_symlink("../pictures/new.svg", dir_ / "links" / "dangling.svg");
  struct Case {
    const char* link;
    fs::path written;
  };
  const Case cases[] = {
      {"relative.svg", dir_ / "pictures" / "p.svg"},
      {"absolute.svg", dir_ / "pictures" / "p.svg"},  // a link to a link
      {"dangling.svg", dir_ / "pictures" / "new.svg"},  // the file it names is made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const fs::path link = dir_ / "links" / c.link;
    EXPECT_EQ(common::write_whole(link.string(), std::string("through ") + c.link), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_bytes(c.written), std::string("through ") + c.link);
  }
  EXPECT_EQ(mode_of(dir_ / "pictures" / "p.svg"), 0600U);
  EXPECT_EQ(names(dir_ / "pictures"), (std::vector<std::string>{"new.svg", "p.svg"}));
  EXPECT_EQ(names(dir_ / "links"),
            (std::vector<std::string>{"absolute.svg", "dangling.svg", "relative.svg"}));
  // Links in a ring name no file.
  fs::create_symlink("b.svg", dir_ / "a.svg");
  fs::create_symlink("a.svg", dir_ / "b.svg");
  EXPECT_EQ(common::write_whole((dir_ / "a.svg").string(), "x"), "Too many levels of symbolic links");
}

// A named pipe and a device are written through, not replaced by a file.
TEST_F(OutputFile, WhatIsNotARegularFileIsWrittenInPlace) {
  const fs::path fifo = dir_ / "pipe.svg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string got;
  std::thread reader([&] { got = read_bytes(fifo); });
  EXPECT_EQ(common::write_whole(fifo.string(), "through the pipe"), "");
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // As root, a replaced /dev/null would be a regular file from then on.
  EXPECT_EQ(common::write_whole("/dev/null", "nothing"), "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(names(), std::vector<std::string>{"pipe.svg"});
}

// SIGINT, SIGTERM or SIGHUP while the temporary file exists: the program
// ends by that signal and leaves the old picture and no temporary file. A
// signal that was ignored stays ignored.
TEST_F(OutputFile, ASignalWhileWritingLeavesNoTemporaryFile) {
  struct Case {
    int signal_number;
    bool ignored;
  };
  const Case cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  const fs::path out = dir_ / "p.svg";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "signal " << c.signal_number << (c.ignored ? ", ignored" : ""));
    std::ofstream(out) << "old picture";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.ignored) std::signal(c.signal_number, SIG_IGN);
      const std::string result = common::write_whole(out.string(), "new picture",
                                                   [&](const std::string& temporary) {
        // The temporary file is whole here; the signal comes now.
        if (::access(temporary.c_str(), F_OK) != 0) ::_exit(10);
        ::raise(c.signal_number);
      });
      ::_exit(result.empty() ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(read_bytes(out), "new picture");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << status;
      EXPECT_EQ(read_bytes(out), "old picture");
    }
    EXPECT_EQ(names(), std::vector<std::string>{"p.svg"});
  }
}

}  // namespace
