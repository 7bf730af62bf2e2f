#!/bin/sh
# Installs what is missing, builds, and runs the main job: a short tour of the kinora
# command in a throw-away home directory.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
exec ./scripts/tour.sh build/app/kinora
