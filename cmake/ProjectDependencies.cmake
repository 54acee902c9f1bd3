# Every dependency comes from Debian's packages (tools/install-deps installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(box2d REQUIRED)
find_package(CURL REQUIRED)
find_package(SDL2 REQUIRED)
find_package(pugixml REQUIRED)
find_package(RapidJSON QUIET)
include(GoogleTest)

pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)

find_path(RAPIDJSON_HEADER_DIR rapidjson/document.h REQUIRED)
find_path(HTTPLIB_HEADER_DIR httplib.h REQUIRED)

# FindJNI only finds Debian's JDK when JAVA_HOME points at it.
if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(ENV{JAVA_HOME} /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java 17 REQUIRED COMPONENTS Development)

# Sanitizer options for the test runs. A JVM uses SIGSEGV on purpose, so the suites whose tests may
# start one leave that signal to it. Leak checking is on in every suite: a process that made a JVM turns
# its own check off at the end (engine/host/JavaVm.cpp), so each test that never starts Java is checked.
set(PROJECT_TEST_ENVIRONMENT "")
set(PROJECT_JVM_TEST_ENVIRONMENT "")
#
# Each suite's tests take one variable here: the properties of discovered tests are written out as one flat
# list, where a second ENVIRONMENT entry would become a property name of its own. What every sanitizer run
# shares is set by the asan test preset (CMakePresets.json): UBSan halting on its first error, and Mesa's
# shader disk cache turned off. That cache runs a thread which Mesa's exit handler ends just as the leak
# check stops every thread at the process end; a thread caught half way through its exit can crash
# LeakSanitizer's tracer ("Tracer caught signal 11") and fail a test that passed.
if(BUCKETBALL_SANITIZE STREQUAL "address")
  set(PROJECT_TEST_ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1")
  set(PROJECT_JVM_TEST_ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=1:halt_on_error=1")
elseif(BUCKETBALL_SANITIZE STREQUAL "thread")
  set(tsan_suppressions "suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/tsan.supp")
  set(PROJECT_TEST_ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:${tsan_suppressions}")
  set(PROJECT_JVM_TEST_ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:ignore_noninstrumented_modules=1:${tsan_suppressions}")
endif()
