#!/usr/bin/env bash
# Starts in surroundings that once kept the window from ever showing, on a
# real X server with a window manager, and times how soon it shows:
#   a session bus that takes the connection and never says a word, and one
#   that authenticates and then never answers; the mixer window shows as
#   without a bus, the program says so once, and the keys reach the sliders;
#   no fonts at all: said once on standard error and in a message box, and the
#   program goes on;
#   -display naming the server while DISPLAY names none: the command line wins.
# usage: x11_start.sh <path to tintorama>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
source "$(dirname "$0")/xsession.sh"
need openbox xdotool xprop import python3

# The window must show this soon (seconds): the bus is given one second; a
# start that waited for the bus would never show it.
show_bound=15

bus_pid=""
trap '[ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null; cleanup' EXIT

now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# A stand-in for a bus at $work/bus.sock: "silent" takes every connection and
# says nothing; "auth" answers the authentication and nothing after it.
start_bus() {
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
    rm -f "$work/bus.sock" "$work/bus.ready"
    python3 - "$work/bus.sock" "$1" "$work/bus.ready" <<'EOF' &
import os, select, socket, sys
path, mode, ready = sys.argv[1:4]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(16)
open(ready, "w").close()
clients = []
while True:
    readable, _, _ = select.select([server] + clients, [], [])
    for s in readable:
        if s is server:
            clients.append(server.accept()[0])
            continue
        data = s.recv(4096)
        if not data:
            clients.remove(s)
        elif mode == "auth" and b"AUTH" in data:
            s.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
EOF
    bus_pid=$!
    bus_ready() { [ -e "$work/bus.ready" ]; }
    wait_for 20 "the stand-in bus to listen" bus_ready
}

# launch [environment...] [-- arguments...]: the program, timed until its window shows.
launch() {
    local environment=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do environment+=("$1"); shift; done
    [ "${1:-}" = -- ] && shift
    local started
    started=$(now)
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 XDG_RUNTIME_DIR="$work" \
        "${environment[@]}" "$app" "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for "$show_bound" "the mixer window to show" mixer_up
    shown=$(since "$started")
}

end_app() {
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
}

# The swatch lies at (320,64) in the mixer's client area, which is at (117,170).
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
swatch_drawn() { [ -n "$(pixel $swatch_x $swatch_y)" ] && [ "$(pixel $swatch_x $swatch_y)" != 000000 ]; }
# The red slider has the focus: End takes it to 255.
keys_reach_the_sliders() {
    wait_for 30 "the mixer window drawn" swatch_drawn
    activate "$mixer"
    xdotool key End
    red_full() { [[ $(pixel $swatch_x $swatch_y) == FF* ]]; }
    wait_for 10 "the red slider to answer End, the swatch shows #\$(pixel $swatch_x $swatch_y)" red_full
}

start_x 1024x768
echo "X server on $DISPLAY"

for mode in silent auth; do
    start_bus "$mode"
    launch DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus.sock" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    echo "bus that is $mode: the window showed after $shown s"
    keys_reach_the_sliders
    said=$(grep -c 'the session bus did not answer' "$work/app.log")
    [ "$said" -eq 1 ] || fail "with a bus that is $mode, the program said $said times that the bus did not answer"
    grep -q 'no fonts' "$work/app.log" && fail "the program said there are no fonts where there are"
    end_app
done
kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
bus_pid=""

# A fontconfig configuration whose only folder holds no fonts.
mkdir -p "$work/nofonts"
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<fontconfig><dir>$work/nofonts</dir><cachedir>$work/fontcache</cachedir></fontconfig>
EOF
launch FONTCONFIG_FILE="$work/fonts.conf"
echo "no fonts: the window showed after $shown s"
box_up() { box=$(find_window 'Tintorama: no fonts found'); [ -n "$box" ]; }
wait_for 20 "the message box that there are no fonts" box_up
said=$(grep -c 'no fonts are installed' "$work/app.log")
[ "$said" -eq 1 ] || fail "without fonts, the program said so $said times on standard error"
echo "said: $(grep 'no fonts are installed' "$work/app.log")"
activate "$box"
xdotool key Return
box_gone() { ! box_up; }
wait_for 20 "the message box to close" box_gone
keys_reach_the_sliders
end_app

# -display names the server; DISPLAY names one that is not there.
free=77
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
launch DISPLAY=":$free" -- -display "$DISPLAY"
echo "-display $DISPLAY with DISPLAY=:$free: the window showed after $shown s"
keys_reach_the_sliders
end_app

echo "PASS: the window shows at once with a silent session bus, without fonts, and on the display named by -display"
