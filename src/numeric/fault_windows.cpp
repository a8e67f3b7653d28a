// The fault path on Windows: the control words through the C runtime and
// the x87's own, a vectored exception handler, WriteFile and
// TerminateProcess.
#include <float.h>
#include <windows.h>

#include <cstring>

#include "numeric/fault.hpp"
#include "numeric/fault_platform.hpp"

namespace numeric {

namespace platform {

void write_to_stderr(const char* text) {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  std::size_t left = std::strlen(text);
  while (left > 0) {
    DWORD done = 0;
    if (!::WriteFile(handle, text, static_cast<DWORD>(left), &done, nullptr) || done == 0) return;
    text += done;
    left -= done;
  }
}

void end_at_once(int status) {
  // Unlike ExitProcess, runs no DLL's detach code, which may write out the
  // C runtime's buffers.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  ::ExitProcess(static_cast<UINT>(status));  // only if the first failed
}

}  // namespace platform

namespace {

// Several SSE exceptions at once: the first of ours among the flags raised
// and unmasked in the saved MXCSR, in the order the hardware checks them.
Fault fault_of_flags(const CONTEXT* context) {
#if defined(__x86_64__)
  const DWORD mxcsr = context->MxCsr;
  const DWORD raised = mxcsr & ~(mxcsr >> 7) & 0x3F;  // flags in bits 0-5, their masks in 7-12
  if ((raised & 0x01) != 0) return Fault::invalid;
  if ((raised & 0x04) != 0) return Fault::divide_by_zero;
  if ((raised & 0x08) != 0) return Fault::overflow;
#else
  (void)context;
#endif
  return Fault::invalid;
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* pointers) {
  switch (pointers->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
      die_of_fault(Fault::invalid);
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      die_of_fault(Fault::divide_by_zero);
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_INT_OVERFLOW:
      die_of_fault(Fault::overflow);
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS:
      die_of_fault(fault_of_flags(pointers->ContextRecord));
    default:
      return EXCEPTION_CONTINUE_SEARCH;  // not ours
  }
}

}  // namespace

void arm_fault_traps() {
  ::AddVectoredExceptionHandler(1, on_exception);
  // The SSE unit (and on 32-bit Windows the x87 as well): rounding to
  // nearest, invalid operation, division by zero and overflow unmasked.
  unsigned int word = 0;
  ::_clearfp();
  ::_controlfp_s(&word, _RC_NEAR, _MCW_RC);
  ::_controlfp_s(&word, _EM_DENORMAL | _EM_UNDERFLOW | _EM_INEXACT, _MCW_EM);
  // The x87's precision cannot be set through the runtime on x86-64: its
  // whole control word directly.
  platform::set_x87_control_word();
}

}  // namespace numeric
