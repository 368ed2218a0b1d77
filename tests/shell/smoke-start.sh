#!/usr/bin/env bash
# Starts the application the way a user does, on a display (xvfb) or without one (offscreen),
# with a temporary HOME and a library as its last argument. It must stay up for 3 s without a
# sanitizer report; it is then ended by its own pid.
#   smoke-start.sh <korvane-desktop> <smokelibrary> xvfb|offscreen
set -u
exe=$1
maker=$2
mode=$3

work=$(mktemp -d)
app=""
runner=""
cleanup() {
    [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
    [ -n "$runner" ] && wait "$runner" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/run
# A fixed system language, so the interface language start-up picks is known.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

library=$work/trips.kvdl
"$maker" "$library" || { echo "could not write the library"; exit 1; }

log=$work/app.log
pidfile=$work/app.pid
# The shell writes its own pid and then becomes the application, so the pid is the app's.
start='echo $$ > "$0"; exec "$@"'
case $mode in
    xvfb)
        command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 1; }
        unset QT_QPA_PLATFORM
        # A random first display number: parallel runs of "xvfb-run -a" race for the same one.
        xvfb-run -a -n $((100 + RANDOM % 800)) sh -c "$start" "$pidfile" "$exe" "$library" >"$log" 2>&1 &
        ;;
    offscreen)
        QT_QPA_PLATFORM=offscreen sh -c "$start" "$pidfile" "$exe" "$library" >"$log" 2>&1 &
        ;;
    *)
        echo "unknown mode $mode"
        exit 2
        ;;
esac
runner=$!

for _ in $(seq 100); do
    [ -s "$pidfile" ] && break
    sleep 0.1
done
app=$(cat "$pidfile" 2>/dev/null)
if [ -z "$app" ]; then
    echo "the application did not start"
    cat "$log"
    exit 1
fi

# Start-up writes the interface language and the first-start switches; on a loaded machine that
# can take longer than the watch below, so it is awaited first (the application must stay up).
conf="$XDG_CONFIG_HOME/Korvane/Korvane Desktop.conf"
keys=(defaultLocale=en_US korvanedevice_firststartup=true)
written() {
    local key
    for key in "${keys[@]}"; do grep -qx "$key" "$conf" 2>/dev/null || return 1; done
}
for _ in $(seq 1200); do
    written && break
    if ! kill -0 "$app" 2>/dev/null; then
        echo "the application ended during start-up"
        cat "$log"
        exit 1
    fi
    sleep 0.1
done

# Staying up is the point: watch it for 3 s.
for _ in $(seq 30); do
    if ! kill -0 "$app" 2>/dev/null; then
        echo "the application ended within 3 s"
        cat "$log"
        exit 1
    fi
    sleep 0.1
done

if grep -E "AddressSanitizer|LeakSanitizer|runtime error:|QFATAL|Segmentation" "$log"; then
    echo "sanitizer or fatal report:"
    cat "$log"
    exit 1
fi
kill -TERM "$app"
wait "$runner" 2>/dev/null
app=""
runner=""

for key in "${keys[@]}"; do
    if ! grep -qx "$key" "$conf" 2>/dev/null; then
        echo "the settings lack $key:"
        cat "$conf" 2>/dev/null
        exit 1
    fi
done
echo "stayed up for 3 s ($mode)"
exit 0
