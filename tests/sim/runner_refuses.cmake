# Runs the model runner on a model it must refuse before its first step and fails unless it ends
# at once with the run start's refusal: exit code 1 and the message on the error output.
execute_process(COMMAND ${RUNNER} ${MODEL} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                TIMEOUT 10)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "runner gave '${rc}' on ${MODEL}, not the refusal's 1:\n${out}${err}")
endif()
string(FIND "${err}" "${EXPECTED}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "no '${EXPECTED}' in the runner's error output:\n${err}")
endif()
