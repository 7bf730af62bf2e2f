#!/bin/sh
# Installs what is missing, builds, and runs every test: once in a normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers briefly. Exits
# non-zero on any failure and prints the time of each stage.
set -eu
cd "$(dirname "$0")/.."

stage_start=$(date +%s)
run_start=$stage_start
stage() {
    now=$(date +%s)
    echo "== stage: $1 took $((now - stage_start)) s (total $((now - run_start)) s)"
    stage_start=$now
}

./scripts/install-deps.sh
stage "dependencies"

./scripts/check-floors.sh
stage "floors"

./scripts/build.sh build
stage "normal build"
# Three at a time on two cores: the tests spend most of their time waiting on their servers
# and players, not computing.
ctest --test-dir build --output-on-failure -j3 --timeout 300
stage "normal tests"

# The Debian package of the normal tree, unpacked into a throw-away root; the program runs
# from there.
./scripts/check-package.sh build
stage "package"

# The real window under Xvfb, driven by X input; its screenshots stay in build/window-test.
python3 tests/window/window_test.py build build/window-test
stage "window"

# The same window as screen readers see it: a session bus and an accessibility bus of its own,
# read and driven through AT-SPI (python3-pyatspi); its screenshots and trees stay in
# build/accessibility-test.
python3 tests/window/accessibility_test.py build build/accessibility-test
stage "accessibility"

# The sanitizer tree builds what its tests need: no benchmarks.
./scripts/build.sh build-asan -DKINORA_SANITIZE=ON -DKINORA_BUILD_BENCHMARKS=OFF
stage "sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j3 --timeout 600
stage "sanitizer tests"

# The fuzzers, briefly, when clang is there (a tree of its own: everything in it is instrumented).
# tests/fuzz/CMakeLists.txt lists them: its target "fuzzers" builds them and the libraries under
# them, nothing else, and their runs carry the label "fuzz".
if command -v clang++ >/dev/null 2>&1; then
    ./scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKINORA_BUILD_FUZZERS=ON \
        -DKINORA_BUILD_BENCHMARKS=OFF -- fuzzers
    ctest --test-dir build-fuzz -L '^fuzz$' --output-on-failure --timeout 300
    stage "fuzzers"
fi
