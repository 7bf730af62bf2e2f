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

# One test executable per module. CTest runs it whole, or split into SHARDS parts (GoogleTest's
# sharding) when it is long, so that parts of the long ones run side by side. A process per
# case would spend most of the test time starting processes: each loads the media and
# graphics libraries, 0.2 s before the first case, several times that under the sanitizers.
function(kinora_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kinora_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  # The tests' own files compile with -Og: less than half the time of -O2 (measured on the
  # largest test files), still debuggable; the libraries under test keep the build type's
  # optimization.
  target_compile_options(${name} PRIVATE -Og)
  if(KINORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM kinora_test_pch)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    if(ARG_SHARDS EQUAL 1)
      set(test_name ${name})
    else()
      math(EXPR number "${index} + 1")
      set(test_name "${name}-${number}of${ARG_SHARDS}")
    endif()
    # Brief output: only the failures and the summary, which --output-on-failure shows.
    add_test(NAME ${test_name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT
      "KINORA_RESOURCES=${PROJECT_SOURCE_DIR}/resources;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
