#!/bin/sh
# Installs what is missing, builds, and runs every test: once in a normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

./scripts/build.sh build
ctest --test-dir build --output-on-failure -j2 --timeout 300

./scripts/build.sh build-asan -DKINORA_SANITIZE=ON -DKINORA_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2 --timeout 600

# The fuzzers (Atom parser, stream map), briefly, when clang is there (a tree of its own: everything in it
# is instrumented). Only the fuzzer and the libraries under it are built.
if command -v clang++ >/dev/null 2>&1; then
    if [ ! -f build-fuzz/build.ninja ]; then
        cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
            -DCMAKE_CXX_COMPILER=clang++ -DKINORA_BUILD_FUZZERS=ON -DKINORA_BUILD_BENCHMARKS=OFF
    fi
    cmake --build build-fuzz --target atom_parser_fuzzer stream_map_fuzzer
    ctest --test-dir build-fuzz -R '^(atom_parser|stream_map)_fuzz$' --output-on-failure --timeout 300
fi
