#pragma once

namespace ui {

enum class ClipboardOwner {
    Answered, // the program holding the clipboard answered, or it is this one
    None,     // no program holds the clipboard
    Silent,   // a program holds it but did not answer in time
};

// Asks the program holding the clipboard once for the list of forms it offers
// and waits at most timeoutMs for its answer, on a connection of its own so
// that nothing else of this program waits with it. Qt's own clipboard read
// waits for each of several requests in turn when that program has stopped;
// asking first keeps a stopped program from freezing the window.
// Off X11 it asks nothing and gives Answered.
ClipboardOwner probeClipboardOwner(int timeoutMs);

} // namespace ui
