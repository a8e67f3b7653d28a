// What a death test reads on standard error after an arithmetic fault: the
// two lines, the second ending in CR LF. On Windows GoogleTest reads the
// captured stream back as text, each CR LF as LF (fault_program_test.sh
// checks the bytes themselves there).
#pragma once

#include <string>

namespace testing_files {

inline std::string fault_text(const char* name) {
#if defined(_WIN32)
  return std::string("Floating point error: ") + name + ".\nAbnormal program termination\n";
#else
  return std::string("Floating point error: ") + name + ".\nAbnormal program termination\r\n";
#endif
}

}  // namespace testing_files
