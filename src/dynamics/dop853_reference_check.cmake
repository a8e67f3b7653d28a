# Makes the DOP853 reference afresh and compares it with the frozen one.
execute_process(COMMAND ${PYTHON} ${SOURCE}/tools/reference/dop853_reference.py ${OUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dop853_reference.py failed: ${status}")
endif()
file(READ ${OUT} made)
file(READ ${SOURCE}/testdata/dop853/reference.txt frozen)
if(NOT made STREQUAL frozen)
  message(FATAL_ERROR "testdata/dop853/reference.txt is not what tools/reference/dop853_reference.py makes now")
endif()
