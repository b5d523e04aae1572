# Runs PROGRAM with no display variables set and checks that it refuses with one line on stderr
# and a non-zero exit code, within a few seconds.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ${PROGRAM}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 20)
if(code EQUAL 0 OR NOT code MATCHES "^[0-9]+$")
  message(FATAL_ERROR "expected a non-zero exit code, got '${code}'\nstderr: ${err}")
endif()
string(STRIP "${err}" line)
if(line MATCHES "\n")
  message(FATAL_ERROR "expected one line on stderr, got:\n${err}")
endif()
if(NOT line MATCHES "graphical session" OR NOT line MATCHES "QT_QPA_PLATFORM")
  message(FATAL_ERROR "the message does not say what is missing:\n${err}")
endif()
message(STATUS "exit code ${code}: ${line}")
