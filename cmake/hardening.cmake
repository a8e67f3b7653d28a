# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): fortified libc functions, a stack protector, position-
# independent programs, and a read-only relocation table bound at start
# (full RELRO and bind-now). None of it touches the arithmetic.
option(SELVORIN_HARDENING "Build with the distribution's hardening (the Debian package does)" OFF)
if(NOT SELVORIN_HARDENING)
  return()
endif()
# _FORTIFY_SOURCE only works with optimisation, and the compiler may
# define it already.
add_compile_options(
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  -fstack-protector-strong -Wformat -Werror=format-security)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(LINKER:-z,relro LINKER:-z,now)
