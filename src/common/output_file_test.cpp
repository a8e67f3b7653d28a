// The picture appears whole or not at all, and a failure leaves an older one
// as it was and no temporary file behind; links are written through, and
// what is not a regular file is written in place.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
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

// WebAssembly under Node.js: its files are an emulation of POSIX ones,
// without threads, fork, owners or the program's own descriptors.
#if defined(__EMSCRIPTEN__)
constexpr bool under_node = true;
#else
constexpr bool under_node = false;
#endif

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

constexpr uid_t nobody = 65534;  // and nogroup, gid 65534
constexpr gid_t users = 100;     // a group nobody is given below

// What write_whole says, asked by an ordinary user: root may write anywhere,
// so a forked child gives up root for nobody's ids (65534, with the one
// supplementary group `users`) first. Nothing when the ids cannot be given up
// (not root) or the folder is out of that user's reach.
std::optional<std::string> write_whole_as_nobody(const fs::path& out, const std::string& bytes,
                                                 std::string& why_not) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    const gid_t groups[] = {users};
    if (::setgroups(1, groups) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
      ::_exit(20);
    }
    if (::access(out.parent_path().c_str(), R_OK | X_OK) != 0) ::_exit(21);
    const std::string error = common::write_whole(out.string(), bytes);
    const bool sent =
        ::write(pipe_ends[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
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

struct Owner {
  uid_t uid;
  gid_t gid;
};

Owner owner_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid};
}

// An old file nobody meets, in a folder of theirs, by its mode and the
// folder's: replaced where both allow it, written in place where only the
// file may be written, refused where the file's mode forbids it.
TEST_F(OutputFile, AnOrdinaryUserWritesWhatTheModesAllow) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as nobody";
  struct Case {
    const char* what;
    mode_t folder_mode;
    mode_t file_mode;
    const char* reason;  // "" when written
    bool replaced;       // a new file (new inode) rather than the old one rewritten
  };
  const Case cases[] = {
      {"both writable", 0755, 0644, "", true},
      {"a read-only folder, a writable file", 0555, 0644, "", false},
      {"a read-only file", 0755, 0444, "Permission denied", false},
      {"both read-only", 0555, 0444, "Permission denied", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / "f";
    fs::create_directory(folder);
    const fs::path old = folder / "old.svg";
    std::ofstream(old) << "old picture, longer than the new";
    ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(old.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(old.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(old.c_str(), &before), 0);
    std::string why_not;
    const std::optional<std::string> error = write_whole_as_nobody(old, "new picture", why_not);
    if (!error) GTEST_SKIP() << why_not;
    EXPECT_EQ(*error, c.reason);
    EXPECT_EQ(read_bytes(old), error->empty() ? "new picture" : "old picture, longer than the new");
    struct stat st {};
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino != before.st_ino, c.replaced);
    EXPECT_EQ(st.st_mode & 07777, c.file_mode);
    EXPECT_EQ(names(folder), std::vector<std::string>{"old.svg"});
    ::chmod(folder.c_str(), 0755);
    fs::remove_all(folder);
  }
}

// A replaced file keeps its owner and group where the user may set them:
// root any; nobody a group they belong to, else their own.
TEST_F(OutputFile, AReplacedFileKeepsItsOwnerAndGroupWherePermitted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make files of others";
  struct Case {
    const char* what;
    bool as_nobody;
    Owner before;
    Owner after;
  };
  const Case cases[] = {
      {"root replaces nobody's file", false, {nobody, nobody}, {nobody, nobody}},
      {"root replaces a file of nobody's and users", false, {nobody, users}, {nobody, users}},
      {"nobody, a group of theirs", true, {nobody, users}, {nobody, users}},
      {"nobody, a group not theirs", true, {nobody, 0}, {nobody, nobody}},
  };
  ASSERT_EQ(::chown(dir_.c_str(), nobody, nobody), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = dir_ / "p.svg";
    std::ofstream(out) << "old";
    ASSERT_EQ(::chown(out.c_str(), c.before.uid, c.before.gid), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    std::string error;
    if (c.as_nobody) {
      std::string why_not;
      const std::optional<std::string> answer = write_whole_as_nobody(out, "new", why_not);
      if (!answer) GTEST_SKIP() << why_not;
      error = *answer;
    } else {
      error = common::write_whole(out.string(), "new");
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(read_bytes(out), "new");
    EXPECT_EQ(owner_of(out).uid, c.after.uid);
    EXPECT_EQ(owner_of(out).gid, c.after.gid);
    EXPECT_EQ(mode_of(out), 0640U);
    fs::remove(out);
  }
}

// In a sticky folder others may write, a link is followed only where the
// kernel would follow it: it belongs to the writer or to the folder's owner.
// Otherwise nothing is written, and the file it names is left as it was (or
// not made).
TEST_F(OutputFile, ALinkPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make links of others";
  if (under_node) GTEST_SKIP() << "Node.js's files have no owners of their own";
  constexpr uid_t root = 0;
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool writer_is_nobody;
    bool target_exists;
    bool followed;
  };
  const Case cases[] = {
      {"nobody's link, root writes", 01777, root, nobody, false, true, false},
      {"nobody's dangling link, root writes", 01777, root, nobody, false, false, false},
      {"root's link, nobody writes", 01777, root, root, true, true, true},
      {"nobody's own link", 01777, root, nobody, true, true, true},
      {"the folder owner's link", 01777, nobody, nobody, false, true, true},
      {"not sticky", 00777, root, nobody, false, true, true},
      {"sticky, not writable by others", 01775, root, nobody, false, true, true},
  };
  const fs::path victim_folder = dir_ / "victim";
  const fs::path victim = victim_folder / "secret.conf";
  const fs::path shared = dir_ / "shared";
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(victim_folder);
    fs::create_directory(shared);
    // nobody may write the file the link names (and make it), so that only
    // the link's place decides.
    ASSERT_EQ(::chown(victim_folder.c_str(), nobody, nobody), 0);
    if (c.target_exists) {
      std::ofstream(victim) << "secret";
      ASSERT_EQ(::chown(victim.c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    const fs::path link = shared / "orbit.svg";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    std::string error;
    if (c.writer_is_nobody) {
      std::string why_not;
      const std::optional<std::string> answer = write_whole_as_nobody(link, "picture", why_not);
      if (!answer) GTEST_SKIP() << why_not;
      error = *answer;
    } else {
      error = common::write_whole(link.string(), "picture");
    }
    if (c.followed) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(read_bytes(victim), "picture");
    } else {
      EXPECT_EQ(error, "the link " + link.string() +
                           " belongs to another user in the shared folder " + shared.string() +
                           ": not followed");
      EXPECT_EQ(fs::exists(victim), c.target_exists);
      if (c.target_exists) {
        EXPECT_EQ(read_bytes(victim), "secret");
      }
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(names(shared), std::vector<std::string>{"orbit.svg"});
    fs::remove_all(victim_folder);
    fs::remove_all(shared);
  }
}

// A file of another user's in a sticky folder others may write is not
// written, by root neither (the kernel refuses to open it there): its owner
// would keep the picture. The user's own file, and one of the
// folder's owner, are replaced as anywhere.
TEST_F(OutputFile, AnotherUsersFileInASharedFolderIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make files of others";
  if (under_node) GTEST_SKIP() << "Node.js's files have no owners of their own";
  constexpr uid_t root = 0;
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t file_owner;
    bool writer_is_nobody;
    bool replaced;
  };
  const Case cases[] = {
      {"nobody's file, root writes", 01777, root, nobody, false, false},
      {"root's file, nobody writes", 01777, root, root, true, false},
      {"root's file, sticky not writable by others, nobody writes", 01775, root, root, true, false},
      {"nobody's own file", 01777, root, nobody, true, true},
      {"the folder owner's file, root writes", 01777, nobody, nobody, false, true},
      {"nobody's file, not sticky, root writes", 00777, root, nobody, false, true},
  };
  // A named pipe planted there is not written either (and does not hold the
  // program up): read at its other end, it stays empty.
  {
    const fs::path shared_fifo = dir_ / "pipes";
    fs::create_directory(shared_fifo);
    ASSERT_EQ(::chmod(shared_fifo.c_str(), 01777), 0);
    const fs::path fifo = shared_fifo / "orbit.svg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chown(fifo.c_str(), nobody, nobody), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(common::write_whole(fifo.string(), "picture"),
              "the file " + fifo.string() + " belongs to another user in the shared folder " +
                  shared_fifo.string() + ": not written");
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);  // no writer came: at its end
    ::close(reader);
    fs::remove_all(shared_fifo);
  }
  const fs::path shared = dir_ / "shared";
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    const fs::path out = shared / "orbit.svg";
    std::ofstream(out) << "old";
    ASSERT_EQ(::chown(out.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0666), 0);  // anyone may write it
    std::string error;
    if (c.writer_is_nobody) {
      std::string why_not;
      const std::optional<std::string> answer = write_whole_as_nobody(out, "picture", why_not);
      if (!answer) GTEST_SKIP() << why_not;
      error = *answer;
    } else {
      error = common::write_whole(out.string(), "picture");
    }
    if (c.replaced) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(read_bytes(out), "picture");
    } else {
      EXPECT_EQ(error, "the file " + out.string() +
                           " belongs to another user in the shared folder " + shared.string() +
                           ": not written");
      EXPECT_EQ(read_bytes(out), "old");
    }
    EXPECT_EQ(owner_of(out).uid, c.file_owner);
    EXPECT_EQ(names(shared), std::vector<std::string>{"orbit.svg"});
    fs::remove_all(shared);
  }
}

// A name of one of the program's descriptors writes that descriptor as it
// stands: a file opened for appending keeps what it held.
TEST_F(OutputFile, ANameOfAnOpenDescriptorWritesTheDescriptor) {
  if (under_node) GTEST_SKIP() << "Node.js's /dev/fd is not the program's descriptors";
  const fs::path log = dir_ / "log.txt";
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(prefix);
    if (!fs::exists(prefix)) GTEST_SKIP() << "no " << prefix;
    std::ofstream(log) << "precious\n";
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(common::write_whole(prefix + std::to_string(fd), "picture"), "");
    ::close(fd);
    EXPECT_EQ(read_bytes(log), "precious\npicture");
    EXPECT_EQ(names(), std::vector<std::string>{"log.txt"});
  }
}

TEST_F(OutputFile, AReplacedFileKeepsItsPermissionBits) {
  const mode_t mask = ::umask(022);
  for (const mode_t mode : {0600, 0640, 0664, 0755}) {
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
      {"absolute.svg", dir_ / "pictures" / "p.svg"},    // a link to a link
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
  EXPECT_EQ(common::write_whole((dir_ / "a.svg").string(), "x"), std::strerror(ELOOP));
}

// A named pipe and a device are written through, not replaced by a file.
TEST_F(OutputFile, WhatIsNotARegularFileIsWrittenInPlace) {
  if (under_node) GTEST_SKIP() << "no thread to read the pipe under Node.js";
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

// SIGINT, SIGTERM, SIGHUP or SIGQUIT while the temporary file exists: the program
// ends by that signal and leaves the old picture and no temporary file. A
// signal that was ignored stays ignored.
TEST_F(OutputFile, ASignalWhileWritingLeavesNoTemporaryFile) {
  if (under_node) GTEST_SKIP() << "no fork under Node.js";
  struct Case {
    int signal_number;
    bool ignored;
  };
  const Case cases[] = {
      {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false}, {SIGHUP, true}};
  const fs::path out = dir_ / "p.svg";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "signal " << c.signal_number << (c.ignored ? ", ignored" : ""));
    std::ofstream(out) << "old picture";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit no_core { 0, 0 };  // SIGQUIT would leave one
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (c.ignored) std::signal(c.signal_number, SIG_IGN);
      const std::string result =
          common::write_whole(out.string(), "new picture", [&](const std::string& temporary) {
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

namespace {

// A file written in pieces: opened emptying nothing, an older file as it was
// until finish(), nothing left when it is given up.
TEST_F(OutputFile, AWholeFileReplacesTheOldOneOnlyAtTheEnd) {
  const fs::path out = dir_ / "r.txt";
  std::ofstream(out) << "old report";
  {
    common::WholeFile file;
    ASSERT_EQ(file.resolve(out.string()), "");
    ASSERT_EQ(file.open(), "");
    ASSERT_EQ(file.start(), "");
    ASSERT_EQ(common::write_to_descriptor(file.fd(), "new "), "");
    EXPECT_EQ(read_bytes(out), "old report");  // open and written, not yet made the file
    ASSERT_EQ(common::write_to_descriptor(file.fd(), "report"), "");
    EXPECT_EQ(file.finish(), "");
  }
  EXPECT_EQ(read_bytes(out), "new report");
  {
    common::WholeFile file;
    ASSERT_EQ(file.resolve(out.string()), "");
    ASSERT_EQ(file.open(), "");
    ASSERT_EQ(common::write_to_descriptor(file.fd(), "given up"), "");
  }  // destroyed unfinished
  EXPECT_EQ(read_bytes(out), "new report");
  EXPECT_EQ(names(), std::vector<std::string>{"r.txt"});
}

// Two names lead to one file however it is spelled (a second name, a link,
// a dangling link to the other name, a folder's link); a device takes both.
TEST_F(OutputFile, TwoNamesOfOneFileAreTold) {
  fs::create_directory(dir_ / "d");
  std::ofstream(dir_ / "old.txt") << "old";
  fs::create_symlink("old.txt", dir_ / "old-link");
  fs::create_symlink("new.txt", dir_ / "dangling");
  fs::create_directory_symlink("d", dir_ / "d-link");
  struct Case {
    fs::path a, b;
    bool same;
  };
  const Case cases[] = {
      {dir_ / "a.txt", dir_ / "." / "a.txt", true},             // a new file, two spellings
      {dir_ / "old.txt", dir_ / "old-link", true},              // a file and its link
      {dir_ / "dangling", dir_ / "new.txt", true},              // a dangling link and its target
      {dir_ / "d" / "x.txt", dir_ / "d-link" / "x.txt", true},  // through a folder's link
      {dir_ / "a.txt", dir_ / "b.txt", false},
      {dir_ / "old.txt", dir_ / "new.txt", false},
      {"/dev/null", "/dev/null", false},  // a device takes both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.string() + " and " + c.b.string());
    common::WholeFile a, b;
    ASSERT_EQ(a.resolve(c.a.string()), "");
    ASSERT_EQ(b.resolve(c.b.string()), "");
    EXPECT_EQ(a.same_file(b), c.same);
    EXPECT_EQ(b.same_file(a), c.same);
  }
  // One descriptor named twice, and a name of it.
  if (!under_node) {
    common::WholeFile a, b, c;
    a.resolve_descriptor(1);
    b.resolve_descriptor(1);
    ASSERT_EQ(c.resolve("/dev/fd/1"), "");
    EXPECT_TRUE(a.same_file(b));
    EXPECT_TRUE(a.same_file(c));
  }
}

// A signal while two files are open removes both temporary files; their
// older files stay.
TEST_F(OutputFile, ASignalRemovesEveryOpenTemporaryFile) {
  if (under_node) GTEST_SKIP() << "no fork under Node.js";
  std::ofstream(dir_ / "r.txt") << "old report";
  std::ofstream(dir_ / "c.csv") << "old csv";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    common::WholeFile report, csv;
    if (!report.resolve((dir_ / "r.txt").string()).empty() || !report.open().empty() ||
        !csv.resolve((dir_ / "c.csv").string()).empty() || !csv.open().empty()) {
      ::_exit(10);
    }
    common::write_to_descriptor(report.fd(), "new report");
    common::write_to_descriptor(csv.fd(), "new csv");
    ::raise(SIGTERM);
    ::_exit(11);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(read_bytes(dir_ / "r.txt"), "old report");
  EXPECT_EQ(read_bytes(dir_ / "c.csv"), "old csv");
  EXPECT_EQ(names(), (std::vector<std::string>{"c.csv", "r.txt"}));
}

}  // namespace
