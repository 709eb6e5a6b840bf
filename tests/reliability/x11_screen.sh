#!/usr/bin/env bash
# What the X server shows while a user works the program, at one scale, on a
# 1024 x 768 screen with a window manager, driven by real X input (xdotool):
# keys, clicks and drags on the sliders, a quick tap and a drag on the
# background, context menus by mouse and keys, pastes, the picker's folders
# and a picture background, a pick from the screen, window closes, the
# contrast and Colors windows by their keys, a typed color. After each step
# the screen as shown is compared with the same screen drawn afresh (every
# window covered by one of the test's own and uncovered, the mixer window and
# the step's other windows made smaller and as large again, which paints all
# of each); where the two differ, the rectangles are saved as PNG files
# named after the step in the folder printed at the start. Beside that, each
# step checks what it is for: the color a paste, pick or typed code shows, a
# window that stays put, a notice that hides nothing, a menu that opens, the
# folder in view, a window that Escape closes.
# usage: x11_screen.sh <path to tintorama> <screen_check> <scale>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
check=$(realpath "$2")
scale=$3
source "$(dirname "$0")/xsession.sh"
need openbox xdotool xprop xwininfo xclip convert

out="$start_dir/x11_screen_scale$scale"
rm -rf "$out"
mkdir -p "$out"
echo "screens and differences go to $out"

# Design twips to device pixels at this scale.
hundredths=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 100 }')
px() { echo $(($1 * hundredths / 1500)); }

faults=()
fault() { # step, what is wrong
    echo "FAULT in step \"$1\": $2"
    faults+=("$1: $2")
}

# Waits up to $1 seconds for the command; says whether it came true.
came_true() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# xdotool's --sync waits for a move that never comes when the pointer is
# already there: a step beside the place first.
# A place off the screen is never reached: such a place is a fault of the
# test, given up after a while.
pointer_to() {
    local x=$1 y=$2
    [ "$x" -ge 1 ] && [ "$x" -le 1023 ] && [ "$y" -ge 0 ] && [ "$y" -le 767 ] ||
        fail "the test points at $x,$y, off the screen"
    timeout 5 xdotool mousemove $((x - 1)) "$y" mousemove --sync "$x" "$y" || fail "the pointer did not get to $x,$y"
}
park() { pointer_to 1023 767; }

steps=0
shot="" # the last screen as shown
# The screen now against the same screen drawn afresh; "covered" when
# another window may lie over the sliders; then the program's other windows
# in view, each drawn afresh as well.
step() {
    local name=$1 file covered="" window
    shift
    [ "${1:-}" = covered ] && { covered=yes; shift; }
    steps=$((steps + 1))
    echo "[${SECONDS}s] $name"
    file=$(printf '%s/%02d-%s' "$out" "$steps" "${name// /_}")
    park
    "$check" settle "$file-shown.png" || fault "$name" "the screen did not settle"
    "$check" cover
    redraw_mixer "$name"
    for window in "$@"; do redraw_window "$window" "$name"; done
    "$check" settle "$file-fresh.png" || fault "$name" "the screen did not settle after it was drawn afresh"
    shot=$file-shown.png
    local result
    if ! result=$("$check" compare "$file-shown.png" "$file-fresh.png" "$file"); then
        fault "$name" "the screen differs from the same screen drawn afresh:"
        echo "$result" | head -n 8
    fi
    [ -n "$covered" ] || sliders_whole "$name"
}

# An uncovered window only shows again what it holds; a change of size makes
# the mixer window paint all of itself: a little lower, and back.
redraw_mixer() {
    local w h
    read -r _ _ w h < <(client_geometry "$mixer")
    # Six device pixels are whole pixels at every scale here; smaller first,
    # since a window made to reach past the screen may be moved.
    timeout 5 xdotool windowsize --sync "$mixer" "$w" $((h - 6)) windowsize --sync "$mixer" "$w" "$h" 2>/dev/null ||
        fault "$1" "the mixer window did not take a new size"
}

# Another window paints all of itself at a change of size too: a little
# lower, else narrower where its height is the least it takes, else higher;
# and back, where it was.
redraw_window() { # window, step
    local x y w h least_w=0 least_h=0 nx ny
    read -r x y w h < <(client_geometry "$1")
    read -r least_w least_h < <(xprop -id "$1" WM_NORMAL_HINTS |
        awk '/minimum size:/ {print $(NF-2), $NF}')
    local to_w=$w to_h=$((h - 6))
    if [ "$to_h" -lt "${least_h:-0}" ]; then
        to_w=$((w - 6)) to_h=$h
        [ "$to_w" -ge "${least_w:-0}" ] || to_w=$w to_h=$((h + 6))
    fi
    timeout 5 xdotool windowsize --sync "$1" "$to_w" "$to_h" windowsize --sync "$1" "$w" "$h" 2>/dev/null ||
        fault "$2" "window $1 did not take a new size"
    read -r nx ny _ _ < <(client_geometry "$1")
    [ "$nx $ny" = "$x $y" ] || fault "$2" "window $1 went from $x,$y to $nx,$ny as it was drawn afresh"
}

# Moves a window's client area to a place near that is whole pixels at
# every scale here (a multiple of six device pixels), where a change of its
# size rounds its place to itself.
place_whole() { # window
    local x y fx fy nx ny tx ty
    read -r x y _ _ < <(client_geometry "$1")
    read -r fx fy < <(xwininfo -frame -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
    # Up and left, where nothing comes to reach past the screen; the frame
    # kept on it.
    tx=$((x / 6 * 6)) ty=$((y / 6 * 6))
    [ $((tx - (x - fx))) -ge 0 ] || tx=$((tx + 6))
    [ $((ty - (y - fy))) -ge 0 ] || ty=$((ty + 6))
    [ "$tx $ty" != "$x $y" ] || return 0
    # The window manager may take the place for the frame's: moved once to
    # learn by how much, and then by that much less.
    timeout 5 xdotool windowmove --sync "$1" "$tx" "$ty" 2>/dev/null
    read -r nx ny _ _ < <(client_geometry "$1")
    [ "$nx $ny" = "$tx $ty" ] ||
        timeout 5 xdotool windowmove --sync "$1" $((2 * tx - nx)) $((2 * ty - ny)) 2>/dev/null
}

# Each slider's arrows, which no value or focus changes, as at the start.
first_shot=""
sliders_whole() {
    [ -n "$first_shot" ] || return 0
    local top side result
    for top in 960 1560 2160; do
        # The arrows' inner parts, clear of the thumb's border beside them.
        for side in 120 2835; do
            at "$side" "$top"
            result=$("$check" compare "$first_shot" "$shot" "$out/$(printf %02d $steps)-slider-$top-$side" \
                "$((x - mx + first_mx))" "$((y - my + first_my))" "$(px 180)" "$(px 255)" "$x" "$y") ||
                { fault "$1" "the arrow of the slider at $top twips is not drawn as at the start"; return; }
        done
    done
}

# Mixer window: where its client area is now, below its menu bar.
mx=0 my=0 mw=0 mh=0
where_mixer() {
    read -r mx my mw mh < <(client_geometry "$mixer")
    local bar=$((mh - $(px 4050)))
    my=$((my + bar)) mh=$((mh - bar))
}
# A point of the mixer window, given in design twips.
at() { x=$((mx + $(px "$1"))) y=$((my + $(px "$2"))); }

visible_windows() { xdotool search --onlyvisible --classname . 2>/dev/null | sort; }
new_window="" # the first visible window not among $before
before=""
appeared() {
    new_window=$(comm -13 <(echo "$before") <(visible_windows) | head -n1)
    [ -n "$new_window" ]
}
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}'; }

paste_text() { # text
    printf '%s' "$1" | xclip -selection clipboard -i -loops 1 &
    local owner=$!
    sleep 0.2
    activate "$mixer"
    xdotool key ctrl+v
    came_true 5 eval '! kill -0 $owner 2>/dev/null'
    kill "$owner" 2>/dev/null
    wait "$owner" 2>/dev/null
}

swatch_is() { at 5700 1680; pixel_is "$x" "$y" "$1"; }

# The picker's folders, twelve deep, the deepest with a picture; and a picture
# for the background.
mkdir -p "$work/pictures"
deep=$work/pictures
for level in $(seq 12); do deep=$deep/level_$level; done
mkdir -p "$deep"
convert -size 64x48 gradient:'#F0E040-#2040A0' "$deep/gradient.jpg" || fail "could not write a picture"
cd "$work/pictures" || fail "no picture folder"

start_x 1024x768
echo "X server on $DISPLAY, scale $scale"
start_app QT_SCALE_FACTOR="$scale"
where_mixer
activate "$mixer"
at 4700 3480
came_true 30 eval '[ "$(pixel $x $y)" != 000000 ]' || fail "the mixer window was never drawn"
face=$(pixel "$x" "$y")
step "start"
first_shot=$shot first_mx=$mx first_my=$my

# A paste of the color the sliders stand at shows it all the same.
paste_text '#000000'
came_true 5 swatch_is 000000 || fault "paste #000000" "the swatch stays #$(at 5700 1680; pixel $x $y)"
step "paste #000000 on a fresh start"

activate "$mixer"
xdotool key --delay 30 Right Right Right Right Right
step "Right keys on the red slider"

at 2940 1687
pointer_to "$x" "$y"; xdotool click --repeat 3 --delay 60 1
step "clicks on the green slider's right arrow"

at 2400 1687
pointer_to "$x" "$y"; xdotool click 1
step "click on the green slider's track"

at 420 2287
pointer_to "$x" "$y"; xdotool mousedown 1
for dx in 20 40 60 80 100; do timeout 5 xdotool mousemove --sync $((x + $(px $((dx * 15))))) "$y"; done
xdotool mouseup 1
step "drag of the blue slider's thumb"

# The swatch's menu, while a slider has the focus.
at 5700 1680
before=$(visible_windows)
pointer_to "$x" "$y"; xdotool click 3
swatch_menu=""
if came_true 5 appeared; then
    swatch_menu=$(size_of "$new_window")
    step "swatch menu open" covered
    xdotool key Escape
else
    fault "swatch menu" "a right click on the swatch opened no menu"
fi
step "swatch menu closed"

# A slider's right click shows nothing or the same menu.
at 1500 1087
before=$(visible_windows)
pointer_to "$x" "$y"; xdotool click 3
if came_true 2 appeared; then
    [ "$(size_of "$new_window")" = "$swatch_menu" ] ||
        fault "slider right click" "a menu of $(size_of "$new_window") opened, not the swatch's menu ($swatch_menu)"
    step "slider right click" covered
    xdotool key Escape
fi
step "slider right click over"

for key in Menu shift+F10; do
    activate "$mixer"
    before=$(visible_windows)
    xdotool key "$key"
    if came_true 3 appeared; then
        [ "$(size_of "$new_window")" = "$swatch_menu" ] ||
            fault "$key" "a menu of $(size_of "$new_window") opened, not the swatch's menu ($swatch_menu)"
        step "$key menu open" covered
        xdotool key Escape
    else
        fault "$key" "no menu opened"
    fi
done
step "menus by keys closed"

# A quick tap on the background, then the pointer moves with no button held.
where_mixer
placed="$mx $my"
at 1500 2900
# About 12 ms between press and release, within one xdotool run.
pointer_to "$x" "$y"; xdotool mousedown 1 sleep 0.012 mouseup 1
for d in 30 60 90 120; do xdotool mousemove $((x + d)) $((y + d)); sleep 0.05; done
sleep 0.3
where_mixer
if [ "$mx $my" != "$placed" ]; then
    fault "quick tap" "the window followed the pointer from $placed to $mx $my"
    xdotool key Escape
    sleep 0.3
    park
    where_mixer
fi
step "quick tap on the background"

# A drag by the background moves the window by as much as the pointer.
placed="$mx $my"
at 1500 2900
pointer_to "$x" "$y"; xdotool mousedown 1
for d in 10 20 30 40; do timeout 5 xdotool mousemove --sync $((x - d)) $((y - d * 3 / 4)); done
xdotool mouseup 1
came_true 3 eval 'where_mixer; [ "$mx $my" != "$placed" ]'
read -r px0 py0 <<<"$placed"
# The move may start only once the pointer has gone the drag distance (10 pixels, scaled).
moved_x=$((mx - px0)) moved_y=$((my - py0)) lag=$((hundredths / 10))
[ "$moved_x" -le $((lag - 40)) ] && [ "$moved_x" -ge -40 ] && [ "$moved_y" -le $((lag - 30)) ] && [ "$moved_y" -ge -30 ] ||
    fault "background drag" "the window went from $placed to $mx $my for a drag by -40,-30"
step "drag by the background"

# A long notice stays inside the window and covers no readout.
activate "$mixer"
step "before the long notice"
quiet=$shot
paste_text 'var(--accent)'
sleep 0.5
step "long notice shown"
at 4080 2640
if ! result=$("$check" compare "$quiet" "$shot" "$out/notice-over-the-VB-hex" "$x" "$y" "$(px 2055)" "$(px 255)"); then
    fault "long notice" "the notice covers the \"VB Hex\" readout: $result"
fi
right=$((mx + mw))
if [ "$right" -lt 1024 ] && ! result=$("$check" compare "$quiet" "$shot" "$out/notice-outside-the-window" \
    "$right" "$my" $((1024 - right)) "$mh"); then
    fault "long notice" "the notice reaches past the window's right edge: $result"
fi

# The notice goes after a few seconds: the window as before it, then on.
notice_gone() {
    park
    "$check" settle "$out/notice-going.png" >/dev/null &&
        "$check" compare "$quiet" "$out/notice-going.png" "$out/notice-going" "$mx" "$my" "$mw" "$mh" >/dev/null
}
came_true 15 notice_gone || fault "long notice" "the window did not come back as it was before the notice"
rm -f "$out"/notice-going*

at 5700 1680
pointer_to "$x" "$y"; xdotool click --repeat 2 --delay 80 1
step "double-click on the swatch"
color_back=$shot

choose_from_file a
about=""
about_up() { about=$(find_window 'About Tintorama'); [ -n "$about" ]; }
came_true 20 about_up || fail "no About window"
step "About open" covered
activate "$about"
xdotool key alt+F4
came_true 10 eval '[ -z "$(find_window "About Tintorama")" ]' || fault "About" "Alt+F4 did not close it"
step "About closed by Alt+F4"

# The picker's folders: twelve levels down by keys; the open folder then
# shows as it does in a picker opened there. (Double-clicks take the same
# way, in the picker's own tests.)
picker=""
picker_up() { picker=$(find_window 'Insert background image'); [ -n "$picker" ]; }
choose_from_file b
came_true 20 picker_up || fail "no picker"
activate "$picker"
read -r kx ky _ _ < <(client_geometry "$picker")
dir_rect() { echo $(($1 + $(px 480))) $(($2 + $(px 1080))) $(px 3375) $(px 1665); }
xdotool key Tab
for level in $(seq 12); do
    xdotool key Down Return
    sleep 0.1
done
step "picker twelve folders down" covered
descended=$shot
read -r dx dy dw dh < <(dir_rect "$kx" "$ky")

# A second program, its picker opened in the deepest folder, and the focus in the folder list.
(
    cd "$deep" || exit 1
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" QT_ENABLE_HIGHDPI_SCALING=0 XDG_RUNTIME_DIR="$work" \
        "$app" >"$work/second.log" 2>&1 &
    echo $! >"$work/second.pid"
)
second_pid=$(cat "$work/second.pid")
second=""
second_up() { second=$(xdotool search --all --onlyvisible --pid "$second_pid" --name '^Tintorama$' 2>/dev/null | head -n1); [ -n "$second" ]; }
came_true 30 second_up || fail "the second program did not start"
activate "$second"
xdotool key alt+f
sleep 0.3
xdotool key b
fresh_picker=""
fresh_up() { fresh_picker=$(xdotool search --all --onlyvisible --pid "$second_pid" --name '^Insert background image$' 2>/dev/null | head -n1); [ -n "$fresh_picker" ]; }
came_true 20 fresh_up || fail "no picker in the second program"
activate "$fresh_picker"
fresh_picker=$(xdotool getactivewindow)
xdotool key Tab
park
"$check" settle "$out/fresh-picker.png" >/dev/null
read -r fx fy _ _ < <(client_geometry "$fresh_picker")
read -r ex ey _ _ < <(dir_rect "$fx" "$fy")
if ! result=$("$check" compare "$descended" "$out/fresh-picker.png" "$out/folders-after-descent" \
    "$dx" "$dy" "$dw" "$dh" "$ex" "$ey"); then
    fault "picker" "the folder list twelve down differs from one opened there: $result"
fi
kill "$second_pid"
wait "$second_pid" 2>/dev/null
step "second program gone" covered

# The picture from the file list's first row.
activate "$picker"
pointer_to $((kx + $(px 1200))) $((ky + $(px 2760) + $(px 120))); xdotool click 1
came_true 20 eval '[ -z "$(find_window "Insert background image")" ]' || fault "picker" "a click on the picture did not apply it"
activate "$mixer"
step "picture background"
# The sliders are whole over a picture, as over a color.
for top in 960 1560 2160; do
    at 120 "$top"
    if ! result=$("$check" compare "$color_back" "$shot" "$out/slider-$top-over-the-picture" \
        "$x" "$y" "$(px 2895)" "$(px 255)"); then
        fault "picture background" "the slider at $top twips differs over the picture from over a color: $result"
    fi
done

# A pick of a black pixel of the desktop.
activate "$mixer"
xdotool key ctrl+shift+c
sleep 0.5
pointer_to 1010 10
sleep 0.3
xdotool click 1
came_true 5 swatch_is 000000 || fault "pick" "the swatch shows #$(at 5700 1680; pixel $x $y) after a pick of black"
step "pick of a black pixel"

# The Norwegian page, larger than the screen at twice the scale: its OK
# button is reached by mouse.
choose_from_file u
chooser=""
came_true 20 eval 'chooser=$(find_window "Please choose your language"); [ -n "$chooser" ]' || fail "no language chooser"
activate "$chooser"
xdotool key n
page=""
came_true 20 eval 'page=$(find_window "Bruk / Koder for WWW"); [ -n "$page" ]' || fail "no Norwegian page"
step "Norwegian page open" covered
read -r cx cy cw ch < <(client_geometry "$page")
if [ $((cy + ch)) -gt 768 ] || [ $((cx + cw)) -gt 1024 ] || [ "$cx" -lt 0 ] || [ "$cy" -lt 0 ]; then
    fault "Norwegian page" "its client area $cw x $ch at $cx,$cy reaches past the screen"
fi
if [ "$ch" -ge "$(px 6525)" ]; then
    ok_y=$((cy + $(px 6127)))
else
    pointer_to $((cx + cw / 2)) $((cy + ch / 2))
    for _ in $(seq 30); do xdotool click 5; done
    ok_y=$((cy + ch - $(px 630)))
fi
ok_x=$((cx + $(px 4147)))
if [ "$ok_x" -gt 1023 ] || [ "$ok_y" -gt 767 ]; then
    fault "Norwegian page" "its OK button, at $ok_x,$ok_y, is off the screen"
else
    pointer_to "$ok_x" "$ok_y"
    xdotool click 1
fi
if ! came_true 10 eval '[ -z "$(find_window "Bruk / Koder for WWW")" ]'; then
    fault "Norwegian page" "a click where its OK button is did not close it"
    activate "$page"
    xdotool key Return
fi
step "Norwegian page closed"

# The mixer's own small windows by their keys, each closed by Escape, which
# gives the mixer back the focus.
# The sanitizer build leaves them out: there the contrast window, as large as
# the screen allows at 1.5, is moved when the test resizes it to draw it afresh.
openers=("ctrl+k Contrast" "ctrl+h Colors")
[ -n "${TINTORAMA_SCREEN_SKIP_SMALL_WINDOWS:-}" ] && { echo "the contrast and Colors windows' steps are left out here"; openers=(); }
for opener in "${openers[@]}"; do
    read -r key title <<<"$opener"
    activate "$mixer"
    xdotool key "$key"
    small=""
    if came_true 10 eval 'small=$(find_window "$title"); [ -n "$small" ]'; then
        place_whole "$small"
        step "$title open" covered "$small"
        activate "$small"
        xdotool key Escape
        came_true 5 eval '[ -z "$(find_window "$title")" ]' || fault "$title" "Escape did not close it"
        came_true 5 active_is "$mixer" || fault "$title" "the mixer is not active once it closed"
        step "$title closed"
    else
        fault "$title" "$key opened no window titled \"$title\""
    fi
done

# A color typed on the line over the swatch.
activate "$mixer"
before=$(visible_windows)
xdotool key ctrl+l
if came_true 5 appeared; then
    xdotool type --delay 30 '#336699'
    xdotool key Return
    came_true 5 swatch_is 336699 || fault "typed #336699" "the swatch shows #$(at 5700 1680; pixel $x $y)"
else
    fault "typed #336699" "Ctrl+L opened no line"
fi
step "typed #336699"

choose_from_file e
expect_end 0 "File, Exit"

if [ ${#faults[@]} -gt 0 ]; then
    echo "FAIL: ${#faults[@]} faults in $steps steps at scale $scale:"
    printf '  %s\n' "${faults[@]}"
    exit 1
fi
echo "PASS: $steps steps at scale $scale, each as drawn afresh"
