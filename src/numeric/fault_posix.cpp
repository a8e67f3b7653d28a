// The fault path on POSIX systems: SIGFPE, write(2) and _exit(2). The trap
// masks through glibc where it is the C library; elsewhere (musl, the BSDs,
// macOS) the x87's control word where there is one, and on machines without
// traps soft_ext finds its own faults.
#include <unistd.h>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "numeric/fault.hpp"
#include "numeric/fault_platform.hpp"

namespace numeric {

namespace platform {

void write_to_stderr(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t done = ::write(STDERR_FILENO, text, left);
    if (done <= 0) return;  // nothing more can be said
    text += done;
    left -= static_cast<std::size_t>(done);
  }
}

void end_at_once(int status) { ::_exit(status); }

}  // namespace platform

namespace {

#if defined(__EMSCRIPTEN__)
// Emscripten's C library line-buffers standard output wherever it goes: a
// console written to a file would have each line out at once, and none
// left behind by a fault. Buffered as a native program's instead: by lines
// on a terminal, in blocks elsewhere (isatty() tells the truth under
// Node.js: src/common/node_environment.js).
void buffer_console_as_native() {
  std::setvbuf(stdout, nullptr, ::isatty(STDOUT_FILENO) != 0 ? _IOLBF : _IOFBF, BUFSIZ);
}
#endif

// The kernel tells which exception trapped; an integer division by zero
// arrives on the same signal.
Fault fault_of_signal(const siginfo_t* info) {
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      return Fault::divide_by_zero;
    case FPE_FLTOVF:
    case FPE_INTOVF:
      return Fault::overflow;
    default:
      return Fault::invalid;
  }
}

void on_sigfpe(int /*signal*/, siginfo_t* info, void* /*context*/) {
  die_of_fault(fault_of_signal(info));
}

}  // namespace

void arm_fault_traps() {
#if defined(__EMSCRIPTEN__)
  buffer_console_as_native();
#endif
  struct sigaction action {};
  action.sa_sigaction = on_sigfpe;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGFPE, &action, nullptr);
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  platform::set_x87_control_word();
#endif
#if defined(__GLIBC__)
  // The SSE unit's masks too, and the traps of other machines where their
  // hardware has them (most ARM cores have none: the call fails, harmlessly).
  ::feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
}

}  // namespace numeric
