#!/usr/bin/env bash
# Pastes from other X clients on a real X server with a window manager, and
# measures how long the window takes to answer a key while a paste waits:
#   an owner that answers: Ctrl+V mixes its color;
#   one that lists its forms and never sends the text, and one that has
#   stopped (SIGSTOP): the window answers keys at once, and after one short
#   wait the notice says the owner did not answer;
#   one that answers each request after 1.5 s: the keys are answered at once
#   and its color is taken after the two requests;
#   one that ends when asked for the text: the notice says so;
#   none: the notice says the clipboard holds no text.
# usage: clipboard_stall.sh <path to tintorama> <path to tintorama_clipboard_owner>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1 owner=$2
source "$(dirname "$0")/xsession.sh"
need openbox xdotool xprop import

# A key must be answered this soon while a paste waits (seconds): a window
# that waited in the event loop would take the paste's two seconds or more.
key_bound=1.2
# The wait for an owner that does not answer, beside its bound of 2 s.
silent_bound=4

owner_pid=""
stop_owner() {
    [ -n "$owner_pid" ] || return 0
    kill -CONT "$owner_pid" 2>/dev/null
    kill "$owner_pid" 2>/dev/null
    wait "$owner_pid" 2>/dev/null
    owner_pid=""
}
# The clipboard's owner goes first, woken if it was stopped, so that it can end.
trap 'stop_owner; cleanup' EXIT

# start_owner [options] <text>: another program takes the clipboard.
start_owner() {
    stop_owner
    : >"$work/owner.log"
    "$owner" "$@" >"$work/owner.log" 2>&1 &
    owner_pid=$!
    owning() { grep -q owner "$work/owner.log"; }
    wait_for 20 "the clipboard owner to take the clipboard" owning
}

now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
within() { awk -v t="$1" -v bound="$2" 'BEGIN { exit !(t <= bound) }'; }

start_x 1024x768
echo "X server on $DISPLAY"
start_app

# The swatch lies at (320,64) in the mixer's client area, which is at (117,170).
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
drawn() { [ -n "$(pixel $swatch_x $swatch_y)" ] && [ "$(pixel $swatch_x $swatch_y)" != 000000 ]; }
wait_for 30 "the mixer window drawn" drawn
activate "$mixer"

notice_with() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
notice_shown() { [ -n "$(notice_with "$1")" ]; }
swatch_is() { pixel_is $swatch_x $swatch_y "$1"; }

# paste_and_key <key> <swatch after the key> [notice that must not be there yet]:
# Ctrl+V, then the key on the red slider, which has the focus; fails unless
# the window shows the key's effect within key_bound seconds while the paste
# still waits. Sets $pasted to the time of the Ctrl+V.
paste_and_key() {
    activate "$mixer"
    pasted=$(now)
    xdotool key ctrl+v
    local keyed
    keyed=$(now)
    xdotool key "$1"
    wait_for 10 "the red slider to answer $1 during the paste, the swatch shows #\$(pixel $swatch_x $swatch_y)" \
        swatch_is "$2"
    local answered
    answered=$(since "$keyed")
    [ -n "${3:-}" ] && notice_shown "$3" && fail "the paste ended before the key was answered, $answered s after it"
    echo "$1 answered $answered s after it was pressed, while the paste waited"
    within "$answered" "$key_bound" || fail "the window took $answered s to answer a key while a paste waited"
}

# An owner that answers.
start_owner '#123456'
activate "$mixer"
xdotool key ctrl+v
wait_for 20 "the swatch to take #123456 from the other program, it shows #\$(pixel $swatch_x $swatch_y)" \
    swatch_is 123456

# An owner that lists its forms and never sends the text; more Ctrl+V during
# the wait join it.
start_owner --targets-only '#654321'
paste_and_key End FF3456 'did not answer'
xdotool key ctrl+v ctrl+v ctrl+v ctrl+v
wait_for 10 "the notice that the clipboard's owner did not answer" notice_shown 'did not answer'
took=$(since "$pasted")
echo "notice after $took s: $(xdotool getwindowname "$(notice_with 'did not answer')")"
within "$took" "$silent_bound" || fail "the notice came $took s after the paste, not within $silent_bound s"

# An owner that answers each request after 1.5 s: slow, but its color is taken.
start_owner --delay 1500 '#0A141E'
paste_and_key Home 003456
wait_for 10 "the swatch to take #0A141E from the slow owner, it shows #\$(pixel $swatch_x $swatch_y)" \
    swatch_is 0A141E
echo "the slow owner's color taken after $(since "$pasted") s"

# An owner that ends when asked for the text.
start_owner --exit-when-asked '#ABCDEF'
activate "$mixer"
pasted=$(now)
xdotool key ctrl+v
wait_for 10 "the notice that the clipboard's owner closed" notice_shown 'closed before sending its text'
echo "notice after $(since "$pasted") s: $(xdotool getwindowname "$(notice_with 'closed before')")"
swatch_is 0A141E || fail "the swatch changed after a paste from an owner that closed"
wait "$owner_pid" 2>/dev/null
owner_pid=""

# An owner that has stopped.
start_owner '#123456'
kill -STOP "$owner_pid"
paste_and_key End FF141E 'did not answer'
wait_for 10 "the notice that the clipboard's owner did not answer" notice_shown 'did not answer'
took=$(since "$pasted")
echo "notice after $took s for the stopped owner"
within "$took" "$silent_bound" || fail "the notice came $took s after the paste, not within $silent_bound s"

# No owner at all.
stop_owner
activate "$mixer"
xdotool key ctrl+v
wait_for 10 "the notice that the clipboard holds no text" notice_shown 'holds no text'
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "PASS: pastes from answering, silent, slow, closing and stopped owners, the window answering keys meanwhile"
