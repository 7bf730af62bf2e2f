#!/bin/sh
# Installs what is missing, builds, and starts the stand-in video service on loopback. With a
# display, opens the application's window on it with a demo home (a folder, a playlist and a
# few downloaded videos); closing the window ends the job. Without a display, runs a tour of
# the kinora command against it and draws the main screens to PNG files in build/snapshots.
set -eu
cd "$(dirname "$0")/.."
. ./scripts/wait-for-output.sh
./scripts/install-deps.sh
./scripts/build.sh build
kinora=build/app/kinora

log="$(mktemp)"
home="$(mktemp -d)"
build/tools/kinora-sim/kinora-sim --port 0 >"$log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -rf "$log" "$home"' EXIT INT TERM

# The first line the stand-in prints is its base URL.
service="$(wait_for_output "$sim" "$log" 'http://127\.0\.0\.1:[0-9]*' "kinora-sim did not start")"
echo "Stand-in service at $service"
echo

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    demo() { "$kinora" --home "$home" --service "$service" "$@" >/dev/null; }
    echo "Preparing a demo home in $home"
    demo settings set UserDefaultMise2700 YES
    demo folders create Travel
    demo playlists create Favourites
    # A few videos of the stand-in's featured feed, downloaded for offline use.
    ids="$("$kinora" --home "$home" --service "$service" --json feed featured --page-size 3 |
        grep -o '"videoID": *"[^"]*"' | sed 's/.*"\([^"]*\)"$/\1/' | tr '\n' ' ')"
    # shellcheck disable=SC2086 # one argument per ID
    [ -n "$ids" ] && demo download --folder Travel -- $ids || true
    echo "Opening the window (close it to end)"
    "$kinora" --home "$home" --service "$service"
    exit 0
fi

./scripts/tour.sh "$kinora" "$service"

out=build/snapshots
mkdir -p "$out"
# With the offline features, so the library's tabs are there to draw.
"$kinora" --home "$home" settings set UserDefaultMise2700 YES >/dev/null
for device in phone tablet; do
    for route in main featured categories movies search downloads playlists history settings settings/general settings/cache faq more player; do
        "$kinora" --home "$home" --service "$service" snapshot --device "$device" "$route" --out "$out/$(echo "$route" | tr / -)-$device.png" >/dev/null
    done
done

# Signed in, as a person would: `kinora signin --no-browser` prints the address of the
# service's sign-in page, and a browser (here curl) follows it back to the command.
signin_log="$(mktemp)"
"$kinora" --home "$home" --service "$service" signin --no-browser >"$signin_log" 2>&1 &
signin=$!
address="$(wait_for_output "$signin" "$signin_log" 'http://127\.0\.0\.1:[0-9]*/o/oauth2/auth[^ ]*' "kinora signin printed no address")"
curl -fsS -L -o /dev/null --max-time 30 "$address"
wait "$signin"
rm -f "$signin_log"
channel="$("$kinora" --home "$home" --service "$service" --json feed featured --page-size 1 |
    grep -o '"userID": *"[^"]*"' | head -n 1 | sed 's/.*"\([^"]*\)"$/\1/')"
for device in phone tablet; do
    for route in account subscriptions "search:how to build" "channel:$channel"; do
        name="$(printf '%s' "$route" | tr ': ' '--')"
        "$kinora" --home "$home" --service "$service" snapshot --device "$device" "$route" --out "$out/$name-$device.png" >/dev/null
    done
done
echo "Snapshots of the main screens in $out"
