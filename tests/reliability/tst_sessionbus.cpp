// Asking the session bus whether it answers, before anything of Qt's waits on
// it: against stand-ins that are silent, answer part of the way, turn the
// program away or answer, and against a real dbus-daemon where there is one.

#include "app/sessionbus.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

using sessionbus::Bus;

// Lets a Bus value sit in a QVariant, which is how the rows of the data table hand it to QFETCH.
Q_DECLARE_METATYPE(Bus)

namespace {

enum class Stand { Silent, AuthOnly, ClosesAtOnce, Rejects, Answers };

// A listener on a unix socket that treats the one connection it takes as told.
class StandIn
{
public:
    // Binds and listens before the thread starts, so once the constructor has returned with ok()
    // true, a connect() is queued by the kernel even if serve() has not reached accept() yet.
    StandIn(const QByteArray &path, bool abstract, Stand how) : m_how(how)
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts after a leading zero byte. The address was zeroed above, so
        // skipping one byte is enough; a path starts at byte 0.
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.constData(), size_t(path.size()));
        // The one byte added is the closing zero of a path or the leading zero of an abstract
        // name. The length must be exact for the latter, since every byte counted belongs to the
        // name: 10 characters give the offset plus 11.
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
        m_ok = ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(m_listener, 4) == 0;
        m_thread = std::thread([this] { serve(); });
    }
    ~StandIn()
    {
        // The order matters: the flag ends the loops of serve(), the join waits for it to leave,
        // and only then is the listener closed, so the thread never polls a descriptor that is
        // gone.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    bool ok() const { return m_ok; }

private:
    // Waits for bytes until the stand-in is stopped; false then.
    bool readUntil(int fd, std::string &got, const char *what)
    {
        // The text gathered is the caller's and is kept between calls. If the client sends its
        // handshake and the Hello call in one go, the second call finds "Hello" without waiting
        // for more bytes.
        while (got.find(what) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (m_stop)
                return false;
            // Waits in steps of 50 ms so that a stop is noticed soon; a timeout or an interrupted
            // poll just goes round again.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // Zero means the client hung up, a negative value an error; either way the text can no
            // longer come.
            if (n <= 0)
                return false;
            got.append(buffer, size_t(n));
        }
        return true;
    }

    void serve()
    {
        int client = -1;
        while (!m_stop && client < 0) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                client = ::accept(m_listener, nullptr, nullptr);
        }
        if (client < 0)
            return;
        std::string got;
        switch (m_how) {
        case Stand::Silent:
            break;
        case Stand::ClosesAtOnce:
            ::close(client);
            // Forgets the descriptor, so that the close at the end does not hit a number that
            // another thread may have been given since.
            client = -1;
            break;
        case Stand::Rejects:
            if (readUntil(client, got, "\r\n"))
                ::send(client, "REJECTED EXTERNAL\r\n", 19, MSG_NOSIGNAL);
            break;
        case Stand::AuthOnly:
        case Stand::Answers:
            // Both parts accept the handshake with the same line of 37 bytes: "OK ", 32 hex digits
            // and the line end. Only Answers goes on to wait for the Hello call.
            if (readUntil(client, got, "\r\n"))
                ::send(client, "OK 0123456789abcdef0123456789abcdef\r\n", 37, MSG_NOSIGNAL);
            if (m_how == Stand::Answers && readUntil(client, got, "Hello")) {
                // A method return's fixed header, as far as the probe reads.
                const char header[16] = {'l', 2, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
                ::send(client, header, sizeof header, MSG_NOSIGNAL);
            }
            break;
        }
        // Keeps the connection open after the part is played. Closing it here would turn silence
        // into a hang-up, which is a different case.
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (client >= 0)
            ::close(client);
    }

    Stand m_how;
    int m_listener = -1;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

constexpr int timeoutMs = 400;

} // namespace

class tst_SessionBus : public QObject
{
    Q_OBJECT

private slots:
    void probeTellsWhatTheBusDoes_data();
    void probeTellsWhatTheBusDoes();
    void realBusAnswers();
};

void tst_SessionBus::probeTellsWhatTheBusDoes_data()
{
    QTest::addColumn<Stand>("stand");
    QTest::addColumn<bool>("abstract");
    // %1 is the stand-in's address.
    QTest::addColumn<QString>("addresses");
    QTest::addColumn<Bus>("bus");

    const QString at = QStringLiteral("unix:path=%1");
    QTest::newRow("silent") << Stand::Silent << false << at << Bus::Silent;
    QTest::newRow("answers the handshake only") << Stand::AuthOnly << false << at << Bus::Silent;
    QTest::newRow("closes at once") << Stand::ClosesAtOnce << false << at << Bus::TurnsAway;
    QTest::newRow("rejects this user") << Stand::Rejects << false << at << Bus::TurnsAway;
    QTest::newRow("answers") << Stand::Answers << false << at << Bus::Answers;
    QTest::newRow("silent, abstract") << Stand::Silent << true << QStringLiteral("unix:abstract=%1,guid=0123")
                                      << Bus::Silent;
    QTest::newRow("nothing at the first address, the second silent")
        << Stand::Silent << false << QStringLiteral("unix:path=/nonexistent/bus;unix:path=%1") << Bus::Silent;
    QTest::newRow("the first address answers, the second not asked")
        << Stand::Answers << false << QStringLiteral("unix:path=%1;unix:path=/nonexistent/bus") << Bus::Answers;
    QTest::newRow("nothing there") << Stand::Silent << false << QStringLiteral("unix:path=/nonexistent/bus")
                                   << Bus::Unreachable;
    QTest::newRow("a transport left to libdbus") << Stand::Silent << false
                                                 << QStringLiteral("tcp:host=localhost,port=1") << Bus::Answers;
    QTest::newRow("garbage") << Stand::Silent << false << QStringLiteral("no address") << Bus::Unreachable;
}

void tst_SessionBus::probeTellsWhatTheBusDoes()
{
    QFETCH(Stand, stand);
    QFETCH(bool, abstract);
    QFETCH(QString, addresses);
    QFETCH(Bus, bus);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name with a blank, written escaped in the address.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("the bus")));
    const StandIn standIn(path, abstract, stand);
    QVERIFY(standIn.ok());
    // Slashes stay as they are and the blank becomes %20, so the name ends in "/the%20bus" while
    // the socket itself is bound to the plain path.
    const QByteArray escaped = path.toPercentEncoding("/");

    QElapsedTimer took;
    took.start();
    QCOMPARE(sessionbus::probe(addresses.toUtf8().replace("%1", escaped), timeoutMs), bus);
    // Never longer than asked, with room for a busy machine.
    QVERIFY2(took.elapsed() < timeoutMs + 1000, qPrintable(QString::number(took.elapsed())));
}

// The handshake and the Hello call as a real bus takes them.
void tst_SessionBus::realBusAnswers()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("skipped: needs dbus-daemon");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
    QProcess bus;
    // With --nofork the daemon stays the child that QProcess started, so kill() below reaches it.
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                       QStringLiteral("--address=") + address});
    QVERIFY(bus.waitForStarted(5000));
    // The daemon prints its address once it listens; probing before that could find no socket.
    QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine() || bus.waitForReadyRead(100), 10000);
    QElapsedTimer took;
    took.start();
    QCOMPARE(sessionbus::probe(address.toUtf8(), 5000), Bus::Answers);
    qInfo("a real bus answered the probe in %lld us", took.nsecsElapsed() / 1000);
    bus.kill();
    bus.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(tst_SessionBus)
#include "tst_sessionbus.moc"
