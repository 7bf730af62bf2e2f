#!/bin/sh
# Installs the Debian 12 packages the build, the tests and the tools need. Quick when
# everything is already there: apt runs only for packages that are missing.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config git
libxml2-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
libcpp-httplib-dev nlohmann-json3-dev libcli11-dev libicu-dev
libgtest-dev libgmock-dev libbenchmark-dev
libx11-dev libcairo2-dev libpango1.0-dev liblitehtml-dev libgumbo-dev fonts-liberation fonts-wqy-microhei libjpeg-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev librsvg2-dev libsdl2-dev
clang gettext curl ccache mold
libjpeg-dev
libsecret-1-dev
desktop-file-utils appstream librsvg2-bin
xvfb xdotool x11-apps python3
libsystemd-dev dbus-daemon libmpv-dev libasound2-dev ffmpeg
libatk1.0-dev libatk-bridge2.0-dev at-spi2-core python3-pyatspi
"

missing=""
for package in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Installing:$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
