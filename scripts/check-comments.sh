#!/bin/sh
# Fails when a comment speaks of a design document instead of the code: "the spec",
# "the specification", "the document" or a numbered "Part N.N". Comments say why the code
# is as it is; they do not point elsewhere. Lines holding an address ("scheme://") are
# left alone: a namespace URI may well contain "spec".
set -eu
cd "$(dirname "$0")/.."

found=$(find platform core service cache playback ui app tools tests bench -name '*.h' -o -name '*.cpp' -o -name 'CMakeLists.txt' 2>/dev/null \
    | sort | xargs grep -HniE "(//|#|/\*|^ *\* ).*(\bthe spec\b|\bthe specification\b|\bthe document\b|\bPart [0-9]+\.[0-9]+\b)" 2>/dev/null \
    | grep -vE '[A-Za-z]+://' || true)
if [ -n "$found" ]; then
    printf '%s\n' "$found"
    exit 1
fi
