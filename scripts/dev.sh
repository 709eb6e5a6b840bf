#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tintorama, builds it, and then starts it
# ("run") or runs every test headless ("test"). Safe to run again: it installs
# only what is missing and rebuilds only what changed.
set -euo pipefail

cd "$(dirname "$0")/.."
mode=${1:-run}
jobs=$(nproc)

# qt6-base-dev carries Qt SQL's headers; libqt6sql6-sqlite is its SQLite driver.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev libx11-dev libxfixes-dev libfontconfig-dev libgl-dev
          libjpeg62-turbo-dev fonts-liberation libqt6sql6-sqlite)
if [ "$mode" = test ]; then
    packages+=(clang libclang-rt-14-dev libbenchmark-dev xvfb xauth openbox xdotool x11-utils x11-apps
               imagemagick wmctrl weston xwayland qt6-wayland desktop-file-utils appstream dpkg-dev file
               qt6-base-private-dev dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi xclip valgrind
               libjpeg-turbo-progs chromium)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

configure() { # build-dir, then extra cmake arguments
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

case "$mode" in
run)
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$jobs"
    exec build/release/app/tintorama
    ;;
test)
    export QT_QPA_PLATFORM=offscreen QTEST_DISABLE_STACK_DUMP=1
    # The tools the palette exports are handed to (Tailwind CSS, Style
    # Dictionary), at the versions in the lock file; where there is no npm the
    # tests that need them say they are skipped.
    if command -v npm >/dev/null && command -v node >/dev/null &&
        [ tests/exports/package-lock.json -nt tests/exports/node_modules/.package-lock.json ]; then
        npm ci --prefix tests/exports --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null ||
            echo "npm ci in tests/exports failed: the tests of the exports' consumers are skipped"
    fi
    # The release build, with the benchmarks, whose short run prints its figures.
    configure build/release -DCMAKE_BUILD_TYPE=Release -DTINTORAMA_WERROR=ON -DTINTORAMA_BENCH=ON
    cmake --build build/release -j "$jobs"
    if [ -x bench/run.sh ]; then
        bash bench/run.sh --short build/release
    fi
    ctest --test-dir build/release --output-on-failure -j "$jobs"
    # The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, built
    # with clang so that the fuzz targets build too and get a bounded run.
    configure build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DTINTORAMA_WERROR=ON -DTINTORAMA_SANITIZE=ON -DTINTORAMA_FUZZ=ON
    cmake --build build/sanitize -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
    ;;
*)
    echo "usage: scripts/dev.sh [run|test]" >&2
    exit 2
    ;;
esac
