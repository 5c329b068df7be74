# drello_test(NAME [PREFIX p] [TIMEOUT s] SOURCES... LIBS libs... [DEPENDS targets...]):
# one GoogleTest binary registered with CTest. With PREFIX its tests are
# named p.Suite.Test, so that `ctest -R p` picks them all (a program's name
# for its tests). TIMEOUT gives each test longer than CTest's default;
# DEPENDS names the programs and drivers the tests run.
function(drello_test name)
  if(NOT DRELLO_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "PREFIX;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} testmain platformfakes GTest::gtest)
  set(options "")
  if(T_PREFIX)
    list(APPEND options TEST_PREFIX "${T_PREFIX}.")
  endif()
  set(properties ENVIRONMENT "DRELLO_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_TIMEOUT)
    list(APPEND properties TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${name} ${options} DISCOVERY_TIMEOUT 30 PROPERTIES ${properties})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
endfunction()

# The programs share the system's C library, so that a security update of it
# reaches every program, and carry the C++ runtime inside them: a site's
# programs then keep working across upgrades of the compiler's runtime, and
# the dynamic loader has one library fewer to find and relocate at start-up.
# Sanitizer builds stay as they are: the sanitizers need the shared runtime.
function(drello_link_runtime name)
  if(DRELLO_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
endfunction()

# drello_program(NAME [NOT_ON_PATH] SOURCES... LIBS libs...): one program, built
# into bin/ and installed there. NOT_ON_PATH: built the same way, but the
# caller installs it where another program runs it (not in bin/).
function(drello_program name)
  cmake_parse_arguments(P "NOT_ON_PATH" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} platform_host)
  drello_link_runtime(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(P_NOT_ON_PATH)
    return()
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  set_property(GLOBAL APPEND PROPERTY DRELLO_PROGRAMS ${name})
endfunction()
