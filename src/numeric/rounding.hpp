// The rounding mode the run's arithmetic needs: to nearest, ties to even.
// The x87 and soft_ext round the extended operations by the run's rule
// whatever the mode says (soft_ext in integers, the x87 by its control word,
// which arm_fault_traps sets), but the estimates in double (the SSE
// shortcuts, the searches' distances) take the hardware's mode: under a
// directed mode they give other bits. A caller of the stepper other than the
// programs (a library user that changed the mode, a thread started without
// the programs' set-up) asks here first.
#pragma once

namespace numeric {

// True when every unit the run's arithmetic uses rounds to nearest: the C
// library's mode (fegetround) and, on x86, both the x87's and the SSE unit's
// rounding control (glibc's fegetround reads only the x87's).
bool rounds_to_nearest();

}  // namespace numeric
