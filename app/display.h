#pragma once

#include <QByteArray>
#include <QString>

// Which windowing platform the program starts on, and the one line it says
// when it cannot start on any.
namespace display {

// The exit status when there is no display to show the windows on.
constexpr int unavailableStatus = 69;

// The largest QT_SCALE_FACTOR taken: more makes windows larger than any screen.
constexpr double maxScaleFactor = 10;

// Ends the process with one plain line when QT_SCALE_FACTOR is set to what no
// window can be drawn at: not a number, 0 or less, or above maxScaleFactor.
void refuseUnusableScale();

// Another exit status for that case, for the commands that need a display;
// set before choosePlatform.
void setUnavailableStatus(int status);

// Where the user named no platform (-platform, QT_QPA_PLATFORM), prefers X11
// wherever an X display is there, XWayland included: the windows' places, the
// mixer window kept off the taskbar and its dragging by the background need
// what X11 lets a program do and Wayland does not; and the title bars and
// message boxes are the window manager's own there. Wayland alone is used
// where there is no X display. Prints the one line and ends the process when
// there is neither.
void choosePlatform(int argc, char **argv);

// Holds back Qt's messages while the platform starts: if it starts they are
// passed on as they came; if it fails the process ends with one plain line
// and unavailableStatus instead of Qt's abort.
class StartGuard
{
public:
    StartGuard();
    ~StartGuard();
    StartGuard(const StartGuard &) = delete;
    StartGuard &operator=(const StartGuard &) = delete;
};

// Ends the process with one plain line when the platform started but has no
// screen to show the windows on (a frame buffer that is not there).
void requireScreen();

// The line for a platform that did not start; "available" is the list of
// platform plugins Qt found, comma-separated, or empty when unknown.
QString whatIsMissing(const QByteArray &platforms, const QString &available);

} // namespace display
