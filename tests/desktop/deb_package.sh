#!/usr/bin/env bash
# Makes the Debian package with cpack, installs it on this machine with apt-get,
# starts the installed /usr/bin/tintorama as an ordinary user on an X server of
# its own, leaves it with File, Exit, and removes the package again, also when
# a step fails. Every step is bounded in time, so that the test ends on its own
# and cleans up before ctest would kill it. Needs root; exits 77 (skipped)
# without it.
set -euo pipefail

build=$1
package=tintorama

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
installed() {
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'
}
if installed; then
    echo "SKIP: $package is installed already; this test does not touch a package it did not install"
    exit 77
fi

work=$(mktemp -d)
chmod 755 "$work"
export XDG_DATA_HOME=$work/data
xvfb=""
app=""
we_installed=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    if [ -n "$we_installed" ] && installed; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=100 remove -y -qq "$package" >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A signal ends the script through the EXIT trap, so the package goes too.
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

timeout 120 "${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$work"/"$package"_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no .deb"
deb=${debs[0]}

# The dependencies are those dpkg-shlibdeps read from the executable, the fonts
# and the SQLite driver that the colors store loads.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in fonts-liberation libqt6sql6-sqlite libqt6sql6 libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "the package does not depend on $needed"
done
# Nothing of the package runs as root while it is installed or removed.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vE '^\./$|^\./(control|md5sums)$' || true)
[ -z "$scripts" ] || fail "the package carries maintainer scripts: $scripts"

we_installed=yes
DEBIAN_FRONTEND=noninteractive timeout 120 apt-get -o DPkg::Lock::Timeout=100 install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; }
installed || fail "the package is not installed after apt-get install"
[ -x /usr/bin/tintorama ] || fail "/usr/bin/tintorama is not installed"
dpkg -L "$package" | grep -qx /usr/share/applications/io.github.tintorama.Tintorama.desktop ||
    fail "the desktop entry is not installed"

# An X server of its own; -displayfd picks a free display number.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n1 "$work/display")

home=$work/home
mkdir -m 700 "$home" "$work/runtime"
chown nobody:nogroup "$home" "$work/runtime"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i HOME="$home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    QT_QPA_PLATFORM=xcb /usr/bin/tintorama \
    >"$work/app.log" 2>&1 &
app=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tintorama$' | head -n1) ||
    { cat "$work/app.log"; fail "the mixer window did not appear"; }
# No window manager runs here, so the window is given the keyboard directly.
timeout 10 xdotool windowfocus --sync "$window"
kill -0 "$app" 2>/dev/null || fail "tintorama ended before File, Exit"
timeout 10 xdotool key --delay 100 alt+f e

for _ in $(seq 300); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    cat "$work/app.log"
    fail "tintorama is still running 30 s after File, Exit"
fi
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || { cat "$work/app.log"; fail "tintorama exited with status $status"; }

DEBIAN_FRONTEND=noninteractive timeout 120 apt-get -o DPkg::Lock::Timeout=100 remove -y -qq "$package" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get remove failed"; }
! installed || fail "the package is still installed after apt-get remove"
[ ! -e /usr/bin/tintorama ] || fail "/usr/bin/tintorama is left after apt-get remove"
echo "the package installs, runs, exits on File, Exit and removes cleanly"
