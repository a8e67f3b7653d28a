// A file written through one buffered stream, or a descriptor already open:
// the errno of its first failure kept, and nothing more written after it, so
// that a file ends where it broke instead of going on after a hole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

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
  // Writes to a descriptor already open (a WholeFile's, standard output),
  // which close() flushes but leaves open. The text goes out in whole blocks
  // of the descriptor's block size (st_blksize where it is below 8 KiB,
  // otherwise 8 KiB, as glibc's streams choose), on a terminal at each
  // write: what an end by a fault leaves is then the same on every C
  // library.
  void attach(int fd);

  // False, and nothing written, once a write has failed (or before open).
  bool write(const char* text, std::size_t size);
  // Flushes, and closes what open() opened. False when any write, the flush
  // or the close failed.
  bool close();

  bool ok() const { return (output_ != nullptr || fd_ >= 0) && error_ == 0; }
  // errno of the first failure, 0 when none.
  int error() const { return error_; }

 private:
  void note_failure();
  // Writes `size` bytes to the descriptor; false (error_ set) on failure.
  bool put_out(const char* text, std::size_t size);

  std::FILE* output_ = nullptr;
  bool owned_ = false;
  int fd_ = -1;                 // attach(): the descriptor written
  bool at_each_write_ = false;  // a terminal: no text held back
  std::vector<char> block_;     // held back, less than a block
  std::size_t block_size_ = 0;
  int error_ = 0;
};

}  // namespace common
