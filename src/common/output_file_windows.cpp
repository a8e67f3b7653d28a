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

}  // namespace

std::string write_whole(const std::string& path, std::string_view content) {
  return write_whole(path, content, {});
}

std::string write_whole(const std::string& path, std::string_view content,
                        const std::function<void(const std::string&)>& on_temporary) {
  std::string temporary;
  const int fd = create_temporary(path, temporary);
  if (fd < 0) return std::strerror(errno);
  const bool written = write_all(fd, content) && ::_commit(fd) == 0;
  const int write_error = errno;
  const bool closed = ::_close(fd) == 0;
  const int close_error = errno;
  if (!written || !closed) {
    ::_unlink(temporary.c_str());
    return std::strerror(!written ? write_error : close_error);
  }
  if (on_temporary) on_temporary(temporary);
  if (!::MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int error = errno_of(::GetLastError());
    ::_unlink(temporary.c_str());
    return std::strerror(error);
  }
  return "";
}

std::string write_to_descriptor(int fd, std::string_view content) {
  // The picture's own bytes, not the console's CR LF.
  ::_setmode(fd, _O_BINARY);
  return write_all(fd, content) ? "" : std::strerror(errno);
}

}  // namespace common
