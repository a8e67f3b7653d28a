/*
 * Writes a file by way of a temporary one: create, set the mode, write, sync, close, then rename
 * over the destination. The rename comes last, so the destination's name never leads to a
 * half-written file.
 */
#include "plot/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plot {

namespace {

// Permissions of a new file as the user's umask allows them (mkstemp makes
// its file readable by the owner only).
mode_t new_file_mode() {
  // The umask can be read only by setting it, so it is put back at once; it belongs to the whole
  // process.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A umask of 022 gives 0644.
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so the caller is given a reason here.
      if (written == 0) errno = EIO;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The temporary file: ".NAME.XXXXXX" beside the destination.
std::string temporary_name(const std::string& path) {
  // The same folder keeps both names on one file system, which rename needs.
  const std::filesystem::path destination(path);
  const std::filesystem::path folder = destination.parent_path();
  std::string name(1, '.');
  name += destination.filename().string();
  name += ".XXXXXX";
  return (folder / name).string();
}

}  // namespace

std::string write_whole(const std::string& path, std::string_view content) {
  std::string temporary = temporary_name(path);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  const bool written = ::fchmod(fd, new_file_mode()) == 0 && write_all(fd, content) &&
                       ::fsync(fd) == 0;
  // Saved before close, which may overwrite errno.
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  const int close_error = errno;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    return std::strerror(!written ? write_error : close_error);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int rename_error = errno;
    ::unlink(temporary.c_str());
    return std::strerror(rename_error);
  }
  return "";
}

}  // namespace plot
