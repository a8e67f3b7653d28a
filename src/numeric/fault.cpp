#include "numeric/fault.hpp"

#include "numeric/fault_platform.hpp"

namespace numeric {

const char* fault_name(Fault kind) {
  switch (kind) {
    case Fault::divide_by_zero:
      return "Divide by 0";
    case Fault::overflow:
      return "Overflow";
    case Fault::invalid:
      break;
  }
  return "Stack fault";
}

namespace {
// Read in a signal handler: a plain pointer, set before the run.
const char* volatile fault_prelude = nullptr;
void (*volatile fault_epilogue)() = nullptr;
}  // namespace

void set_fault_prelude(const char* text) { fault_prelude = text; }

void set_fault_epilogue(void (*action)()) { fault_epilogue = action; }

void die_of_fault(Fault kind) {
  if (fault_prelude != nullptr) platform::write_to_stderr(fault_prelude);
  // The first line as a text stream ends it; the second carries its own CR LF.
  platform::write_to_stderr("Floating point error: ");
  platform::write_to_stderr(fault_name(kind));
  platform::write_to_stderr(".");
  platform::write_to_stderr(platform::text_line_end);
  platform::write_to_stderr("Abnormal program termination\r\n");
  if (fault_epilogue != nullptr) fault_epilogue();
  platform::end_at_once(3);
}

}  // namespace numeric
