# Fails when a file of a core folder includes a Qt header.
# src/common, src/model and src/sim are core throughout; src/run, src/reports, src/extract,
# src/multiimage and src/build keep their Qt side in a ui/ subfolder.
file(GLOB_RECURSE core_files
  ${ROOT}/src/common/*.h ${ROOT}/src/common/*.cpp
  ${ROOT}/src/model/*.h ${ROOT}/src/model/*.cpp
  ${ROOT}/src/sim/*.h ${ROOT}/src/sim/*.cpp)
file(GLOB mixed_core_files
  ${ROOT}/src/run/*.h ${ROOT}/src/run/*.cpp
  ${ROOT}/src/reports/*.h ${ROOT}/src/reports/*.cpp
  ${ROOT}/src/extract/*.h ${ROOT}/src/extract/*.cpp
  ${ROOT}/src/multiimage/*.h ${ROOT}/src/multiimage/*.cpp
  ${ROOT}/src/build/*.h ${ROOT}/src/build/*.cpp)
list(APPEND core_files ${mixed_core_files})
set(bad "")
foreach(f ${core_files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q|qt)")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "Qt header in the core:\n${bad}")
endif()
message(STATUS "core is free of Qt headers")
