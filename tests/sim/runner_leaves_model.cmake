# Runs the model runner on a copy of a model file it would have to complete to write (an older
# layout, or one without a part the current layout has), in a folder of its own, and fails unless
# the run leaves the copy byte for byte as it was and makes nothing beside it: the runner only
# reads the model it runs.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${MODEL}" NAME)
set(copy "${WORK}/${name}")
file(COPY_FILE "${MODEL}" "${copy}")
execute_process(COMMAND ${RUNNER} ${copy} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                TIMEOUT 20)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "runner failed (${rc}) on ${copy}:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${MODEL}" "${copy}" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  file(READ "${copy}" now)
  message(FATAL_ERROR "the runner changed the model file it ran:\n${now}")
endif()
# A glob's * matches names beginning with a dot too: the lock file and any temporary file.
file(GLOB left RELATIVE "${WORK}" LIST_DIRECTORIES true "${WORK}/*")
if(NOT left STREQUAL name)
  message(FATAL_ERROR "the runner left in the model's folder: ${left}")
endif()
