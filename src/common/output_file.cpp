#include "common/output_file.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace common {

namespace {

constexpr int most_links = 40;  // followed in a row, as the kernel does

// Permissions of a new file as the user's umask allows them (mkstemp makes
// its file readable by the owner only).
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// ---- where the picture goes -------------------------------------------------

struct Destination {
  std::string path;    // the file to write, links followed
  bool in_place;       // not a regular file: written through, not replaced
  mode_t mode;         // of the regular file it replaces, or of a new one
};

// True for a link in /proc, as /dev/stdout leads to: its target names an
// open descriptor ("pipe:[1234]", a file that may be gone), not a path.
bool names_a_descriptor(const std::string& link) {
#ifdef __linux__
  constexpr long proc_magic = 0x9fa0;  // PROC_SUPER_MAGIC
  struct statfs fs {};
  const std::string folder = std::filesystem::path(link).parent_path().string();
  return ::statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_type == proc_magic;
#else
  (void)link;  // elsewhere /dev/fd holds devices, written in place anyway
  return false;
#endif
}

std::optional<std::string> link_target(const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink(link.c_str(), target.data(), target.size());
    if (got < 0) return std::nullopt;
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      break;
    }
    target.resize(2 * target.size());
  }
  const std::filesystem::path to(target);
  if (to.is_absolute()) return target;
  return (std::filesystem::path(link).parent_path() / to).string();
}

// Follows `path` through its links; errno set when it fails.
std::optional<Destination> destination(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= most_links; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return std::nullopt;
      return Destination{current, false, new_file_mode()};  // a new file
    }
    if (S_ISLNK(st.st_mode)) {
      if (names_a_descriptor(current)) return Destination{current, true, 0};
      const std::optional<std::string> next = link_target(current);
      if (!next) return std::nullopt;
      current = *next;
      continue;
    }
    if (!S_ISREG(st.st_mode)) return Destination{current, true, 0};
    return Destination{current, false, static_cast<mode_t>(st.st_mode & 07777)};
  }
  errno = ELOOP;
  return std::nullopt;
}

std::string write_in_place(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  // A regular file reached through a descriptor's name starts empty.
  struct stat st {};
  const bool written = ::fstat(fd, &st) == 0 &&
                       (!S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0) && write_all(fd, content);
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) return std::strerror(write_error);
  return closed ? "" : std::strerror(errno);
}

// ---- the temporary file and the signals that may end the program -----------

// The temporary file's name while it exists, for the signal handler.
std::atomic<const char*> pending_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : ending_signals) sigaddset(&set, s);
  return set;
}

// Removes the temporary file, then ends the program as the signal would have;
// async-signal-safe calls only.
extern "C" void remove_temporary_and_end(int signal_number) {
  const char* name = pending_temporary.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// ".NAME.XXXXXX" beside the destination (NAME cut short if need be). While it exists, SIGINT, SIGTERM
// and SIGHUP remove it before they end the program (a signal that was
// ignored stays ignored).
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& destination) : name_(temporary_name(destination)) {
    const sigset_t ending = ending_set();
    sigset_t before;
    // No signal between creating the file and recording its name.
    ::sigprocmask(SIG_BLOCK, &ending, &before);
    fd_ = ::mkstemp(name_.data());
    error_ = errno;
    if (fd_ >= 0) catch_signals();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (caught_) end([this] { ::unlink(name_.c_str()); });
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  int error() const { return error_; }  // errno of mkstemp when fd() < 0
  const std::string& name() const { return name_; }

  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

  // Renames the file to `path`, or removes it when that fails (errno says why).
  bool rename_to(const std::string& path) {
    bool renamed = false;
    int error = 0;
    end([&] {
      renamed = std::rename(name_.c_str(), path.c_str()) == 0;
      error = errno;
      if (!renamed) ::unlink(name_.c_str());
    });
    errno = error;
    return renamed;
  }

 private:
  // The destination's name is cut short where the whole would be longer than
  // the folder allows: a name of the longest length is still written.
  static std::string temporary_name(const std::string& path) {
    const std::filesystem::path destination(path);
    const std::filesystem::path folder = destination.parent_path();
    const long allowed = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = allowed > 16 ? static_cast<std::size_t>(allowed) : 255;
    constexpr std::size_t added = 8;  // "." before, ".XXXXXX" after
    std::string name(1, '.');
    name += destination.filename().string().substr(0, longest - added);
    name += ".XXXXXX";
    return (folder / name).string();
  }

  void catch_signals() {
    pending_temporary.store(name_.c_str());
    struct sigaction handler {};
    handler.sa_handler = remove_temporary_and_end;
    sigemptyset(&handler.sa_mask);
    for (std::size_t k = 0; k < std::size(ending_signals); ++k) {
      ::sigaction(ending_signals[k], nullptr, &previous_[k]);
      if (previous_[k].sa_handler != SIG_IGN) ::sigaction(ending_signals[k], &handler, nullptr);
    }
    caught_ = true;
  }

  // Runs `last` with the signals held back, then gives them their old
  // handlers again; one that came meanwhile arrives after that.
  template <class Last>
  void end(Last last) {
    const sigset_t ending = ending_set();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &ending, &before);
    last();
    pending_temporary.store(nullptr);
    for (std::size_t k = 0; k < std::size(ending_signals); ++k) {
      ::sigaction(ending_signals[k], &previous_[k], nullptr);
    }
    caught_ = false;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  std::string name_;
  int fd_ = -1;
  int error_ = 0;
  bool caught_ = false;  // the handlers are in place
  struct sigaction previous_[std::size(ending_signals)] {};
};

std::string replace_whole(const Destination& to, std::string_view content,
                          const std::function<void(const std::string&)>& on_temporary) {
  TemporaryFile temporary(to.path);
  if (temporary.fd() < 0) return std::strerror(temporary.error());
  const bool written = ::fchmod(temporary.fd(), to.mode) == 0 &&
                       write_all(temporary.fd(), content) && ::fsync(temporary.fd()) == 0;
  const int write_error = errno;
  const bool closed = temporary.close();
  const int close_error = errno;
  if (!written || !closed) return std::strerror(!written ? write_error : close_error);
  if (on_temporary) on_temporary(temporary.name());
  if (!temporary.rename_to(to.path)) return std::strerror(errno);
  return "";
}

}  // namespace

std::string write_whole(const std::string& path, std::string_view content) {
  return write_whole(path, content, {});
}

std::string write_whole(const std::string& path, std::string_view content,
                        const std::function<void(const std::string&)>& on_temporary) {
  const std::optional<Destination> to = destination(path);
  if (!to) return std::strerror(errno);
  if (to->in_place) return write_in_place(to->path, content);
  return replace_whole(*to, content, on_temporary);
}

std::string write_to_descriptor(int fd, std::string_view content) {
  return write_all(fd, content) ? "" : std::strerror(errno);
}

}  // namespace common
