#!/bin/sh
# Builds the Debian package from a build tree (default: build), unpacks it into a throw-away
# root with dpkg -x and runs the unpacked program from there: its version, and one snapshot
# drawn with the resources it installed (KINORA_RESOURCES unset, the source tree unused).
# Usage: check-package.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
. ./scripts/wait-for-output.sh
build="${1:-build}"

# What the package holds (the program, the icons drawn from the SVG when rsvg-convert is
# there) and the stand-in for the snapshot; nothing else of the tree is needed.
targets="kinora kinora-sim"
if grep -q '^build kinora_desktop_icons:' "$build/build.ninja" 2>/dev/null; then targets="$targets kinora_desktop_icons"; fi
# shellcheck disable=SC2086 # one target per word
cmake --build "$build" --target $targets
(cd "$build" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/kinora_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no package $deb" >&2; exit 1; }

root="$(mktemp -d)"
home="$(mktemp -d)"
log="$(mktemp)"
sim=""
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; rm -rf "$root" "$home" "$log"' EXIT INT TERM
dpkg -x "$deb" "$root"

echo "Package $deb: $(du -k "$deb" | cut -f1) KiB"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
for file in usr/bin/kinora usr/share/kinora/region.plist usr/share/kinora/en.lproj/Localizable.po \
    usr/share/applications/org.kinora.Kinora.desktop usr/share/metainfo/org.kinora.Kinora.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.kinora.Kinora.svg; do
    [ -e "$root/$file" ] || { echo "the package lacks $file" >&2; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || { echo "the package declares no library dependencies" >&2; exit 1; }

unset KINORA_RESOURCES
kinora="$root/usr/bin/kinora"
"$kinora" --version | grep -qx "kinora $version\.[0-9]*" || { echo "unexpected version: $("$kinora" --version)" >&2; exit 1; }
"$kinora" --version

"$build/tools/kinora-sim/kinora-sim" --port 0 >"$log" 2>&1 &
sim=$!
service="$(wait_for_output "$sim" "$log" 'http://127\.0\.0\.1:[0-9]*' "kinora-sim did not start")"
"$kinora" --home "$home" --service "$service" snapshot --device phone featured --out "$home/featured.png" >/dev/null
[ -s "$home/featured.png" ] || { echo "the installed program drew no snapshot" >&2; exit 1; }
echo "The installed program ran and drew $(wc -c <"$home/featured.png") bytes of snapshot"
