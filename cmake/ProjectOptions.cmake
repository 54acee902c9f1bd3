# Warnings and sanitizers for every target of the project.
set(BUCKETBALL_SANITIZE "" CACHE STRING "Sanitizers to build with: address, thread, fuzzer (clang) or empty")

# No -Woverloaded-virtual: two-phase creation gives every class its own `init(...)` overloads beside
# the base's argument-free `init()`, on purpose.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-unused-parameter $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

set(SANITIZE_FLAGS "")
if(BUCKETBALL_SANITIZE STREQUAL "address")
  # GCC's "undefined" leaves out float-cast-overflow (a double converted to an integer it does not fit).
  set(SANITIZE_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
elseif(BUCKETBALL_SANITIZE STREQUAL "thread")
  set(SANITIZE_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(BUCKETBALL_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (libFuzzer): use the `fuzz` preset")
  endif()
  # Coverage for libFuzzer everywhere; the harnesses add the fuzzer's main when they link. RapidJSON's
  # zero-sized pushes onto a null stack are harmless and not ours (fuzz/ubsan-ignore.txt).
  set(SANITIZE_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/ubsan-ignore.txt -fno-omit-frame-pointer)
endif()
if(SANITIZE_FLAGS)
  add_compile_options(${SANITIZE_FLAGS})
  add_link_options(${SANITIZE_FLAGS})
endif()

# Engine asserts (engine/base/Assert.h) abort on programmer errors in the builds made to find them:
# debug, asan and fuzz. Every target sees the same value, so tests know whether a misuse aborts.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR BUCKETBALL_SANITIZE STREQUAL "address" OR BUCKETBALL_SANITIZE STREQUAL "fuzzer")
  add_compile_definitions(BRISK_ASSERTS=1)
endif()

# Glob the sources of one folder (recursively) into a list variable.
function(project_glob_sources out_var dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per tested layer: tests/<layer>/**.cpp.
function(project_add_test_suite name dir)
  project_glob_sources(test_sources "${dir}")
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name} ${test_sources})
  target_link_libraries(${name} PRIVATE ${ARGN} project_warnings GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Tests of the suites in PROJECT_JVM_TEST_SUITES may start a JVM (or a program that does), which needs
  # SIGSEGV for itself.
  if(name IN_LIST PROJECT_JVM_TEST_SUITES)
    set(environment "${PROJECT_JVM_TEST_ENVIRONMENT}")
  else()
    set(environment "${PROJECT_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# One Google Benchmark executable per file under bench/, all on the shared main of bench/support; the
# `bench` target runs them all.
function(project_add_benchmark name source)
  add_executable(${name} ${source} "${CMAKE_SOURCE_DIR}/bench/support/BenchMain.cpp")
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARGN} project_warnings benchmark::benchmark)
  add_dependencies(bench_build ${name})
  set_property(GLOBAL APPEND PROPERTY PROJECT_BENCHMARKS ${name})
endfunction()
