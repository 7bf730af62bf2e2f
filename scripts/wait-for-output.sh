# Sourced by the scripts that start a process and read what it prints (an address).
#
# wait_for_output PID FILE PATTERN WHAT prints the first text matching PATTERN (grep -o)
# in FILE once the process PID has written it; it fails, showing FILE under WHAT, when the
# process ends first or 30 seconds pass.
wait_for_output() {
    tries=0
    until found="$(grep -o "$3" "$2" 2>/dev/null | head -n 1)" && [ -n "$found" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 300 ] || ! kill -0 "$1" 2>/dev/null; then
            echo "$4:" >&2
            cat "$2" >&2
            return 1
        fi
        sleep 0.1
    done
    printf '%s\n' "$found"
}
