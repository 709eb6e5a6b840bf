#!/usr/bin/env bash
# The windows' title bars on native Wayland, inside weston (headless, which
# draws no title bars of its own): tst_waylandtitles shows each window there.
# usage: wayland_titles.sh <path to tst_waylandtitles>
# Exits 77 (skipped) only when weston is not installed.
set -uo pipefail

test_binary=$(realpath "$1")
command -v weston >/dev/null || { echo "weston is not installed: skipped"; exit 77; }
work=$(mktemp -d)
chmod 700 "$work"
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work
socket=tintorama-titles-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 300); do
    [ -S "$work/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || { echo "FAIL: weston ended"; cat "$work/weston.log"; exit 1; }
    sleep 0.1
done
[ -S "$work/$socket" ] || { echo "FAIL: weston did not come up"; cat "$work/weston.log"; exit 1; }
# Under the sanitizers: Qt's Wayland plugin and libwayland keep allocations to
# the end of the process, some in modules unloaded by then that LeakSanitizer
# cannot name; the same windows are checked for leaks on the offscreen platform.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" QT_SCALE_FACTOR=1 QTEST_DISABLE_STACK_DUMP=1 \
    "$test_binary"
