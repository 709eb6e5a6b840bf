/*
 * Settles which windowing platform Qt starts on, and turns a failed start into one plain line on
 * standard error and an exit status. choosePlatform() weighs the command line and the environment,
 * hands its own choice to Qt through QT_QPA_PLATFORM and remembers the platform in requested().
 * While a StartGuard lives, Qt's messages go to holdBack(), which stores them for the guard's
 * destructor to replay; a fatal one ends the process with the line that whatIsMissing() builds. So
 * choosePlatform() has to run before the guard and the QApplication are made.
 */
#include "app/display.h"

#include <QGuiApplication>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace display {

namespace {

QByteArray &requested()
{
    static QByteArray platforms;
    return platforms;
}

// The value of an option given as "-name value" or "--name value".
QByteArray argument(int argc, char **argv, const char *name)
{
    // Stops one short of the end so that argv[i + 1] is there; an option given last, without a
    // value, counts as not given. The first match wins.
    for (int i = 1; i + 1 < argc; ++i) {
        const char *a = argv[i];
        if (a[0] == '-' && a[1] == '-')
            ++a;
        if (a[0] == '-' && std::strcmp(a + 1, name) == 0)
            return argv[i + 1];
    }
    return {};
}

int &statusWhenUnavailable()
{
    static int status = unavailableStatus;
    return status;
}

[[noreturn]] void sayAndEnd(const QString &line)
{
    std::fprintf(stderr, "tintorama: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    // Runs no destructors or exit handlers, as this may be called from within Qt's message handler
    // with the application half built. It need not flush streams either, hence the fflush.
    std::_Exit(statusWhenUnavailable());
}

// A message kept for later. The context's pointers are only good during the handler's call, so the
// texts are copied.
struct Held
{
    QtMsgType type;
    QString text;
    QByteArray file, function, category; // what the context points to
};

std::vector<Held> &held()
{
    static std::vector<Held> messages;
    return messages;
}

QtMessageHandler &previous()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void holdBack(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt aborts once the handler returns from a fatal message, so the process has to end here.
    if (type == QtFatalMsg) {
        // Captures the rest of that line up to its last dot, such as "xcb, wayland". Where the
        // text has no such line the capture is empty, which whatIsMissing() takes as a list not
        // known.
        static const QRegularExpression availableList(QStringLiteral("Available platform plugins are: ([^\\n]*)\\."));
        sayAndEnd(whatIsMissing(requested(), availableList.match(text).captured(1)));
    }
    held().push_back({type, text, context.file, context.function, context.category});
}

QString quoted(const QByteArray &name)
{
    return QLatin1Char('\'') + QString::fromLocal8Bit(name) + QLatin1Char('\'');
}

QByteArray waylandName()
{
    const QByteArray w = qgetenv("WAYLAND_DISPLAY");
    return w.isEmpty() ? QByteArray("wayland-0") : w;
}

// Whether the Wayland compositor's socket is there, as libwayland looks for it;
// asked first because libwayland itself prints when it is not.
bool waylandSocketThere()
{
    QByteArray path = waylandName();
    // An absolute name is used as it is. Otherwise /run/user/1000 and wayland-0 give
    // /run/user/1000/wayland-0.
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + path;
    }
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

const char *const displayHint = "; start it from a desktop session";

} // namespace

void refuseUnusableScale()
{
    // Set but empty, it is unset to Qt too.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        return;
    const QByteArray value = qgetenv("QT_SCALE_FACTOR");
    bool number = false;
    const double factor = value.trimmed().toDouble(&number);
    if (number && factor > 0 && factor <= maxScaleFactor)
        return;
    sayAndEnd(QStringLiteral("QT_SCALE_FACTOR is %1; it takes a number above 0 and at most %2, such as 1, 1.5 or 2, "
                             "or leave it unset")
                  .arg(quoted(value))
                  .arg(maxScaleFactor));
}

void setUnavailableStatus(int status)
{
    statusWhenUnavailable() = status;
}

void choosePlatform(int argc, char **argv)
{
    // As in every X program, the display named on the command line wins over
    // DISPLAY; Qt connects to it, and the lines below name it.
    const QByteArray x = argument(argc, argv, "display");
    if (!x.isEmpty())
        qputenv("DISPLAY", x);
    QByteArray platform = argument(argc, argv, "platform");
    if (platform.isEmpty())
        platform = qgetenv("QT_QPA_PLATFORM");
    // A platform the user named is not changed, only remembered for the message; Qt reads the
    // option or the variable itself.
    if (!platform.isEmpty()) {
        requested() = platform;
        if ((platform == "wayland" || platform == "wayland-egl") && !waylandSocketThere())
            sayAndEnd(whatIsMissing(platform, {}));
        return;
    }
    // WAYLAND_DISPLAY has to be set here, though waylandSocketThere() alone would fall back on
    // wayland-0. With both displays, "xcb;wayland" makes Qt try X11 first and Wayland if that
    // fails.
    const bool wayland = !qgetenv("WAYLAND_DISPLAY").isEmpty() && waylandSocketThere();
    if (!qgetenv("DISPLAY").isEmpty())
        platform = wayland ? "xcb;wayland" : "xcb";
    else if (wayland)
        platform = "wayland";
    else if (!qgetenv("WAYLAND_DISPLAY").isEmpty())
        sayAndEnd(whatIsMissing("wayland", {}));
    else
        sayAndEnd(QStringLiteral("no display to show the windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)")
                  + QLatin1String(displayHint));
    requested() = platform;
    qputenv("QT_QPA_PLATFORM", platform);
}

// Gives one reason for each entry of the list, joined with "and". For "xcb;wayland" with
// DISPLAY=:0 it says that it cannot connect to the display ':0' and cannot connect to the Wayland
// display, then adds the hint once.
QString whatIsMissing(const QByteArray &platforms, const QString &available)
{
    const QStringList known = available.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    QStringList missing;
    bool noDisplay = false;
    for (const QByteArray &entry : platforms.split(';')) {
        // What follows a colon is options for the plugin, not part of its name.
        const qsizetype options = entry.indexOf(':');
        const QByteArray name = (options < 0 ? entry : entry.first(options)).trimmed();
        if (name.isEmpty())
            continue;
        if (!known.isEmpty() && !known.contains(QString::fromLocal8Bit(name))) {
            missing << QStringLiteral("there is no platform %1 (there are: %2)").arg(quoted(name), available);
        } else if (name == "xcb") {
            const QByteArray x = qgetenv("DISPLAY");
            missing << (x.isEmpty() ? QStringLiteral("cannot connect to an X display: DISPLAY is not set")
                                    : QStringLiteral("cannot connect to the display %1").arg(quoted(x)));
            noDisplay = true;
        } else if (name.startsWith("wayland")) {
            missing << QStringLiteral("cannot connect to the Wayland display %1").arg(quoted(waylandName()));
            noDisplay = true;
        } else {
            missing << QStringLiteral("the platform %1 could not start").arg(quoted(name));
        }
    }
    // Reached when the list holds only empty names, such as ";", so that the line is never blank.
    if (missing.isEmpty())
        missing << QStringLiteral("the platform %1 could not start").arg(quoted(platforms));
    return missing.join(QStringLiteral(" and ")) + (noDisplay ? QLatin1String(displayHint) : QLatin1String());
}

// Needs the QGuiApplication to exist, as there are no screens to list before.
void requireScreen()
{
    if (QGuiApplication::screens().isEmpty())
        sayAndEnd(QStringLiteral("the platform %1 has no screen to show the windows on")
                      .arg(quoted(QGuiApplication::platformName().toLocal8Bit())));
}

StartGuard::StartGuard()
{
    previous() = qInstallMessageHandler(holdBack);
}

StartGuard::~StartGuard()
{
    // Restored before the replay, so that messages passed on or raised now do not land in held()
    // while the loop walks it.
    qInstallMessageHandler(previous());
    for (const Held &m : held()) {
        // Empty texts go back to null pointers, which stand for an unknown place in a message
        // context. The source line was not kept, hence 0.
        const QMessageLogContext context(m.file.isEmpty() ? nullptr : m.file.constData(), 0,
                                         m.function.isEmpty() ? nullptr : m.function.constData(),
                                         m.category.isEmpty() ? nullptr : m.category.constData());
        if (previous())
            previous()(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
    // Emptied so that a later guard does not replay these messages again.
    held().clear();
}

} // namespace display
