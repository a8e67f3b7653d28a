// The program with another start, for the tests of the run's fault path:
//   selvorin_start_from X Y VX VY
// runs as selvorin does from t = 0, (x, y) = (X, Y), (vx, vy) = (VX, VY)
// (each in a form strtod reads, hex included).
//   selvorin_start_from --block-size FILE
// prints the size of the blocks in which a buffered stream of the C library
// writes FILE: all that a stream never flushed leaves in a file there.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "common/standard_streams.hpp"
#include "selvorin/run.hpp"

namespace {

int usage() {
  std::fputs("usage: selvorin_start_from X Y VX VY | --block-size FILE\n", stderr);
  return 64;
}

// Puts one byte after another into a new stream on path until the first
// block reaches the file.
int block_size(const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "selvorin_start_from: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  struct stat written {};
  for (long put = 0; written.st_size == 0 && put < (1L << 24); ++put) {
    std::fputc('x', file);
    if (::fstat(::fileno(file), &written) != 0) return 1;
  }
  std::printf("%lld\n", static_cast<long long>(written.st_size));
  std::fclose(file);
  return written.st_size > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--block-size") == 0) return block_size(argv[2]);
  if (argc != 5) return usage();
  if (!common::standard_streams_open("selvorin_start_from")) return 1;

  matrix start{};
  start.M[1] = 0.0;  // t [time units]
  for (int slot = 2; slot <= 5; ++slot) {
    char* end = nullptr;
    start.M[slot] = std::strtod(argv[slot - 1], &end);
    if (end == argv[slot - 1] || *end != '\0') return usage();
  }
  return selvorin::run(start);
}
