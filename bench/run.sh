#!/usr/bin/env bash
# Runs Tintorama's benchmarks from a build tree configured with -DTINTORAMA_BENCH=ON
# and prints a table of figures, goals and ratios. A missed goal is printed, never
# fatal; the script fails only when a benchmark cannot run or crashes.
#
# usage: bash bench/run.sh [--short] <build-dir>
set -euo pipefail

short=0
if [ "${1:-}" = --short ]; then
    short=1
    shift
fi
if [ $# -ne 1 ]; then
    echo "usage: bash bench/run.sh [--short] <build-dir>" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
bench=$build/bench
program=$build/app/tintorama
for f in "$bench/tintorama_bench" "$bench/tintorama_bench_pick" "$bench/tintorama_bare_window" "$bench/tintorama_bare_text" \
    "$bench/tintorama_startwatch" "$bench/tintorama_peakof" "$program"; do
    if [ ! -x "$f" ]; then
        echo "bench: $f is missing; configure with -DTINTORAMA_BENCH=ON and build first" >&2
        exit 1
    fi
done

work=$(mktemp -d)
xvfb_pid=""
large_pid=""
program_pid=""
cleanup() {
    if [ -n "$large_pid" ]; then
        kill "$large_pid" 2>/dev/null || true
        wait "$large_pid" 2>/dev/null || true
    fi
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb PID_VARIABLE NAME Xvfb-arguments...: an X server of our own on a
# display it picks itself, whose number it writes to $work/NAME-display; its
# output goes to $work/NAME.log and its process id to PID_VARIABLE. Fails when
# it has not written the number after ten seconds.
start_xvfb() {
    local -n pid_of=$1
    local name=$2
    shift 2
    exec 4>"$work/$name-display"
    Xvfb -displayfd 4 "$@" >"$work/$name.log" 2>&1 &
    pid_of=$!
    exec 4>&-
    for _ in $(seq 100); do
        [ -s "$work/$name-display" ] && return 0
        sleep 0.1
    done
    return 1
}

# A real X server of our own on a free display, with a black root so that the
# start-up watch can see a window's first frame arrive.
if ! start_xvfb xvfb_pid xvfb -screen 0 1280x1024x24 -br -nolisten tcp -noreset; then
    echo "bench: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/xvfb-display")"
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORMTHEME

if [ $short = 1 ]; then
    runs=5 settle=300 mode=--short
else
    runs=20 settle=500 mode=""
fi
settle_s=$(awk -v ms="$settle" 'BEGIN {print ms / 1000}')

echo "Tintorama benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(uname -m)$([ $short = 1 ] && echo ', short run')"
echo "Details go to stderr; medians of the repetitions below."
rows=$work/rows
: >"$rows"
# A benchmark that fails or crashes fails the run, after the table of the others.
status=0
"$bench/tintorama_bench" $mode --benchmark_color=false >>"$rows" || status=$?
"$bench/tintorama_startwatch" "$runs" "$settle" "$program" "$bench/tintorama_bare_window" \
    "$bench/tintorama_bare_text" >>"$rows" || status=$?

# Picking on a 3840 x 2160 screen: an X server of its own that size.
pick_rows() {
    start_xvfb large_pid xvfb-large -screen 0 3840x2160x24 -nolisten tcp -noreset || return 1
    DISPLAY=":$(head -n1 "$work/xvfb-large-display")" "$bench/tintorama_bench_pick" $mode --benchmark_color=false \
        >>"$rows"
    local status=$?
    kill "$large_pid" 2>/dev/null || true
    wait "$large_pid" 2>/dev/null || true
    large_pid=""
    return $status
}
if ! pick_rows; then
    echo "bench: picking on the 3840 x 2160 screen did not run:" >&2
    cat "$work/xvfb-large.log" >&2
    status=1
fi

# Instructions of one slider step in the program and in the stock-Qt window,
# counted by callgrind inside bench::countedSteps alone (the X server's share is
# not in them). Without valgrind the row is left out.
count_steps() { # mixer|stock, steps
    local out=$work/callgrind.$1
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='bench::countedSteps*' \
        --callgrind-out-file="$out" "$bench/tintorama_bench" --count-steps "$1" "$2" \
        >"$work/callgrind.$1.log" 2>&1 || return 1
    awk -v n="$2" '/^(summary|totals):/ {printf "%.0f", $2 / n; found = 1; exit} END {exit !found}' "$out"
}
if command -v valgrind >/dev/null; then
    steps=$([ $short = 1 ] && echo 40 || echo 200)
    if mine=$(count_steps mixer "$steps") && stock=$(count_steps stock "$steps"); then
        awk -v m="$mine" -v s="$stock" 'BEGIN {
            printf "| Slider step + repaint, start-up background: instructions (callgrind) | %d | stock-Qt window %d | %.2f x | <= 0.4 x | %s |\n",
                m, s, m / s, (m <= 0.4 * s ? "yes" : "**no**") }' >>"$rows"
    else
        echo "bench: callgrind could not count the slider steps:" >&2
        cat "$work"/callgrind.*.log >&2
        status=1
    fi
else
    echo "bench: valgrind is not installed; the slider's instruction row is missing" >&2
fi

# xdotool's --sync search dies on a window that goes away while it looks, so poll.
find_window() { # title, seconds
    local found
    for _ in $(seq $(($2 * 10))); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
rss_mib() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
peak_mib() { awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# Resident memory of the real program before and after the 24-megapixel JPEG is
# applied the way a user does it: File, Set background image, a click on the
# file's name. The picker opens in the working directory, which holds only that
# file, so its name is the first entry of the file list.
picture_memory() {
    local dir=$work/picture wid pw before after="" peak
    mkdir -p "$dir"
    "$bench/tintorama_bench" --write-photo "$dir/photo.jpg"
    (cd "$dir" && exec "$program") 2>/dev/null &
    program_pid=$!
    wid=$(find_window '^Tintorama$' 20) || return 1
    sleep "$settle_s"
    before=$(rss_mib "$program_pid")
    # File sits at the left end of the menu bar; B is Set background image's access key.
    xdotool mousemove --window "$wid" 15 10 click 1
    sleep 0.3
    xdotool key b
    pw=$(find_window '^Insert background image$' 10) || true
    if [ -n "$pw" ]; then
        sleep 0.3
        # The file list's first entry, 32 + 40 px right and 184 + 8 px down in the picker.
        xdotool mousemove --window "$pw" 72 192 click 1
        for _ in $(seq 100); do
            xdotool search --onlyvisible --name '^Insert background image$' >/dev/null 2>&1 || break
            sleep 0.1
        done
    fi
    sleep "$settle_s"
    if [ -n "$pw" ] && ! xdotool search --onlyvisible --name '^Insert background image$' >/dev/null 2>&1; then
        after=$(rss_mib "$program_pid")
        peak=$(peak_mib "$program_pid")
        echo "| Resident memory of the program: after start; after the 24-megapixel JPEG is applied (peak) | $before MiB; $after MiB ($peak MiB) | - | - | <= 32 MiB after start | $(awk -v b="$before" 'BEGIN {print (b <= 32 ? "yes" : "**no**")}') |" >>"$rows"
    fi
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    [ -n "$after" ]
}
if ! picture_memory; then
    echo "bench: the picture could not be applied through the picker under Xvfb; its memory row is missing" >&2
fi

echo
echo "| Measured | Figure | Compared with | Ratio | Goal | Met |"
echo "|---|---|---|---|---|---|"
cat "$rows"
if [ $status -ne 0 ]; then
    echo "bench: a benchmark failed (exit status $status); see the messages above" >&2
fi
exit $status
