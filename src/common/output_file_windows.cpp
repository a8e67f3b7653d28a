// Writing the picture whole on Windows: the text goes to a temporary file in
// the same folder, which then replaces the destination (MoveFileEx); on any
// failure the temporary file is removed and an older file is left as it
// was. Windows has no symbolic links a user makes as a matter of course, no
// POSIX permission bits and no signals that end a program between two
// calls, so those parts of the POSIX form (output_file.cpp) have no
// counterpart here.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/output_file.hpp"

namespace common {

namespace {

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const unsigned chunk =
        content.size() < (1u << 30) ? static_cast<unsigned>(content.size()) : 1u << 30;
    const int written = ::_write(fd, content.data(), chunk);
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The errno of a failed call of the Windows API, for strerror.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    default:
      return EIO;
  }
}

// A new file ".NAME.PID-N" beside the destination, opened for binary writes.
int create_temporary(const std::string& path, std::string& name) {
  const std::filesystem::path destination(path);
  for (unsigned n = 0; n < 100; ++n) {
    std::string file(1, '.');
    file += destination.filename().string();
    file += '.';
    file += std::to_string(::GetCurrentProcessId());
    file += '-';
    file += std::to_string(n);
    name = (destination.parent_path() / file).string();
    const int fd =
        ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The temporary files that exist, with their destinations, for the fault
// path.
struct Pending {
  const char* volatile temporary = nullptr;
  const char* volatile destination = nullptr;
};
Pending pending[4];

// A device (NUL, CON; /dev/null under Wine): written in place, as nothing
// can be made beside it.
bool is_device(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "NUL" || name == "CON") return true;
  std::error_code error;
  const std::filesystem::file_status st = std::filesystem::status(path, error);
  if (!error && std::filesystem::exists(st)) {
    return !std::filesystem::is_regular_file(st) && !std::filesystem::is_directory(st);
  }
  // A name that opens though no file of that name is listed (/dev/null
  // under Wine) is a device too.
  const int fd = ::_open(path.c_str(), _O_WRONLY | _O_BINARY);
  if (fd < 0) return false;
  ::_close(fd);
  return true;
}

}  // namespace

struct WholeFile::Parts {
  std::string path;         // the destination
  bool device = false;      // written in place
  bool own_fd = false;      // opened in place here, closed here
  int descriptor = -1;      // resolve_descriptor(): written as it stands
  std::string temporary;    // once open
  Pending* slot = nullptr;  // while the temporary file exists
  int fd = -1;
};

WholeFile::WholeFile() : parts_(std::make_unique<Parts>()) {}

WholeFile::~WholeFile() { abandon(); }

std::string WholeFile::resolve(const std::string& path) {
  parts_->path = path;
  parts_->descriptor = -1;
  parts_->device = is_device(path);
  return "";
}

void WholeFile::resolve_descriptor(int fd) {
  parts_->path.clear();
  parts_->descriptor = fd;
}

bool WholeFile::same_file(const WholeFile& other) const {
  const Parts& a = *parts_;
  const Parts& b = *other.parts_;
  if (a.descriptor >= 0 || b.descriptor >= 0) return a.descriptor == b.descriptor;
  if (a.device || b.device) return false;  // a device takes both
  std::error_code error;
  if (std::filesystem::exists(a.path, error) && std::filesystem::exists(b.path, error)) {
    return std::filesystem::equivalent(a.path, b.path, error);
  }
  const auto name = [](const std::string& path) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(path), ignored);
  };
  return name(a.path) == name(b.path);
}

std::string WholeFile::open() {
  Parts& p = *parts_;
  if (p.descriptor >= 0) {
    p.fd = p.descriptor;
    ::_setmode(p.fd, _O_BINARY);  // the file's own bytes, not the console's CR LF
    return "";
  }
  if (p.device) {
    p.fd = ::_open(p.path.c_str(), _O_WRONLY | _O_BINARY);
    if (p.fd < 0) return std::strerror(errno);
    p.own_fd = true;
    return "";
  }
  for (Pending& candidate : pending) {
    if (candidate.temporary == nullptr) {
      p.slot = &candidate;
      break;
    }
  }
  if (p.slot == nullptr) return std::strerror(EMFILE);
  p.fd = create_temporary(p.path, p.temporary);
  if (p.fd < 0) {
    const int error = errno;
    p.slot = nullptr;
    // A file in a folder that takes no new file (/dev/null under Wine) is
    // written in place, as on POSIX systems.
    std::error_code ignored;
    if (error == EACCES && std::filesystem::exists(p.path, ignored) &&
        !std::filesystem::is_directory(p.path, ignored)) {
      p.fd = ::_open(p.path.c_str(), _O_WRONLY | _O_BINARY);
      if (p.fd < 0) return std::strerror(errno);
      p.own_fd = true;
      return "";
    }
    return std::strerror(error);
  }
  p.slot->destination = p.path.c_str();
  p.slot->temporary = p.temporary.c_str();
  return "";
}

std::string WholeFile::start() {
  Parts& p = *parts_;
  // A regular file written in place starts empty.
  struct _stat st {};
  if (p.own_fd && ::_fstat(p.fd, &st) == 0 && (st.st_mode & _S_IFREG) != 0 &&
      ::_chsize(p.fd, 0) != 0) {
    return std::strerror(errno);
  }
  return "";
}

int WholeFile::fd() const { return parts_->fd; }

std::string WholeFile::finish(const std::function<void(const std::string&)>& on_temporary) {
  Parts& p = *parts_;
  if (p.own_fd) {
    p.own_fd = false;
    const bool closed = ::_close(p.fd) == 0;
    p.fd = -1;
    return closed ? "" : std::strerror(errno);
  }
  if (p.slot == nullptr) {
    p.fd = -1;
    return "";
  }
  const bool written = ::_commit(p.fd) == 0;
  const int write_error = errno;
  const bool closed = ::_close(p.fd) == 0;
  const int close_error = errno;
  p.fd = -1;
  std::string result;
  if (!written || !closed) {
    result = std::strerror(!written ? write_error : close_error);
  } else {
    if (on_temporary) on_temporary(p.temporary);
    if (!::MoveFileExA(p.temporary.c_str(), p.path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      result = std::strerror(errno_of(::GetLastError()));
    }
  }
  if (!result.empty()) ::_unlink(p.temporary.c_str());
  p.slot->temporary = nullptr;
  p.slot->destination = nullptr;
  p.slot = nullptr;
  return result;
}

void WholeFile::abandon() {
  Parts& p = *parts_;
  if (p.own_fd) {
    ::_close(p.fd);
    p.own_fd = false;
    p.fd = -1;
  }
  if (p.slot == nullptr) return;
  if (p.fd >= 0) ::_close(p.fd);
  p.fd = -1;
  ::_unlink(p.temporary.c_str());
  p.slot->temporary = nullptr;
  p.slot->destination = nullptr;
  p.slot = nullptr;
}

void keep_unfinished_files() {
  for (Pending& slot : pending) {
    const char* name = slot.temporary;
    if (name == nullptr) continue;
    slot.temporary = nullptr;
    ::MoveFileExA(name, slot.destination, MOVEFILE_REPLACE_EXISTING);
  }
}

std::string write_whole(const std::string& path, std::string_view content) {
  return write_whole(path, content, {});
}

std::string write_whole(const std::string& path, std::string_view content,
                        const std::function<void(const std::string&)>& on_temporary) {
  WholeFile file;
  file.resolve(path);
  if (std::string error = file.open(); !error.empty()) return error;
  if (!write_all(file.fd(), content)) return std::strerror(errno);
  return file.finish(on_temporary);
}

std::string write_to_descriptor(int fd, std::string_view content) {
  // The picture's own bytes, not the console's CR LF.
  ::_setmode(fd, _O_BINARY);
  return write_all(fd, content) ? "" : std::strerror(errno);
}

}  // namespace common
