#include "common/output_file.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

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
  enum class Kind {
    replace,     // a new file, or a regular file replaced whole
    in_place,    // not a regular file, or one in a folder the user may not write
    descriptor,  // a name of one of this program's open descriptors
    refused,     // nothing is written, for the reason in `refusal`
  };
  Kind kind = Kind::replace;
  std::string path;      // the file to write, links followed
  mode_t mode = 0;       // of the regular file it replaces, or of a new one
  bool existed = false;  // a regular file is replaced: its owner and group below
  uid_t owner = 0;
  gid_t group = 0;
  int fd = -1;          // for Kind::descriptor
  std::string refusal;  // for Kind::refused
};

std::string folder_of(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// True for a link in /proc, as /dev/stdout leads to: its target names an
// open descriptor ("pipe:[1234]", a file that may be gone), not a path.
bool names_a_descriptor(const std::string& link) {
#ifdef __linux__
  constexpr long proc_magic = 0x9fa0;  // PROC_SUPER_MAGIC
  struct statfs fs {};
  return ::statfs(folder_of(link).c_str(), &fs) == 0 && fs.f_type == proc_magic;
#else
  (void)link;  // elsewhere /dev/fd holds devices, written in place anyway
  return false;
#endif
}

// The number N when `link` (in /proc) is /proc/PID/fd/N or
// /proc/PID/task/TID/fd/N of this process, as /dev/stdout and /dev/fd/1 are:
// the descriptor itself is written then, at its offset and in its mode, as
// the shell does. Opening the name again would start a regular file afresh,
// even one the shell opened for appending.
std::optional<int> own_descriptor(const std::string& link) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(folder_of(link), error);
  if (error) return std::nullopt;
  const std::string own = "/proc/" + std::to_string(::getpid());
  const std::string name = std::filesystem::path(link).filename().string();
  const std::string f = folder.string();
  const bool ours =
      f == own + "/fd" || (f.rfind(own + "/task/", 0) == 0 && f.size() > 3 && f.ends_with("/fd"));
  if (!ours || name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(name);
}

// True when `path`, of the owner `owner`, lies in a folder with the sticky
// bit that others may write (as /tmp) and belongs neither to this user nor
// to the folder's owner: it may have been planted there.
bool planted(const std::string& path, uid_t owner) {
  struct stat folder {};
  if (::stat(folder_of(path).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && owner != ::geteuid() && owner != folder.st_uid;
}

// True when `path` is in a folder with the sticky bit where this user may
// not replace it: only its owner, the folder's and root may.
bool kept_by_sticky_folder(const std::string& path, uid_t owner) {
  struct stat folder {};
  if (::stat(folder_of(path).c_str(), &folder) != 0) return false;
  const uid_t user = ::geteuid();
  return (folder.st_mode & S_ISVTX) != 0 && user != 0 && owner != user && folder.st_uid != user;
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

// May this user (by the effective ids) write `path`? Root may write any file,
// as the shell's redirection does.
bool writable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

Destination refused(std::string reason) {
  Destination to;
  to.kind = Destination::Kind::refused;
  to.refusal = std::move(reason);
  return to;
}

// Another user's file in a shared folder is not written, by root neither,
// as the kernel refuses to open it there (fs.protected_regular and
// fs.protected_fifos): its owner would keep the picture and could change it,
// or a named pipe planted there could hold the program up.
Destination another_users(const std::string& path) {
  return refused("the file " + path + " belongs to another user in the shared folder " +
                 folder_of(path) + ": not written");
}

// An existing regular file: replaced whole where its folder allows it;
// written in place where only the file may be written; refused where the
// file's mode forbids this user to write it (as the shell and cp refuse).
Destination existing_file(const std::string& path, const struct stat& st) {
  if (kept_by_sticky_folder(path, st.st_uid)) return another_users(path);
  if (!writable(path)) return refused(std::strerror(errno));
  Destination to;
  to.path = path;
  to.mode = static_cast<mode_t>(st.st_mode & 07777);
  to.existed = true;
  to.owner = st.st_uid;
  to.group = st.st_gid;
  const std::string folder = folder_of(path);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES) {
    to.kind = Destination::Kind::in_place;
  }
  return to;
}

// Follows `path` through its links.
Destination destination(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= most_links; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return refused(std::strerror(errno));
      // /dev/fd/9 where descriptor 9 is not open: no file could be made there.
      const std::optional<int> fd = own_descriptor(current);
      if (fd && names_a_descriptor(current)) {
        return refused("descriptor " + std::to_string(*fd) + " is not open");
      }
      Destination to;  // a new file
      to.path = current;
      to.mode = new_file_mode();
      return to;
    }
    if (S_ISLNK(st.st_mode)) {
      // Followed only where the kernel follows a link (fs.protected_symlinks):
      // another user's link planted there could send the picture over any
      // file this user may write.
      if (planted(current, st.st_uid)) {
        return refused("the link " + current + " belongs to another user in the shared folder " +
                       folder_of(current) + ": not followed");
      }
      if (names_a_descriptor(current)) {
        Destination to;
        to.path = current;
        const std::optional<int> fd = own_descriptor(current);
        to.kind = fd ? Destination::Kind::descriptor : Destination::Kind::in_place;
        to.fd = fd.value_or(-1);
        return to;
      }
      const std::optional<std::string> next = link_target(current);
      if (!next) return refused(std::strerror(errno));
      current = *next;
      continue;
    }
    if (!S_ISDIR(st.st_mode) && planted(current, st.st_uid)) return another_users(current);
    if (!S_ISREG(st.st_mode)) {
      Destination to;
      to.kind = Destination::Kind::in_place;
      to.path = current;
      return to;
    }
    return existing_file(current, st);
  }
  return refused(std::strerror(ELOOP));
}

// ---- the temporary files and the signals that may end the program ----------

// The temporary files that exist, with their destinations, for the signal
// handler and the fault path: a program streams two files at most, the slots
// leave room.
struct Pending {
  std::atomic<const char*> temporary{nullptr};
  std::atomic<const char*> destination{nullptr};
};
Pending pending[4];
static_assert(std::atomic<const char*>::is_always_lock_free);

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : ending_signals) sigaddset(&set, s);
  return set;
}

// Removes the temporary files, then ends the program as the signal would
// have; async-signal-safe calls only.
extern "C" void remove_temporary_and_end(int signal_number) {
  for (Pending& slot : pending) {
    const char* name = slot.temporary.exchange(nullptr);
    if (name != nullptr) ::unlink(name);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// The handlers of the ending signals while any temporary file exists, and
// the ones they replaced (a signal that was ignored stays ignored). Called
// with the ending signals blocked.
class EndingHandlers {
 public:
  static void hold() {
    if (holders_++ > 0) return;
    struct sigaction handler {};
    handler.sa_handler = remove_temporary_and_end;
    sigemptyset(&handler.sa_mask);
    for (std::size_t k = 0; k < std::size(ending_signals); ++k) {
      ::sigaction(ending_signals[k], nullptr, &previous_[k]);
      if (previous_[k].sa_handler != SIG_IGN) ::sigaction(ending_signals[k], &handler, nullptr);
    }
  }
  static void release() {
    if (--holders_ > 0) return;
    for (std::size_t k = 0; k < std::size(ending_signals); ++k) {
      ::sigaction(ending_signals[k], &previous_[k], nullptr);
    }
  }

 private:
  static inline int holders_ = 0;
  static inline struct sigaction previous_[std::size(ending_signals)]{};
};

// Runs `step` with the ending signals held back; one that came meanwhile
// arrives after it.
template <class Step>
void with_signals_held(Step step) {
  const sigset_t ending = ending_set();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &ending, &before);
  step();
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// ".NAME.XXXXXX" beside the destination (NAME cut short if need be). While
// it exists, SIGINT, SIGTERM, SIGHUP and SIGQUIT remove it before they end
// the program, and an arithmetic fault renames it over the destination
// (keep_unfinished_files).
class TemporaryFile {
 public:
  TemporaryFile(std::string temporary, std::string destination)
      : name_(std::move(temporary)), destination_(std::move(destination)) {
    // No signal between creating the file and recording its name.
    with_signals_held([this] {
      for (Pending& candidate : pending) {
        if (candidate.temporary.load() == nullptr && candidate.destination.load() == nullptr) {
          slot_ = &candidate;
          break;
        }
      }
      if (slot_ == nullptr) {
        error_ = EMFILE;
        return;
      }
      fd_ = ::mkstemp(name_.data());
      error_ = errno;
      if (fd_ < 0) {
        slot_ = nullptr;
        return;
      }
      slot_->destination.store(destination_.c_str());
      slot_->temporary.store(name_.c_str());
      EndingHandlers::hold();
    });
  }

  static std::string name_beside(const std::string& path) { return temporary_name(path); }

  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (slot_ != nullptr) end([this] { ::unlink(name_.c_str()); });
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

  // Renames the file to its destination, or removes it when that fails
  // (errno says why).
  bool rename() {
    bool renamed = false;
    int error = 0;
    end([&] {
      renamed = std::rename(name_.c_str(), destination_.c_str()) == 0;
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

  // Runs `last` with the signals held back, then frees the slot and gives
  // the signals their old handlers again where no other file holds them.
  template <class Last>
  void end(Last last) {
    with_signals_held([&] {
      last();
      slot_->temporary.store(nullptr);
      slot_->destination.store(nullptr);
      slot_ = nullptr;
      EndingHandlers::release();
    });
  }

  std::string name_;
  std::string destination_;
  int fd_ = -1;
  int error_ = 0;
  Pending* slot_ = nullptr;  // while the file exists
};

// Why no temporary file could be made beside `path` (which `existed`).
std::string temporary_failure(const std::string& path, bool existed, int error) {
  struct stat folder {};
  const std::string where = folder_of(path);
  // A folder that exists yet takes no new file, as those of /proc.
  if (error == ENOENT && ::stat(where.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
    return "no new file can be made in " + where + (existed ? ", so it cannot be replaced" : "");
  }
  return std::strerror(error);
}

// What names one file: its device and inode where it exists, otherwise the
// name a new file would get (its folder's links resolved).
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  mode_t type = 0;
  std::string new_name;
};

Identity identity_of_descriptor(int fd) {
  Identity id;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.type = st.st_mode & S_IFMT;
  }
  return id;
}

Identity identity_of_path(const std::string& path) {
  Identity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.type = st.st_mode & S_IFMT;
    return id;
  }
  std::error_code error;
  id.new_name = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error).string();
  if (error) id.new_name = path;
  return id;
}

}  // namespace

// ---- a file written in pieces ----------------------------------------------

struct WholeFile::Parts {
  Destination to;
  bool resolved = false;
  std::optional<TemporaryFile> temporary;  // Kind::replace, once open
  int fd = -1;                             // the descriptor written
  bool own_fd = false;                     // opened here (in place), closed here
};

WholeFile::WholeFile() : parts_(std::make_unique<Parts>()) {}

WholeFile::~WholeFile() { abandon(); }

std::string WholeFile::resolve(const std::string& path) {
  parts_->to = destination(path);
  parts_->resolved = true;
  return parts_->to.kind == Destination::Kind::refused ? parts_->to.refusal : "";
}

void WholeFile::resolve_descriptor(int fd) {
  parts_->to = Destination();
  parts_->to.kind = Destination::Kind::descriptor;
  parts_->to.fd = fd;
  parts_->resolved = true;
}

bool WholeFile::same_file(const WholeFile& other) const {
  const Destination& a = parts_->to;
  const Destination& b = other.parts_->to;
  if (a.kind == Destination::Kind::refused || b.kind == Destination::Kind::refused) return false;
  const bool a_fd = a.kind == Destination::Kind::descriptor;
  const bool b_fd = b.kind == Destination::Kind::descriptor;
  if (a_fd && b_fd && a.fd == b.fd) return true;
  const Identity ia = a_fd ? identity_of_descriptor(a.fd) : identity_of_path(a.path);
  const Identity ib = b_fd ? identity_of_descriptor(b.fd) : identity_of_path(b.path);
  if (ia.exists != ib.exists) return false;
  if (!ia.exists) return ia.new_name == ib.new_name;
  // A device takes what each writes, as /dev/null does.
  const bool device = ia.type == S_IFCHR || ia.type == S_IFBLK;
  return !device && ia.device == ib.device && ia.inode == ib.inode;
}

std::string WholeFile::open() {
  Parts& p = *parts_;
  switch (p.to.kind) {
    case Destination::Kind::refused:
      return p.to.refusal;
    case Destination::Kind::descriptor:
      p.fd = p.to.fd;
      return "";
    case Destination::Kind::in_place:
      // Not emptied yet: start() does that, once every file is open.
      p.fd = ::open(p.to.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (p.fd < 0) return std::strerror(errno);
      p.own_fd = true;
      return "";
    case Destination::Kind::replace:
      break;
  }
  p.temporary.emplace(TemporaryFile::name_beside(p.to.path), p.to.path);
  const int fd = p.temporary->fd();
  if (fd < 0) {
    const int error = p.temporary->error();
    p.temporary.reset();
    return temporary_failure(p.to.path, p.to.existed, error);
  }
  // The owner and group of the file it replaces, where this user may set
  // them (root any; an owner a group they belong to); otherwise the
  // user's own. Before the mode: a change of owner clears set-id bits.
  if (p.to.existed && ::fchown(fd, p.to.owner, p.to.group) != 0) {
    // The group alone; where even that fails, the user's own stays.
    [[maybe_unused]] const int group_set = ::fchown(fd, static_cast<uid_t>(-1), p.to.group);
  }
  if (::fchmod(fd, p.to.mode) != 0) {
    const int error = errno;
    p.temporary.reset();
    return std::strerror(error);
  }
  p.fd = fd;
  return "";
}

std::string WholeFile::start() {
  Parts& p = *parts_;
  if (p.to.kind != Destination::Kind::in_place || p.fd < 0) return "";
  // A regular file written in place starts empty.
  struct stat st {};
  if (::fstat(p.fd, &st) != 0 || (S_ISREG(st.st_mode) && ::ftruncate(p.fd, 0) != 0)) {
    return std::strerror(errno);
  }
  return "";
}

int WholeFile::fd() const { return parts_->fd; }

std::string WholeFile::finish(const std::function<void(const std::string&)>& on_temporary) {
  Parts& p = *parts_;
  const int fd = p.fd;
  p.fd = -1;
  if (p.own_fd) {
    p.own_fd = false;
    return ::close(fd) == 0 ? "" : std::strerror(errno);
  }
  if (!p.temporary) return "";
  const bool synced = ::fsync(fd) == 0;
  const int sync_error = errno;
  const bool closed = p.temporary->close();
  const int close_error = errno;
  if (!synced || !closed) {
    p.temporary.reset();
    return std::strerror(!synced ? sync_error : close_error);
  }
  if (on_temporary) on_temporary(p.temporary->name());
  const bool renamed = p.temporary->rename();
  const int rename_error = errno;
  p.temporary.reset();
  return renamed ? "" : std::strerror(rename_error);
}

void WholeFile::abandon() {
  Parts& p = *parts_;
  if (p.own_fd) ::close(p.fd);
  p.own_fd = false;
  p.fd = -1;
  p.temporary.reset();
}

void keep_unfinished_files() {
  for (Pending& slot : pending) {
    const char* name = slot.temporary.exchange(nullptr);
    const char* destination = slot.destination.load();
    if (name != nullptr && destination != nullptr) ::rename(name, destination);
  }
}

std::string write_whole(const std::string& path, std::string_view content) {
  return write_whole(path, content, {});
}

std::string write_whole(const std::string& path, std::string_view content,
                        const std::function<void(const std::string&)>& on_temporary) {
  WholeFile file;
  if (std::string refusal = file.resolve(path); !refusal.empty()) return refusal;
  if (std::string error = file.open(); !error.empty()) return error;
  if (std::string error = file.start(); !error.empty()) return error;
  if (!write_all(file.fd(), content)) return std::strerror(errno);
  return file.finish(on_temporary);
}

std::string write_to_descriptor(int fd, std::string_view content) {
  return write_all(fd, content) ? "" : std::strerror(errno);
}

}  // namespace common
