#!/usr/bin/env bash
# Pastes from another X client, then from one that holds the clipboard but has
# stopped answering, on a real X server with a window manager:
#   the owner hands out "#123456" and Ctrl+V mixes it; stopped (SIGSTOP), a
#   Ctrl+V must leave the window free within one short wait and say that the
#   clipboard's owner did not answer; gone, a Ctrl+V says the clipboard holds no text.
# usage: clipboard_stall.sh <path to tintorama> <path to tintorama_clipboard_owner>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1 owner=$2
source "$(dirname "$0")/xsession.sh"
need openbox xdotool xprop import

owner_pid=""
# The clipboard's owner goes first, woken if it was stopped, so that it can end.
trap '[ -n "$owner_pid" ] && kill -CONT "$owner_pid" 2>/dev/null && kill "$owner_pid" 2>/dev/null; cleanup' EXIT

start_x 1024x768
echo "X server on $DISPLAY"
start_app

# The swatch lies at (320,64) in the mixer's client area, which is at (117,170).
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
drawn() { [ -n "$(pixel $swatch_x $swatch_y)" ] && [ "$(pixel $swatch_x $swatch_y)" != 000000 ]; }
wait_for 30 "the mixer window drawn" drawn
activate "$mixer"

"$owner" '#123456' >"$work/owner.log" 2>&1 &
owner_pid=$!
owning() { grep -q owner "$work/owner.log"; }
wait_for 20 "the clipboard owner to take the clipboard" owning

xdotool key ctrl+v
wait_for 20 "the swatch to take #123456 from the other program, it shows #\$(pixel $swatch_x $swatch_y)" \
    pixel_is $swatch_x $swatch_y 123456

kill -STOP "$owner_pid"
xdotool key ctrl+v
# One wait of two seconds, not three of five: the notice comes well before
# fifteen seconds would have passed.
notice_with() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
silent_notice() { [ -n "$(notice_with 'did not answer')" ]; }
wait_for 10 "the notice that the clipboard's owner did not answer" silent_notice
title=$(xdotool getwindowname "$(notice_with 'did not answer')")
echo "notice: $title"
# The window answers again at once: the red slider has the focus.
activate "$mixer"
xdotool key End
wait_for 10 "the red slider to answer the keyboard after the stalled paste" pixel_is $swatch_x $swatch_y FF3456

kill -CONT "$owner_pid"
kill "$owner_pid" 2>/dev/null
wait "$owner_pid" 2>/dev/null
owner_pid=""
activate "$mixer"
xdotool key ctrl+v
no_text_notice() { [ -n "$(notice_with 'holds no text')" ]; }
wait_for 10 "the notice that the clipboard holds no text" no_text_notice
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "PASS: a paste from another program; a stopped owner named within one short wait; an empty clipboard named"
