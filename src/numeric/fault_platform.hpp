// What the fault path needs from the platform: one source file each,
// fault_posix.cpp and fault_windows.cpp (chosen in CMakeLists.txt), which
// also define arm_fault_traps.
#pragma once

#include <cstdint>

namespace numeric::platform {

// The end of a line as the platform's text streams write it.
#if defined(_WIN32)
inline constexpr char text_line_end[] = "\r\n";
#else
inline constexpr char text_line_end[] = "\n";
#endif

// Writes text to standard error at once, past any buffer and any text-mode
// translation. Safe in a signal or exception handler.
void write_to_stderr(const char* text);

// Ends the process with status, writing out no buffer and running no
// exit handler.
[[noreturn]] void end_at_once(int status);

#if defined(__x86_64__) || defined(__i386__)
// The x87 control word in full: the whole 64-bit significand (precision
// control 11), rounding to nearest (00), invalid operation, division by
// zero and overflow unmasked, denormal operand, underflow and inexact
// masked. Exceptions already pending are cleared first, or the next x87
// instruction would trap on them.
inline void set_x87_control_word() {
  constexpr std::uint16_t exception_masks = 0x003F, precision = 0x0300, rounding = 0x0C00;
  constexpr std::uint16_t denormal = 0x0002, underflow = 0x0010, inexact = 0x0020;
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  word = static_cast<std::uint16_t>((word & ~(exception_masks | precision | rounding)) | precision |
                                    denormal | underflow | inexact);
  asm volatile("fnclex\n\tfldcw %0" : : "m"(word));
}
#endif

}  // namespace numeric::platform
