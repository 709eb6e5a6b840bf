#!/usr/bin/env bash
# Makes docs/screenshot.png: the mixer window with a mixed color over a color
# background, and docs/contrast.png: the contrast window over it, drawn on the
# offscreen platform at twice the pixels so that they stay sharp on HiDPI screens.
#   scripts/screenshot.sh             builds build/screenshot first
#   scripts/screenshot.sh BUILD-DIR   uses a configured build with the tests on
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build/screenshot}
if [ $# -eq 0 ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTORAMA_TESTS=ON >/dev/null
fi
cmake --build "$build" --target tintorama_screenshot tintorama_contrast_screenshot -j "$(nproc)"

mkdir -p docs
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$build/tests/desktop/tintorama_screenshot" docs/screenshot.png
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$build/tests/contrast/tintorama_contrast_screenshot" docs/contrast.png
echo "wrote docs/screenshot.png and docs/contrast.png"
