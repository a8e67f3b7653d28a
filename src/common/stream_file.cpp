/*
 * Sends bytes either through a stdio stream from open() or, after attach(), to a descriptor
 * through a block buffer kept here. write() and close() choose the path by which of output_ and
 * fd_ is set. Both paths record their first failure in error_, which makes ok() refuse later
 * writes. After attach(), close() must be called, since the destructor does not write held-back
 * text.
 */
#include "common/stream_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace common {

namespace {

constexpr std::size_t largest_block = 8192;  // glibc's BUFSIZ

// The block a stream on `fd` writes in, as glibc chooses it.
std::size_t block_size_of(int fd) {
#if defined(_WIN32)
  (void)fd;
  return 4096;  // the C runtime's own buffer
#else
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_blksize > 0 &&
      static_cast<std::size_t>(st.st_blksize) < largest_block) {
    return static_cast<std::size_t>(st.st_blksize);
  }
  return largest_block;
#endif
}

bool is_terminal(int fd) {
#if defined(_WIN32)
  return ::_isatty(fd) != 0;
#else
  return ::isatty(fd) == 1;
#endif
}

}  // namespace

StreamFile::~StreamFile() {
  if (output_ != nullptr && owned_) std::fclose(output_);
}

bool StreamFile::open(const char* path) {
  // Cleared so that a failure that sets no errno is reported as EIO, not as a stale value.
  errno = 0;
  output_ = std::fopen(path, "wb");
  if (output_ == nullptr) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  owned_ = true;
  return true;
}

void StreamFile::attach(int fd) {
  fd_ = fd;
  block_size_ = block_size_of(fd);
  at_each_write_ = is_terminal(fd);
  block_.reserve(block_size_);
}

bool StreamFile::write(const char* text, std::size_t size) {
  if (!ok()) return false;
  if (size == 0) return true;
  if (output_ != nullptr) {
    if (std::fwrite(text, 1, size, output_) != size) {
      note_failure();
      return false;
    }
    return true;
  }
  if (at_each_write_) return put_out(text, size);
  // The held-back text filled to a block and written; then whole blocks
  // straight from the text; the rest held back.
  const std::size_t room = block_size_ - block_.size();
  // Strictly less, so text that just fills the block goes out at once and block_ stays short of
  // full between calls. With blocks of 4096, 4000 bytes held and 5000 arriving, 96 complete the
  // block, 4096 go straight out and 808 are held.
  if (size < room) {
    block_.insert(block_.end(), text, text + size);
    return true;
  }
  block_.insert(block_.end(), text, text + room);
  text += room;
  size -= room;
  if (!put_out(block_.data(), block_.size())) return false;
  block_.clear();
  const std::size_t whole = size - size % block_size_;
  if (whole > 0 && !put_out(text, whole)) return false;
  block_.insert(block_.end(), text + whole, text + size);
  return true;
}

bool StreamFile::put_out(const char* text, std::size_t size) {
  while (size > 0) {
#if defined(_WIN32)
    // _write returns an int, so a chunk of at most 2^30 keeps the count positive.
    const unsigned chunk = size < (1u << 30) ? static_cast<unsigned>(size) : 1u << 30;
    const int written = ::_write(fd_, text, chunk);
#else
    const ssize_t written = ::write(fd_, text, size);
    if (written < 0 && errno == EINTR) continue;
#endif
    if (written <= 0) {
      // A count of zero sets no errno; failing here also keeps the loop from spinning.
      if (written == 0) errno = EIO;
      note_failure();
      return false;
    }
    text += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool StreamFile::close() {
  if (fd_ >= 0) {
    // The result shows in error_, which put_out sets.
    if (error_ == 0 && !block_.empty()) put_out(block_.data(), block_.size());
    block_.clear();
    fd_ = -1;
    return error_ == 0;
  }
  if (output_ == nullptr) return error_ == 0;
  if (error_ == 0 && std::fflush(output_) != 0) note_failure();
  if (std::ferror(output_) != 0 && error_ == 0) error_ = EIO;
  // Closed even after an error, to release the stream; note_failure keeps the earlier errno.
  if (owned_ && std::fclose(output_) != 0) note_failure();
  output_ = nullptr;
  return error_ == 0;
}

void StreamFile::note_failure() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

}  // namespace common
