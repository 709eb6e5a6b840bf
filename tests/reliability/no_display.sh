#!/usr/bin/env bash
# Without a display to show its windows on, the program says in one plain line
# what is missing and ends with its own status, 69, never with Qt's abort.
# usage: no_display.sh <path to tintorama>
set -uo pipefail

app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# An X display number that no server holds.
free=77
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
# Another one, for DISPLAY where the command line names the first.
other=$((free + 1))
while [ -e "/tmp/.X11-unix/X$other" ] || [ -e "/tmp/.X$other-lock" ]; do other=$((other + 1)); done

# case name | environment | arguments | what the line must say
cases=(
    "no display at all||-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|neither DISPLAY nor WAYLAND_DISPLAY is set"
    "a DISPLAY naming no server||-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$free|cannot connect to the display ':$free'; start it from a desktop session"
    "X11 asked for with no DISPLAY||-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb|DISPLAY is not set"
    "a Wayland display that is not there||-u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=no-such-wayland XDG_RUNTIME_DIR=$work|cannot connect to the Wayland display 'no-such-wayland'"
    "an unknown platform by QT_QPA_PLATFORM||-u WAYLAND_DISPLAY DISPLAY=:$free QT_QPA_PLATFORM=no-such-platform|there is no platform 'no-such-platform' (there are: "
    "a platform with no screen||-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=linuxfb:fb=/no/such/framebuffer|the platform 'linuxfb' has no screen to show the windows on"
    "an unknown platform by -platform|-platform no-such-platform|-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$free|there is no platform 'no-such-platform'"
    "-display over DISPLAY|-display :$free|-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$other|cannot connect to the display ':$free'"
    "--display with no DISPLAY|--display :$free|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|cannot connect to the display ':$free'"
    "QT_SCALE_FACTOR 0||DISPLAY=:$free QT_SCALE_FACTOR=0|QT_SCALE_FACTOR is '0'; it takes a number above 0 and at most 10"
    "QT_SCALE_FACTOR negative||DISPLAY=:$free QT_SCALE_FACTOR=-1.5|QT_SCALE_FACTOR is '-1.5'; it takes a number above 0"
    "QT_SCALE_FACTOR not a number||DISPLAY=:$free QT_SCALE_FACTOR=big|QT_SCALE_FACTOR is 'big'; it takes a number above 0"
    "QT_SCALE_FACTOR not finite||DISPLAY=:$free QT_SCALE_FACTOR=inf|QT_SCALE_FACTOR is 'inf'; it takes a number above 0"
    "QT_SCALE_FACTOR too large||DISPLAY=:$free QT_SCALE_FACTOR=1e6|QT_SCALE_FACTOR is '1e6'; it takes a number above 0"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name arguments environment says <<<"$entry"
    # shellcheck disable=SC2086 # the fields are word lists
    env $environment "$app" $arguments >"$work/out" 2>"$work/err" </dev/null
    status=$?
    lines=$(wc -l <"$work/err")
    line=$(head -n1 "$work/err")
    if [ "$status" -ne 69 ] || [ "$lines" -ne 1 ] || [ -s "$work/out" ] || [[ $line != "tintorama: "* ]] ||
        [[ $line != *"$says"* ]]; then
        echo "FAIL: $name: status $status, $lines lines on stderr:"
        cat "$work/err" "$work/out"
        failed=1
    else
        echo "ok: $name: $line"
    fi
done
exit $failed
