#!/bin/sh
# Validates the launcher entry and the AppStream description, then installs a build tree
# into a scratch prefix and checks that the desktop finds everything it needs there.
# Usage: check-desktop-files.sh BUILD_DIR
set -eu
cd "$(dirname "$0")/.."
build="$1"
id=org.kinora.Kinora

desktop-file-validate "resources/desktop/$id.desktop"
appstreamcli validate --no-net "resources/desktop/$id.metainfo.xml"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT INT TERM
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/kinora "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png" \
    "share/icons/hicolor/256x256/apps/$id.png"; do
    if [ ! -s "$prefix/$file" ]; then
        echo "not installed: $file" >&2
        exit 1
    fi
done
# The launcher runs the installed program by name, with the link it is given.
grep -q '^Exec=kinora %u$' "$prefix/share/applications/$id.desktop"
echo "desktop files valid and installed"
