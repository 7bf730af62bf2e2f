#!/bin/sh
# Fails when a source file includes a header of a floor above its own. The floors, lowest
# first (folders on one floor do not include each other, except on the top floor):
#   0 platform/            our framework layer
#   1 core/                the small application core
#   2 service/  cache/     the subsystems
#   3 playback/
#   4 ui/chrome/           the screens' common chrome
#   5 ui/settings/ ui/signin/ ui/browse/
#   5.5 playback/screens/  (its detail screen shows lists of ui/browse as pages)
#   5.7 ui/library/        (its lists are those of ui/browse; it opens the player and the detail screen)
#   6 app/  and every commands/ folder: the application delegate and the command line
# tests/, tools/ and bench/ may use any floor.
set -eu
cd "$(dirname "$0")/.."

find platform core service cache playback ui app -name '*.h' -o -name '*.cpp' 2>/dev/null | sort | xargs grep -Hn '^#include "' | awk '
function folder(path) {
    if (path ~ /^platform\//) return "platform"
    if (path ~ /\/commands\//) return substr(path, 1, index(path, "/commands/") + 8)
    if (path ~ /^app\//) return "app"
    if (path ~ /^playback\/screens\//) return "playback/screens"
    if (path ~ /^ui\//) { split(path, parts, "/"); return "ui/" parts[2] }
    split(path, parts, "/"); return parts[1]
}
function floor(f) {
    if (f == "platform") return 0
    if (f == "core") return 1
    if (f == "service" || f == "cache") return 2
    if (f == "playback") return 3
    if (f == "app" || f ~ /\/commands$/) return 6
    if (f == "ui/chrome") return 4
    if (f == "playback/screens") return 5.5
    if (f == "ui/library") return 5.7
    if (f ~ /^ui\//) return 5
    return -1
}
{
    file = $0; sub(/:.*/, "", file)
    header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
    if (header !~ /\//) next # a header beside the file
    from = folder(file); to = folder(header)
    if (floor(to) < 0) next # system or third-party header
    if (floor(from) < 0) { printf "%s: not on any floor\n", file; bad = 1; next }
    if (from == to || floor(to) < floor(from) || floor(from) == 6) next
    printf "%s includes %s: floor %s (%s) may not use floor %s (%s)\n", file, header, floor(from), from, floor(to), to
    bad = 1
}
END { exit bad }
'
