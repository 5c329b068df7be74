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
  target_link_libraries(${name} PRIVATE ${T_LIBS} testmain GTest::gtest)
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

# The programs are linked statically where the C library allows it: a
# program then starts without the dynamic loader finding and relocating
# libraries, which is most of a small program's own start-up. glibc marks
# what a static program cannot do alone (user, group and host look-ups
# through the system's name services, loading modules) with link-time
# warnings; a program link turns warnings into errors, so such a call can
# never slip into a static program unnoticed. Where no static C library is
# installed, only the C++ runtime is linked in. Sanitizer builds stay
# dynamic: the sanitizers need the shared runtime.
if(NOT DRELLO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("#include <string>\nint main() { return std::string(\"x\").size() == 1 ? 0 : 1; }"
                            DRELLO_STATIC_LINK)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

# drello_link_static(TARGET): links the program as said above.
function(drello_link_static name)
  if(DRELLO_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(DRELLO_STATIC_LINK)
    target_link_options(${name} PRIVATE -static -Wl,--fatal-warnings)
  else()
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# drello_program(NAME SOURCES... LIBS libs...): one installed program, built into bin/.
function(drello_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  drello_link_static(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  set_property(GLOBAL APPEND PROPERTY DRELLO_PROGRAMS ${name})
endfunction()
