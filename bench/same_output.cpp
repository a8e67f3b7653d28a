// The floor of the whole-program timing: a program that writes what the run
// writes and computes nothing. The same console lines ("at i = 10" ... "at
// i = 10000", "Program done."), a selvorin.txt of the given size and line
// count written line by line with CR LF ends, and the same wait for a key.
//
//   selvorin_same_output [REPORT_BYTES REPORT_LINES]   (default: the built-in report's)
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr long built_in_bytes = 44090;  // selvorin.txt of the built-in run
constexpr long built_in_lines = 1029;   // 7 header, 1000 trace, 22 summary
constexpr long console_lines = 1000;    // "at i = 10" ... "at i = 10000"

}  // namespace

int main(int argc, char** argv) {
  long bytes = built_in_bytes, lines = built_in_lines;
  if (argc == 3) {
    bytes = std::strtol(argv[1], nullptr, 10);
    lines = std::strtol(argv[2], nullptr, 10);
  }
  if ((argc != 1 && argc != 3) || lines < 1 || bytes < 2 * lines) {
    std::fprintf(stderr, "usage: selvorin_same_output [REPORT_BYTES REPORT_LINES]\n");
    return 2;
  }

  std::FILE* report = std::fopen("selvorin.txt", "wb");
  if (report == nullptr) {
    std::perror("selvorin_same_output: selvorin.txt");
    return 1;
  }
  // Report lines of nearly equal length whose sizes, CR LF included, add up
  // to bytes, interleaved with the console lines as the run interleaves its
  // trace rows and progress.
  const long text = bytes - 2 * lines;
  for (long k = 0; k < lines || k < console_lines; ++k) {
    if (k < lines) {
      const std::string line(static_cast<std::size_t>(text * (k + 1) / lines - text * k / lines),
                             'x');
      std::fwrite(line.data(), 1, line.size(), report);
      std::fwrite("\r\n", 1, 2, report);
    }
    if (k < console_lines) std::printf("at i = %ld\n", 10 * (k + 1));
  }
  const bool written = std::fclose(report) == 0;
  std::fputs("Program done.\n", stdout);
  std::fflush(stdout);
  (void)std::getchar();
  return written ? 0 : 1;
}
