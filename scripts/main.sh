#!/bin/sh
# Installs what is missing, builds, starts the stand-in video service on loopback and
# runs the main job against it: a tour of the kinora command in a throw-away home.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build

log="$(mktemp)"
build/tools/kinora-sim/kinora-sim --port 0 >"$log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$log"' EXIT INT TERM

# The first line the stand-in prints is its base URL.
tries=0
until service="$(head -n 1 "$log" | grep -o 'http://127\.0\.0\.1:[0-9]*')"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$sim" 2>/dev/null; then
        echo "kinora-sim did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done
echo "Stand-in service at $service"
echo

./scripts/tour.sh build/app/kinora "$service"
