#!/bin/sh
# A short tour of the kinora command. Usage: tour.sh PATH_TO_KINORA [SERVICE_URL]
set -eu
kinora="$1"
service="${2:-}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

run() {
    echo "\$ kinora $*"
    if [ -n "$service" ]; then
        "$kinora" --home "$home" --service "$service" "$@"
    else
        "$kinora" --home "$home" "$@"
    fi
    echo
}

run settings list
run settings set UserDefaultMaxDownload 5
run settings get UserDefaultMaxDownload
run region --list
run region Germany
run region
run --json language --list
run language 1
run link "https://www.youtube.com/watch?v=abcdefghijk&feature=share"
# Short links name the service's short-link host, which --service replaces too.
run link "${service:-https://youtu.be}/abcdefghijk?t=10"
echo "\$ kinora link https://example.com/  (not a video link: exit 1)"
if "$kinora" --home "$home" link https://example.com/; then exit 1; fi
# The service's feeds need the service: the stand-in when the tour is given one.
if [ -n "$service" ]; then
    run feed featured --page-size 5
    run feed category:Music:top_rated --region Germany --time this_week --page-size 3
    run search cat --duration short --page-size 3
    run --json search Kitten --channels --page-size 2
fi

if [ -n "$service" ]; then
    # Downloads: one short video of the stand-in service (its 360p stream made 1 MiB).
    video="$(curl -fsS "$service/_sim/catalogue" | sed -n 's/.*"playable": *"\([^"]*\)".*/\1/p')"
    curl -fsS -d "{\"video\":\"$video\",\"itag\":18,\"bytes\":1048576}" "$service/_sim/stream-size" >/dev/null
    # "--" ends the options: a video ID may begin with "-".
    run resolve -- "$video"
    run download --quality 360p -- "$video"
    run downloads
    run library
    # A video the service does not know: the run ends at once (--retries 0) and says why.
    echo "\$ kinora download --retries 0 -- AAAAAAAAAAA  (unknown to the service: exit 1)"
    if "$kinora" --home "$home" --service "$service" download --retries 0 -- AAAAAAAAAAA; then exit 1; fi
    echo
    run downloads
    run rm AAAAAAAAAAA
fi

if [ -n "$service" ]; then
    # The account. Without a browser the sign-in prints its address; opening it is the
    # user's part, done here with curl (the stand-in's authorization page consents at once
    # and sends the browser back to the command's loopback listener).
    echo "\$ kinora whoami  (nobody signed in: exit 1)"
    if "$kinora" --home "$home" --service "$service" whoami; then exit 1; fi
    echo "\$ kinora signin --no-browser"
    "$kinora" --home "$home" --service "$service" signin --no-browser >"$home/signin.txt" &
    signin=$!
    tries=0
    until address="$(sed -n 's/^  \(http.*\)$/\1/p' "$home/signin.txt")" && [ -n "$address" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$signin" 2>/dev/null; then
            echo "the sign-in printed no address" >&2
            exit 1
        fi
        sleep 0.1
    done
    curl -fsSL "$address" >/dev/null
    wait "$signin"
    cat "$home/signin.txt"
    echo
    run whoami
    run feed watch_later --page-size 3
    run suggest "work"
    subscription="$("$kinora" --home "$home" --service "$service" --json subscriptions | sed -n 's/.*"userID": *"\([^"]*\)".*/\1/p' | head -n 1)"
    run subscriptions rm "$subscription"
    run subscriptions add "$subscription"
    run playlist-new "Tour"
    run add -- "$video" "Tour"
    run rate -- "$video" like
    run comment -- "$video" "Seen on the tour."
    run signout
fi
