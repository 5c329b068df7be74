# drello_test(NAME SOURCES... LIBS libs...): one GoogleTest binary registered with CTest.
function(drello_test name)
  if(NOT DRELLO_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "DRELLO_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# drello_static_runtime(TARGET): links the C++ runtime (libstdc++, libgcc)
# into the executable. A program then starts without the dynamic loader
# finding and relocating libstdc++, about a third of a small program's own
# start-up; only the C library stays shared (a fully static glibc cannot
# use the system's name services for user and host look-ups).
function(drello_static_runtime name)
  # Sanitizer builds keep the shared runtime, whose operator new the
  # sanitizer replaces.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT DRELLO_SANITIZE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# drello_program(NAME SOURCES... LIBS libs...): one installed program, built into bin/.
function(drello_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  drello_static_runtime(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()
