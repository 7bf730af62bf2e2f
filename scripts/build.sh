#!/bin/sh
# Configures (once) and builds one tree. Usage: build.sh DIR [extra cmake options] [-- targets...]
# Compiles go through ccache when it is there, with the repository as its base directory, so
# a clone elsewhere on the same machine (CI's) reuses what an earlier build compiled.
set -eu
cd "$(dirname "$0")/.."
dir="$1"; shift
options=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do options="$options $1"; shift; done
[ $# -gt 0 ] && shift # the "--"

if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
    export CCACHE_NOHASHDIR=true
    # Precompiled headers are included with -include, which ccache handles with these.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
    options="$options -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
if [ ! -f "$dir/build.ninja" ]; then
    # shellcheck disable=SC2086 # options are words
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $options
fi
if [ $# -gt 0 ]; then
    cmake --build "$dir" --target "$@"
else
    cmake --build "$dir"
fi
