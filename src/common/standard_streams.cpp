#include "common/standard_streams.hpp"

#include <csignal>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace common {

bool standard_streams_open([[maybe_unused]] const char* program) {
#if defined(SIGXFSZ)
  // A file-size limit (ulimit -f) makes the write that passes it fail with
  // EFBIG, an error each program reports, instead of ending the program
  // with no word and a temporary file left.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(__unix__) || defined(__APPLE__)
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;  // open
    const int flags = (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY;
    // The lower descriptors are open by now, so open takes this one.
    const int got = ::open("/dev/null", flags);
    if (got == fd) continue;
    const int error = got < 0 ? errno : EBADF;
    if (got >= 0) ::close(got);
    std::fprintf(stderr, "%s: cannot open /dev/null in place of a closed standard stream: %s\n",
                 program, std::strerror(error));
    return false;
  }
#endif
  return true;
}

}  // namespace common
