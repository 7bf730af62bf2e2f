# Helpers shared by every module's CMakeLists.

# Every library sees the source root, so includes read "platform/foundation/RunLoop.h".
function(kinora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# One test executable per module; gtest_discover_tests registers each case with CTest.
function(kinora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kinora_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  # The tests' own files compile with -Og: less than half the time of -O2 (measured on the
  # largest test files), still debuggable; the libraries under test keep the build type's
  # optimization.
  target_compile_options(${name} PRIVATE -Og)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KINORA_RESOURCES=${PROJECT_SOURCE_DIR}/resources")
endfunction()
