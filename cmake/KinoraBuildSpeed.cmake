# What the compiler and the linker are asked to do, chosen for build time. Measured on the
# project's own translation units (user CPU seconds of one large platform/ui file):
#   -O2 -g 5.0, -O2 -g1 4.1, -O2 -g1 with the precompiled standard headers 3.3;
#   ASan+UBSan at -O2 -g 21.5, at -O1 -g1 8.9, at -Og -g1 5.5.

# Debug information. Line tables are what stack traces need (sanitizer reports, crashes,
# profilers); full information (locals, types) serves a debugging session and costs a fifth
# of the compile time and most of the link time: -DKINORA_DEBUG_INFO=full.
set(KINORA_DEBUG_INFO "lines" CACHE STRING "Debug information: lines (line tables only) or full")
set_property(CACHE KINORA_DEBUG_INFO PROPERTY STRINGS lines full)
if(KINORA_DEBUG_INFO STREQUAL "lines")
  foreach(lang C CXX)
    foreach(config RELWITHDEBINFO DEBUG)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()

# The sanitizer tree exists to run the tests under ASan and UBSan; -O2 with both sanitizers
# makes GCC four times slower than -Og, while the checks find the same faults.
if(KINORA_SANITIZE)
  foreach(lang C CXX)
    string(REGEX REPLACE "-O[0-9s]" "-Og" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    # Assertions stay on here: the libraries' own checks (the standard containers' bounds,
    # the JSON library's lookups) turn misuse that a release build leaves as silent
    # undefined behaviour into a failure with a message.
    string(REGEX REPLACE "-DNDEBUG" "" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# A fast linker: mold where it is installed, else lld; the system's ld otherwise.
find_program(KINORA_MOLD mold)
find_program(KINORA_LLD ld.lld)
if(KINORA_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(KINORA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers: the standard headers nearly every file includes, compiled once for
# the libraries and once (with the test framework) for the tests. Each target reuses one of
# the two, which works because every library shares the same flags, as does every test.
option(KINORA_PRECOMPILED_HEADERS "Precompile the standard and test framework headers" ON)
set(KINORA_STANDARD_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
  <optional> <string> <string_view> <vector>)

# The graphics libraries' pkg-config flags define _REENTRANT, and a precompiled header is used
# only where such macros are the same as when it was made: define it everywhere (glibc no
# longer reads it, so it changes nothing else).
add_compile_definitions(_REENTRANT)
# Those flags also carry -pthread, which clang (unlike GCC) records in a precompiled header
# and refuses to mix: give it to every file.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-pthread)
endif()

# GCC 12 does not treat the headers it reads back from a precompiled header as system
# headers, so its known false reports inside them (-Warray-bounds in std::string's operator+
# inlined at -O2, -Wmaybe-uninitialized in std::stop_source) land on our files.
if(KINORA_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-array-bounds -Wno-maybe-uninitialized)
endif()

# Unity builds: each target compiles its sources a dozen at a time in one translation unit,
# so the headers they share are parsed and their templates instantiated once per batch
# instead of once per file. File-local names must therefore differ between the files of one
# target. -DKINORA_UNITY_BUILD=OFF compiles file by file (quicker for a single edit).
option(KINORA_UNITY_BUILD "Compile each target's sources in batches" ON)
if(KINORA_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)
endif()
# GCC takes the sources a batch includes for headers, and warns that a class in a header
# uses a type of an anonymous namespace; within one translation unit that is sound.
if(KINORA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
