#!/usr/bin/env python3
"""What a screen reader gets from the running program over AT-SPI.

Run by atspi_session.sh, which starts the program on a private X server, a
private session bus and its accessibility bus. Checks the accessibility tree
(roles, names, the text of every readout), the events of one slider key, of a
paste and of the paste notice, the swatch's action, each window's role, the
focus after each window closes, the picker's file list and folder tree, and
the contrast window and the Colors window's history.
"""

import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Newer bindings rename some calls; the old names still work.
warnings.filterwarnings("ignore", category=DeprecationWarning)

started = time.monotonic()
failures = []


def check(ok, what):
    print(("ok:   " if ok else "FAIL: ") + what, f"[{time.monotonic() - started:.1f}s]")
    if not ok:
        failures.append(what)
    return ok


def fatal(what):
    print("FAIL: " + what)
    failures.append(what)
    finish()


def finish():
    print()
    if failures:
        print(f"{len(failures)} check(s) FAILED: " + "; ".join(failures))
        sys.exit(1)
    print("PASS")
    sys.exit(0)


# --- events ---------------------------------------------------------------

class Heard:
    def __init__(self, event):
        self.type = event.type
        self.detail1 = event.detail1
        self.data = event.any_data if isinstance(event.any_data, (str, int)) else None
        try:
            self.role = event.source.get_role_name()
            self.name = event.source.get_name()
        except GLib.Error:
            self.role, self.name = None, None

    def __repr__(self):
        return f"{self.type}({self.role} '{self.name}', {self.detail1}, {self.data!r})"


heard = []


def on_event(event):
    heard.append(Heard(event))


listener = Atspi.EventListener.new(on_event)
for kind in ("object:text-changed", "object:state-changed:showing", "object:state-changed:focused",
             "object:property-change:accessible-value", "object:property-change:accessible-name",
             "focus:", "window:activate"):
    listener.register(kind)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(condition, seconds=10.0):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        try:
            result = condition()
        except GLib.Error:
            result = None
        if result:
            return result
        if time.monotonic() > end:
            return None
        time.sleep(0.05)


def quiet(seconds=0.4):
    """Lets the events of the last action arrive, then forgets every event heard."""
    pump(seconds)
    heard.clear()


def heard_of(prefix, role=None, name=None):
    return [h for h in heard if h.type.startswith(prefix) and (role is None or h.role == role)
            and (name is None or h.name == name)]


# --- the tree -------------------------------------------------------------

def children(acc):
    try:
        return [c for c in (acc.get_child_at_index(i) for i in range(acc.get_child_count())) if c]
    except GLib.Error:
        return []


def walk(acc, depth=0):
    yield acc
    if depth < 12:
        for c in children(acc):
            yield from walk(c, depth + 1)


def find(root, role=None, name=None):
    for acc in walk(root):
        try:
            if (role is None or acc.get_role_name() == role) and (name is None or acc.get_name() == name):
                return acc
        except GLib.Error:
            pass
    return None


def text_of(acc):
    t = acc.get_text_iface()
    return None if t is None else Atspi.Text.get_text(t, 0, -1)


def showing(acc):
    return acc.get_state_set().contains(Atspi.StateType.SHOWING)


def application():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == "Tintorama":
            return app
    return None


def window(title):
    """The shown top-level window with that title."""
    app = application()
    if not app:
        return None
    for w in children(app):
        try:
            if w.get_name() == title and showing(w):
                return w
        except GLib.Error:
            pass
    return None


# --- the keyboard and the clipboard ---------------------------------------

def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)


def activate(title):
    # The reader may hear of a window before the X server has mapped it, more
    # so on a loaded machine.
    end = time.monotonic() + 20
    while True:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                             capture_output=True, text=True).stdout.split()
        if ids or time.monotonic() > end:
            break
        time.sleep(0.1)
    if not ids:
        fatal(f"no X window titled '{title}' within 20 s")
    subprocess.run(["timeout", "20", "xdotool", "windowactivate", "--sync", ids[0]], check=False,
                   capture_output=True)


def set_clipboard(text):
    # xclip stays in the background to serve the clipboard until another owner takes it.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text, text=True, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# --- the checks -----------------------------------------------------------

# The bridge sends only events some listener asked the registry for; let the
# program hear of the listeners before anything happens.
app = wait_for(lambda: application() if window("Tintorama") else None, 60)
if not app:
    fatal("the program never appeared on the accessibility bus")
mixer = window("Tintorama")
activate("Tintorama")
# The program learns of the listeners a moment after they register (longer
# in a sanitized build): a key on the red slider, taken back, tells when.
# Qt's bridge asks the registry for the listeners it has and only then
# subscribes to news of more, so a listener that registers in between goes
# unheard (on a busy machine, when the program and this check start
# together); registering the value listener again is news it hears.
for attempt in range(20):
    key("Right", "Left")
    if wait_for(lambda: heard_of("object:property-change:accessible-value", "scroll bar", "Red"), 1.0):
        break
    if attempt % 4 == 3:
        listener.deregister("object:property-change:accessible-value")
        listener.register("object:property-change:accessible-value")
else:
    fatal("the program raised no event for a slider key")
quiet()

check(mixer.get_role_name() == "frame", f"the mixer window is a frame (it is a {mixer.get_role_name()})")

readouts = {"Red value": "", "Green value": "", "Blue value": "", "VB hex code": "", "Web hex code": "",
            "Mixed color swatch": ""}
sliders = {}
for channel in ("Red", "Green", "Blue"):
    bar = find(mixer, "scroll bar", channel)
    check(bar is not None, f"slider {channel} is a scroll bar named '{channel}'")
    if bar:
        value = bar.get_value_iface()
        check(value is not None and (Atspi.Value.get_minimum_value(value), Atspi.Value.get_maximum_value(value))
              == (0.0, 255.0), f"slider {channel} gives its value from 0 to 255")
        sliders[channel] = bar
labels = {}
for name in readouts:
    acc = find(mixer, "label", name)
    check(acc is not None, f"readout '{name}' is a label")
    if acc:
        check("Text" in acc.get_interfaces(), f"readout '{name}' offers its text")
        labels[name] = acc
if len(labels) < len(readouts) or len(sliders) < 3:
    finish()
for acc in walk(mixer):
    if acc.get_role_name() == "label":
        check(text_of(acc) is not None, f"label '{acc.get_name()}' offers its text")

# One step of the red slider.
key("Right")
wait_for(lambda: text_of(labels["Red value"]) == "1", 5)
pump(0.8)
check(text_of(labels["Red value"]) == "1", "after one Right the red readout reads '1'")
expected = {"Red value": "1", "VB hex code": "1", "Web hex code": "010000", "Mixed color swatch": "#010000"}
for name, text in expected.items():
    check(text_of(labels[name]) == text, f"'{name}' reads '{text}' (it reads {text_of(labels[name])!r})")
    inserted = [h.data for h in heard_of("object:text-changed:insert", "label", name)]
    check(inserted == [text], f"one Right raised one text insertion '{text}' on '{name}' (heard {inserted})")
check(heard_of("object:property-change:accessible-value", "scroll bar", "Red") != [],
      "one Right raised a value change on the red slider")
check(not heard_of("object:text-changed", "label", "Green value"), "the green readout stayed quiet")
check(not heard_of("object:state-changed:showing"), "one Right announced nothing on top "
      f"(heard {heard_of('object:state-changed:showing')})")
quiet()

# The swatch's action sets the background, as its double-click does.
swatch = labels["Mixed color swatch"]
action = swatch.get_action_iface()
names = [Atspi.Action.get_action_name(action, i) for i in range(Atspi.Action.get_n_actions(action))] if action else []
check("Set as background" in names, f"the swatch offers 'Set as background' (it offers {names})")
check(not swatch.get_state_set().contains(Atspi.StateType.FOCUSABLE), "the swatch takes no focus")
if "Set as background" in names:
    i = names.index("Set as background")
    check(Atspi.Action.get_key_binding(action, i) == "Ctrl+B", "the action's key is Ctrl+B")
    Atspi.Action.do_action(action, i)
    active = wait_for(lambda: find(mixer, "label", "Active background color"), 5)
    active = wait_for(lambda: active if active and showing(active) else None, 5)
    check(active is not None and text_of(active) == "010000",
          "after the action the active background code shows and reads '010000'")
    notes = [h.name for h in heard_of("object:state-changed:showing", "notification") if h.detail1 == 1]
    check(notes == ["Active background color 010000"],
          f"the action is announced once, as 'Active background color 010000' (heard {notes})")
quiet()

# A paste moves three sliders and is heard as one notification.
set_clipboard("#0A141E")
activate("Tintorama")
quiet(0.3)
key("ctrl+v")
wait_for(lambda: text_of(labels["Web hex code"]) == "0A141E", 5)
pump(0.8)
for name, text in {"Red value": "10", "Green value": "20", "Blue value": "30", "VB hex code": "1E140A",
                   "Web hex code": "0A141E", "Mixed color swatch": "#0A141E"}.items():
    check(text_of(labels[name]) == text, f"after the paste '{name}' reads '{text}' (it reads {text_of(labels[name])!r})")
notes = [h for h in heard_of("object:state-changed:showing", "notification") if h.detail1 == 1]
check([h.name for h in notes] == ["Web hex code 0A141E"],
      f"the paste is announced once, as a notification 'Web hex code 0A141E' (heard {notes})")
quiet()

set_clipboard("no color at all")
activate("Tintorama")
quiet(0.3)
key("ctrl+v")
wait_for(lambda: heard_of("object:state-changed:showing", "notification"), 5)
pump(0.5)
notes = [h for h in heard_of("object:state-changed:showing", "notification") if h.detail1 == 1]
check([h.name for h in notes] == ["Not a color: no color at all"],
      f"the notice is heard as a notification 'Not a color: no color at all' (heard {notes})")
check(text_of(labels["Web hex code"]) == "0A141E", "text that is no color leaves the mix as it was")
quiet()


def focus_returns(closed):
    """After a window closes, the mixer is activated and a control of it has the focus."""
    def focused():
        return [h for h in heard if h.type.startswith("focus:") or
                (h.type == "object:state-changed:focused" and h.detail1 == 1)]

    def activated():
        return [h for h in heard if h.type == "window:activate"]

    # On a loaded machine the window manager's activation and the focus may
    # come a while after the window has gone.
    wait_for(lambda: any(h.name == "Tintorama" for h in activated()) and focused() and
             focused()[-1].role == "scroll bar", 10)
    pump(0.2)
    got = focused()
    activated = activated()
    check(any(h.name == "Tintorama" for h in activated),
          f"after {closed} closes the mixer window is activated (heard {activated})")
    check(bool(got) and got[-1].role == "scroll bar",
          f"after {closed} closes a slider of the mixer has the focus (heard {got})")


def open_window(menu_key, title):
    activate("Tintorama")
    quiet(0.3)
    key("alt+f")
    pump(0.3)
    key(menu_key)
    w = wait_for(lambda: window(title), 10)
    if not w:
        fatal(f"File, {menu_key} opened no window '{title}'")
    pump(0.3)
    return w


def open_by_key(shortcut, title):
    activate("Tintorama")
    quiet(0.3)
    key(shortcut)
    w = wait_for(lambda: window(title), 10)
    if not w:
        named = "+".join(part.capitalize() for part in shortcut.split("+"))
        fatal(f"{named} opened no window '{title}'")
    pump(0.5)
    return w


def close_window(title, *keys):
    heard.clear()
    key(*keys)
    if not wait_for(lambda: window(title) is None, 10):
        fatal(f"'{title}' did not close")


# Each window: its role, its words, and the focus after it closes.
about = open_window("a", "About Tintorama")
check(about.get_role_name() == "dialog", f"About is a dialog (it is a {about.get_role_name()})")
words = [text_of(acc) for acc in walk(about) if acc.get_role_name() == "label"]
check("Version 1.02 Spring 1998" in words, f"About's version line can be read (read {words})")
close_window("About Tintorama", "alt+o")
focus_returns("About")

for menu_key, title in (("h", "How to use the Tintorama"), ("c", "Colors and  colorsystems")):
    page = open_window(menu_key, title)
    check(page.get_role_name() == "dialog", f"'{title}' is a dialog (it is a {page.get_role_name()})")
    check(any(text_of(acc) for acc in walk(page) if acc.get_role_name() == "label"),
          f"'{title}' has text to read")
    close_window(title, "alt+o")
    focus_returns(f"'{title}'")

for choice, title in (("alt+e", "Usage / HTML tags"), ("alt+n", "Bruk / Koder for WWW")):
    chooser = open_window("u", "Please choose your language")
    check(chooser.get_role_name() == "dialog", f"the language chooser is a dialog (it is a {chooser.get_role_name()})")
    heard.clear()
    key(choice)
    page = wait_for(lambda: window(title), 10)
    if not page:
        fatal(f"the chooser's {choice} opened no '{title}'")
    check(page.get_role_name() == "dialog", f"'{title}' is a dialog (it is a {page.get_role_name()})")
    pump(0.5)
    # Each page says which language its words are in.
    languages = {Atspi.Text.get_text_attribute_value(acc.get_text_iface(), 0, "language")
                 for acc in walk(page) if acc.get_role_name() == "label" and acc.get_text_iface()}
    if title.startswith("Bruk"):
        check(languages == {"nb"}, f"'{title}' gives its words' language as nb (gave {languages})")
    else:
        check(languages <= {None, ""}, f"'{title}' names no other language for its words (gave {languages})")
    close_window(title, "alt+o")
    focus_returns(f"'{title}'")

# The picker: the folder tree, the file list's focused file, a picture applied.
picker = open_window("b", "Insert background image")
check(picker.get_role_name() == "dialog", f"the picker is a dialog (it is a {picker.get_role_name()})")
tree = find(picker, "tree", "Folders") or find(picker, "tree table", "Folders")
check(tree is not None, "the picker has a folder tree named 'Folders'")
if tree:
    # Qt 6.4's bridge gives a tree's entries as table cells, and publishes no
    # level attribute: each entry says its level in its description.
    items = [acc for acc in walk(tree) if acc.get_role_name() in ("tree item", "table cell")]
    levels = [acc.get_attributes().get("level") or
              (acc.get_description()[6:] if acc.get_description().startswith("level ") else None) for acc in items]
    check(bool(items) and all(level is not None for level in levels),
          f"each folder item gives its level (levels {levels})")
    check(any(acc.get_state_set().contains(Atspi.StateType.EXPANDED) for acc in items),
          "an open folder says it is expanded")

files = find(picker, "list", "Picture files")
check(files is not None, "the picker has a list named 'Picture files'")
heard.clear()
for _ in range(3):  # Forget it!, then the folders, then the files
    if wait_for(lambda: files.get_state_set().contains(Atspi.StateType.FOCUSED) or
                any(h.role == "list item" for h in heard_of("focus:")), 0.8):
        break
    key("Tab")
pump(0.8)
focused = [h for h in heard if h.type.startswith("focus:")]
check(bool(focused) and focused[-1].role == "list item" and focused[-1].name == "first.jpg",
      f"Tab into the file list gives the focus to its first file 'first.jpg' (heard {focused})")
key("Down")
if not wait_for(lambda: window("Insert background image") is None, 10):
    fatal("Down in the file list applied no picture")
focus_returns("the picker")

# The Colors window, by its key: a dialog whose history list reads each color
# taken (the paste and the background above) as its code and how it came.
colors = open_by_key("ctrl+h", "Colors")
check(colors.get_role_name() == "dialog", f"the Colors window is a dialog (it is a {colors.get_role_name()})")
history = find(colors, "list", "History, newest first")
check(history is not None, "the Colors window has a list named 'History, newest first'")
if history:
    entries = [acc.get_name() for acc in walk(history) if acc.get_role_name() == "list item"]
    check(len(entries) >= 2 and entries[0].startswith("#0A141E pasted") and entries[1].startswith("#010000 background"),
          f"the history reads the paste, then the background, newest first (it reads {entries[:3]})")
buttons = {acc.get_name() for acc in walk(colors) if acc.get_role_name() == "push button"}
check({"Take", "Copy", "Add to palette", "Remove", "Clear history…"} <= buttons,
      f"the history's buttons are named by their captions (found {sorted(buttons)})")
tabs = {acc.get_name() for acc in walk(colors) if acc.get_role_name() == "page tab"}
check({"History", "Palettes"} <= tabs, f"the window's tabs are History and Palettes (found {sorted(tabs)})")
close_window("Colors", "Escape")
focus_returns("the Colors window")

picture = find(mixer, "image")
check(picture is not None and picture.get_name() == "Background picture",
      "the background picture is an image named 'Background picture'")
if picture:
    # The first Down takes the file the cursor stands on: the first.
    applied = ["first.jpg"]
    check(picture.get_description() in applied and showing(picture),
          f"the shown picture is described by its file name (it says '{picture.get_description()}')")

# The contrast window: opened by its key, a dialog whose figures can be read
# and whose buttons say what they take; Escape gives the mixer its focus back.
contrast = open_by_key("ctrl+k", "Contrast")
check(contrast.get_role_name() == "dialog", f"the contrast window is a dialog (it is a {contrast.get_role_name()})")
labels = [t for t in (text_of(acc) or acc.get_name() for acc in walk(contrast) if acc.get_role_name() == "label")
          if t]
check(any(w.endswith(":1") for w in labels) and any(w.startswith("Lc ") for w in labels),
      f"the contrast window's WCAG ratio and APCA Lc can be read (read {labels})")


def take_buttons():
    return [acc.get_name() for acc in walk(window("Contrast") or contrast)
            if acc.get_role_name() == "push button" and acc.get_name().startswith(("Take text color #", "No text"))]


named = wait_for(take_buttons, 10)
check(bool(named) and len(named) == 7, f"each level's button names the color it takes (heard {named})")
close_window("Contrast", "Escape")
focus_returns("the contrast window")

finish()
