# The program's own floors, for a small tree that breaks them on purpose.
include(${CMAKE_CURRENT_LIST_DIR}/../../../../src/floors.cmake)
