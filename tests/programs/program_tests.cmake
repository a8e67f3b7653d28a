# The tests of the built programs are registered once, where each program
# is built, with the platforms each holds on. A cross-built program runs
# under its emulator (CMAKE_CROSSCOMPILING_EMULATOR: qemu-user, Wine,
# Node.js), so that the same registration runs on every target.
set(SELVORIN_PROGRAM_TESTS ${PROJECT_SOURCE_DIR}/tests/programs)

# Whether the tests meet the programs on POSIX files and streams (/dev/full,
# folders without write permission, pipes and their signals): not on Windows.
if(WIN32)
  set(SELVORIN_POSIX_STREAMS OFF)
else()
  set(SELVORIN_POSIX_STREAMS ON)
endif()

# Whether the programs meet the system's own devices, named pipes and
# descriptors (/dev/stdout, /proc/self/fd) and the owners of files: not
# under Node.js either, whose files are an emulation of POSIX ones.
if(SELVORIN_POSIX_STREAMS AND NOT EMSCRIPTEN)
  set(SELVORIN_POSIX_DEVICES ON)
else()
  set(SELVORIN_POSIX_DEVICES OFF)
endif()

# Whether GoogleTest has death tests here (a test program that can fork):
# where it has none (WebAssembly) the faults those tests check are run as
# programs of their own (selvorin_fault_cases).
set(CMAKE_REQUIRED_LIBRARIES GTest::gtest)
check_cxx_source_compiles(
  "#include <gtest/gtest.h>\n#if !GTEST_HAS_DEATH_TEST\n#error none\n#endif\nint main() {}"
  SELVORIN_DEATH_TESTS)
unset(CMAKE_REQUIRED_LIBRARIES)

# Where the hardware cannot be made to fault (the x87 under qemu-user raises
# no exception), the tests of the fault path are told so and not run.
option(SELVORIN_FAULT_TESTS "Test the fault path (OFF where the arithmetic cannot trap)" ON)
if(NOT SELVORIN_FAULT_TESTS)
  add_compile_definitions(SELVORIN_NO_FAULT_TESTS=1)
endif()

# selvorin_program(VAR TARGET): in VAR, how a test starts the program
# TARGET: its file, or under an emulator a launcher that hands it over.
function(selvorin_program var target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  set(launcher ${PROJECT_BINARY_DIR}/launchers/${target})
  get_property(made GLOBAL PROPERTY selvorin_launcher_${target})
  if(NOT made)
    set(emulator "")
    foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
      string(APPEND emulator "'${word}' ")
    endforeach()
    file(GENERATE OUTPUT ${launcher}
         CONTENT "#!/bin/sh\nexec ${emulator}'$<TARGET_FILE:${target}>' \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY selvorin_launcher_${target} TRUE)
  endif()
  set(${var} ${launcher} PARENT_SCOPE)
endfunction()

# selvorin_program_test(NAME SCRIPT ARG...): the shell test SCRIPT of
# tests/programs, with its arguments.
function(selvorin_program_test name script)
  add_test(NAME ${name} COMMAND bash ${SELVORIN_PROGRAM_TESTS}/${script} ${ARGN})
endfunction()

# selvorin_fault_cases(TARGET): where there are no death tests, each fault
# that the death tests of the test program TARGET expect, run as a program
# of its own (testing/expect_fault.hpp).
function(selvorin_fault_cases target)
  if(NOT SELVORIN_DEATH_TESTS AND SELVORIN_FAULT_TESTS)
    selvorin_program(program ${target})
    selvorin_program_test(${target}_faults fault_cases_test.sh ${program})
  endif()
endfunction()
