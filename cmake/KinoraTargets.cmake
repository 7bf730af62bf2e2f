# Helpers shared by every module's CMakeLists.

# The hosts of the two precompiled headers (cmake/KinoraBuildSpeed.cmake): empty libraries
# whose only product is the header, compiled with the flags of the targets that reuse it.
function(kinora_precompiled_header_hosts)
  if(NOT KINORA_PRECOMPILED_HEADERS)
    return()
  endif()
  set(source ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaderHost.cpp)
  add_library(kinora_library_pch STATIC ${source})
  target_link_libraries(kinora_library_pch PRIVATE Threads::Threads)
  target_precompile_headers(kinora_library_pch PRIVATE ${KINORA_STANDARD_HEADERS})
  if(KINORA_BUILD_TESTS)
    add_library(kinora_test_pch STATIC ${source})
    target_link_libraries(kinora_test_pch PRIVATE Threads::Threads GTest::gtest GTest::gmock)
    target_compile_options(kinora_test_pch PRIVATE -Og)
    target_precompile_headers(kinora_test_pch PRIVATE ${KINORA_STANDARD_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endfunction()

# Every library sees the source root, so includes read "platform/foundation/RunLoop.h".
function(kinora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(KINORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM kinora_library_pch)
  endif()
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
  if(KINORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM kinora_test_pch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KINORA_RESOURCES=${PROJECT_SOURCE_DIR}/resources")
endfunction()
