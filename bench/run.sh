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
for f in "$bench/tintorama_bench" "$bench/tintorama_bare_window" "$bench/tintorama_bare_text" \
    "$bench/tintorama_startwatch" "$program"; do
    if [ ! -x "$f" ]; then
        echo "bench: $f is missing; configure with -DTINTORAMA_BENCH=ON and build first" >&2
        exit 1
    fi
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A real X server of our own on a free display, with a black root so that the
# start-up watch can see a window's first frame arrive.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "bench: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORMTHEME

if [ $short = 1 ]; then
    runs=5 settle=300 mode=--short
else
    runs=20 settle=500 mode=""
fi

echo "Tintorama benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(uname -m)$([ $short = 1 ] && echo ', short run')"
echo "Details go to stderr; medians of the repetitions below."
rows=$work/rows
: >"$rows"
"$bench/tintorama_bench" $mode --benchmark_color=false >>"$rows"
"$bench/tintorama_startwatch" "$runs" "$settle" "$program" "$bench/tintorama_bare_window" \
    "$bench/tintorama_bare_text" >>"$rows"

echo
echo "| Measured | Figure | Compared with | Ratio | Goal | Met |"
echo "|---|---|---|---|---|---|"
cat "$rows"
