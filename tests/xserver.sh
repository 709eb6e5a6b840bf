# Sourced by the test scripts that run on a private X server with a window
# manager.
#
# start_x_and_wm WORK WIDTHxHEIGHT starts Xvfb, which picks a free display
# itself and writes its number to fd 3, and openbox on it; it exports DISPLAY
# and sets xvfb_pid and wm_pid. Other X servers start and stop beside it on a
# busy machine: a server that cannot be reached once it is up, or on which the
# window manager does not come up, is given up with its logs shown and another
# one started. Returns 1 when the third has failed too.

x_reachable() { xprop -root -display "$DISPLAY" >/dev/null 2>&1; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_x_and_wm() {
    local work=$1 size=$2 attempt
    # Whatever the program keeps (the colors taken) goes to the test's own
    # folder, never to the user's.
    export XDG_DATA_HOME=$work/data
    for attempt in 1 2 3; do
        : >"$work/display"
        Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 300); do
            grep -q '^[0-9]\+$' "$work/display" 2>/dev/null && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        export DISPLAY=:$(head -n1 "$work/display")
        for _ in $(seq 50); do
            x_reachable && break
            sleep 0.1
        done
        wm_pid=""
        if x_reachable; then
            openbox --sm-disable >"$work/openbox.log" 2>&1 &
            wm_pid=$!
            for _ in $(seq 150); do
                wm_running && return 0
                kill -0 "$wm_pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        echo "X server $DISPLAY given up (attempt $attempt of 3):"
        for log in xvfb openbox; do
            [ -s "$work/$log.log" ] && { echo "--- $log output:"; tail -n 20 "$work/$log.log"; }
        done
        [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
        kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
        xvfb_pid="" wm_pid=""
    done
    return 1
}
