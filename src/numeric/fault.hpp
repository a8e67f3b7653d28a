// Arithmetic faults of the run: an invalid operation, a division by zero or an
// overflow ends the program at once, with a fixed message and exit status 3.
#pragma once

namespace numeric {

enum class Fault {
  invalid,         // 0/0, sqrt of a negative number, ...: "Stack fault"
  divide_by_zero,  // a nonzero number divided by zero: "Divide by 0"
  overflow,        // a result too large for its format: "Overflow"
};

// The name the fault message gives to each kind.
const char* fault_name(Fault kind);

// Writes "Floating point error: <name>.\n" and "Abnormal program termination\r\n"
// to standard error and ends the process with status 3. Buffered output
// (the report, a redirected console) is not written out. Async-signal-safe.
[[noreturn]] void die_of_fault(Fault kind);

// Text die_of_fault writes to standard error before its message, or none
// (the default): a terminal's line of progress cleared ("\r\033[K"), so that
// the message stands at the start of its line. `text` must outlive the run.
void set_fault_prelude(const char* text);

// What die_of_fault does after its message, before the end, or nothing (the
// default): the program's files put where they belong as they stand.
// `action` must be async-signal-safe.
void set_fault_epilogue(void (*action)());

// Makes the hardware report invalid operation, division by zero and overflow
// as a fault that ends the program through die_of_fault. Call once at start,
// before any output: where the C library cannot tell a terminal from a file
// (Node.js), it also sets how standard output is buffered.
void arm_fault_traps();

}  // namespace numeric
