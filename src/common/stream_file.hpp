// A file written through one buffered stream, or a stream already open
// (standard output): the errno of its first failure kept, and nothing more
// written after it, so that a file ends where it broke instead of going on
// after a hole.
#pragma once

#include <cstddef>
#include <cstdio>

namespace common {

class StreamFile {
 public:
  StreamFile() = default;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  ~StreamFile();

  // Creates or empties the file, in binary mode (the caller's line ends on
  // every platform). False when it cannot; error() then tells why.
  bool open(const char* path);
  // Writes to a stream already open, which close() flushes but leaves open.
  void attach(std::FILE* stream);

  // False, and nothing written, once a write has failed (or before open).
  bool write(const char* text, std::size_t size);
  // Flushes, and closes what open() opened. False when any write, the flush
  // or the close failed.
  bool close();

  bool ok() const { return output_ != nullptr && error_ == 0; }
  // errno of the first failure, 0 when none.
  int error() const { return error_; }

 private:
  void note_failure();

  std::FILE* output_ = nullptr;
  bool owned_ = false;
  int error_ = 0;
};

}  // namespace common
