#include "numeric/fault.hpp"

#include <cfenv>
#include <csignal>
#include <cstring>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace numeric {

namespace {

void write_all(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t done = ::write(STDERR_FILENO, text, left);
    if (done <= 0) return;  // nothing more can be said
    text += done;
    left -= static_cast<std::size_t>(done);
  }
}

// The kernel tells which exception trapped; an integer division by zero
// arrives on the same signal.
Fault fault_of_signal(const siginfo_t* info) {
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV: return Fault::divide_by_zero;
    case FPE_FLTOVF:
    case FPE_INTOVF: return Fault::overflow;
    default: return Fault::invalid;
  }
}

void on_sigfpe(int /*signal*/, siginfo_t* info, void* /*context*/) {
  die_of_fault(fault_of_signal(info));
}

}  // namespace

const char* fault_name(Fault kind) {
  switch (kind) {
    case Fault::divide_by_zero: return "Divide by 0";
    case Fault::overflow: return "Overflow";
    case Fault::invalid: break;
  }
  return "Stack fault";
}

void die_of_fault(Fault kind) {
  write_all("Floating point error: ");
  write_all(fault_name(kind));
  write_all(".\n");
  write_all("Abnormal program termination\r\n");
  ::_exit(3);
}

void arm_fault_traps() {
  struct sigaction action {};
  action.sa_sigaction = on_sigfpe;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGFPE, &action, nullptr);
#if defined(__x86_64__) || defined(__i386__)
  // The x87 rounds to the full 64-bit significand, to nearest.
  fpu_control_t word;
  _FPU_GETCW(word);
  word = static_cast<fpu_control_t>((word & ~(_FPU_EXTENDED | _FPU_RC_ZERO)) |
                                    _FPU_EXTENDED | _FPU_RC_NEAREST);
  _FPU_SETCW(word);
#endif
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  ::feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

}  // namespace numeric
