# Helpers that keep each folder's CMakeLists.txt to a few lines.

# The leak suppressions for system libraries, compiled into every test program.
set(QUORAL_SANITIZER_DEFAULTS ${PROJECT_SOURCE_DIR}/tests/sanitizer_defaults.cpp)

# quoral_library(NAME DIRS dir... [EXCLUDE file...] DEPS target...): a static library of every
# .cpp in the dirs except the files excluded.
function(quoral_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    get_filename_component(excluded ${file} ABSOLUTE)
    list(REMOVE_ITEM sources ${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quoral_test_suite(NAME DIR dir DEPS target... [THREADED]): one GoogleTest program per folder
# of tests. Every suite runs in the sanitizer build; THREADED suites also in the ThreadSanitizer
# build; the plain build runs only the smoke tests.
function(quoral_test_suite name)
  cmake_parse_arguments(ARG "THREADED" "DIR" "DEPS" ${ARGN})
  if(QUORAL_FLAVOR STREQUAL "plain" OR (QUORAL_FLAVOR STREQUAL "tsan" AND NOT ARG_THREADED))
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources} ${QUORAL_SANITIZER_DEFAULTS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QUORAL_BACKEND=headless")
endfunction()
