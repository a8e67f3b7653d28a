/*
 * Funnels stdio failures into error_, which write checks before touching the stream and close
 * turns into the final verdict, so a caller may test close alone.
 */
#include "common/stream_file.hpp"

#include <cerrno>

namespace common {

StreamFile::~StreamFile() {
  if (output_ != nullptr && owned_) std::fclose(output_);
}

bool StreamFile::open(const char* path) {
  // The C standard does not require fopen to set errno, so a stale value could pass for the
  // reason.
  errno = 0;
  output_ = std::fopen(path, "wb");
  if (output_ == nullptr) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  owned_ = true;
  return true;
}

void StreamFile::attach(std::FILE* stream) {
  output_ = stream;
  owned_ = false;
}

bool StreamFile::write(const char* text, std::size_t size) {
  if (!ok()) return false;
  if (size != 0 && std::fwrite(text, 1, size, output_) != size) {
    note_failure();
    return false;
  }
  return true;
}

bool StreamFile::close() {
  if (output_ == nullptr) return error_ == 0;
  if (error_ == 0 && std::fflush(output_) != 0) note_failure();
  // The stream's error flag also records failures of writes made outside this class, whose errno
  // is lost by now.
  if (std::ferror(output_) != 0 && error_ == 0) error_ = EIO;
  if (owned_ && std::fclose(output_) != 0) note_failure();
  output_ = nullptr;
  return error_ == 0;
}

void StreamFile::note_failure() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

}  // namespace common
