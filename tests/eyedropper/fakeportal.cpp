// A stand-in for the desktop portal's eyedropper on a private session bus.
// It owns org.freedesktop.portal.Desktop and answers Screenshot.PickColor as
// told, and says on stdout what it was asked:
//   asked <parent window> <handle token>     closed <request path>
//
// usage: tintorama_fake_portal color R G B   (answers those 0-1 doubles)
//        tintorama_fake_portal cancel        (the user cancelled)
//        tintorama_fake_portal refuse        (the portal says no)
//        tintorama_fake_portal nocolor       (success, without a color)
//        tintorama_fake_portal unknown       (no PickColor: an older portal)
//        tintorama_fake_portal silent        (never replies to the call)
//        tintorama_fake_portal mute          (replies, but never answers)
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTimer>

#include <cstdio>

namespace {

// Travels over D-Bus as a structure of three doubles, signature (ddd).
struct Rgb {
    double r = 0, g = 0, b = 0;
};

// qDBusRegisterMetaType needs this operator and the one below, although this program only sends
// colors. Both must handle the fields in the same order.
QDBusArgument &operator<<(QDBusArgument &arg, const Rgb &c)
{
    arg.beginStructure();
    arg << c.r << c.g << c.b;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, Rgb &c)
{
    arg.beginStructure();
    arg >> c.r >> c.g >> c.b;
    arg.endStructure();
    return arg;
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    // Standard output to a pipe is buffered in blocks; without the flush a waiting reader would
    // not see the line until much later.
    std::fflush(stdout);
}

} // namespace

Q_DECLARE_METATYPE(Rgb)

class Request : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    explicit Request(const QString &path, QObject *parent)
        : QObject(parent),
          m_path(path)
    {
    }

public slots:
    // Callable over D-Bus because the object is registered with ExportAllSlots. Deletion is
    // deferred since the call is still being delivered to this object.
    void Close()
    {
        say(QStringLiteral("closed ") + m_path);
        QDBusConnection::sessionBus().unregisterObject(m_path);
        deleteLater();
    }

private:
    QString m_path;
};

class Screenshot : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    Screenshot(QString mode, Rgb color)
        : m_mode(std::move(mode)),
          m_color(color)
    {
    }

public slots:
    // QtDBus fills in the trailing message parameter itself; callers see only a string and a map
    // of options going in and an object path coming back.
    QDBusObjectPath PickColor(const QString &parentWindow, const QVariantMap &options, const QDBusMessage &message)
    {
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        // The dash stands for an empty parent window, so the line keeps its three words.
        say(QStringLiteral("asked ") + (parentWindow.isEmpty() ? QStringLiteral("-") : parentWindow) + QLatin1Char(' ')
            + token);
        // The sender's unique name becomes a path element: ":1.42" loses its colon and turns into
        // "1_42". With its own token the caller can work out the request path beforehand and
        // listen there before the reply arrives.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (m_mode == QLatin1String("silent")) {
            // A delayed reply keeps QtDBus from sending the return value, so the empty path below
            // never leaves the process.
            message.setDelayedReply(true); // and never sent
            return {};
        }
        if (m_mode == QLatin1String("unknown")) {
            // Without this the caller would be sent a normal reply besides the error.
            message.setDelayedReply(true);
            bus.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method PickColor")));
            return {};
        }
        // Registered before the reply goes out, so that Close already works when the caller learns
        // the path. In "mute" mode the request exists and can be closed, but no Response follows.
        bus.registerObject(path, new Request(path, this), QDBusConnection::ExportAllSlots);
        if (m_mode != QLatin1String("mute")) {
            // The user takes a moment to pick.
            QTimer::singleShot(50, this, [this, path] { answer(path); });
        }
        return QDBusObjectPath(path);
    }

private:
    void answer(const QString &path)
    {
        // The response code is 0 for success, 1 for cancelled by the user and 2 for ended in some
        // other way. "nocolor" matches no branch and so sends 0 with an empty map.
        uint code = 0;
        QVariantMap results;
        if (m_mode == QLatin1String("cancel"))
            code = 1;
        else if (m_mode == QLatin1String("refuse"))
            code = 2;
        else if (m_mode == QLatin1String("color"))
            results.insert(QStringLiteral("color"), QVariant::fromValue(m_color));
        // The signal comes from the request's path, which is how a listener tells its own answer
        // from others.
        QDBusMessage signal =
            QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        QDBusConnection::sessionBus().send(signal);
    }

    QString m_mode;
    Rgb m_color;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Must happen before the first answer; QtDBus cannot marshal an Rgb inside a variant until the
    // type is registered.
    qDBusRegisterMetaType<Rgb>();
    const QStringList args = app.arguments();
    // "color" makes five arguments: the program, the word and three numbers.
    if (args.size() < 2 || (args[1] == QLatin1String("color") && args.size() != 5)) {
        std::fprintf(stderr, "usage: %s color R G B | cancel | refuse | nocolor | unknown | silent | mute\n", argv[0]);
        return 2;
    }
    Rgb color;
    if (args[1] == QLatin1String("color"))
        color = {args[2].toDouble(), args[3].toDouble(), args[4].toDouble()};
    Screenshot screenshot(args[1], color);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is taken, so a client that waits for the name finds
    // the object in place.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &screenshot,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake portal: cannot take the portal's name on the session bus\n");
        return 1;
    }
    // Printed only once the name is owned, so whoever started the program can wait for this line
    // before calling.
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

#include "fakeportal.moc"
