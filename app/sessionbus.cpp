#include "app/sessionbus.h"

#include <QDeadlineTimer>
#include <QList>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sessionbus {

namespace {

constexpr int probeMilliseconds = 1000;

// What libdbus connects to where DBUS_SESSION_BUS_ADDRESS is unset.
QByteArray defaultAddress()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray path = runtime + "/bus";
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    return "unix:path=" + path;
}

// A value of an address, with its %XX escapes undone.
QByteArray unescaped(const QByteArray &value)
{
    return QByteArray::fromPercentEncoding(value);
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

enum class Step { Done, Closed, TimedOut };

// Waits for the socket to be ready for `events` until the deadline.
Step await(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return Step::TimedOut;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Step::Closed;
        if (n == 0)
            return Step::TimedOut;
        if (p.revents & events)
            return Step::Done;
        return Step::Closed; // hung up or failed
    }
}

Step sendAll(int fd, const std::string &bytes, const QDeadlineTimer &deadline)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const Step ready = await(fd, POLLOUT, deadline);
        if (ready != Step::Done)
            return ready;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return Step::Closed;
        sent += size_t(n);
    }
    return Step::Done;
}

// Reads until `enough` says the bytes so far will do.
template <class Enough>
Step receive(int fd, std::string &into, Enough enough, const QDeadlineTimer &deadline)
{
    while (!enough(into)) {
        const Step ready = await(fd, POLLIN, deadline);
        if (ready != Step::Done)
            return ready;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return Step::Closed;
        into.append(buffer, size_t(n));
        if (into.size() > 64 * 1024)
            return Step::Done;
    }
    return Step::Done;
}

// The bus's Hello call, as D-Bus writes a method call: little-endian, with its
// path, interface, member and destination in the header and no body.
std::string helloMessage()
{
    std::string m;
    auto align = [&m](size_t n) {
        while (m.size() % n)
            m.push_back('\0');
    };
    auto u32 = [&m](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m.push_back(char(v >> (8 * i) & 0xFF));
    };
    // Little-endian, a method call, no flags, version 1.
    for (const char c : {'l', '\x01', '\0', '\x01'})
        m.push_back(c);
    u32(0); // body length
    u32(1); // serial
    const size_t lengthAt = m.size();
    u32(0); // header fields' length, filled in below
    align(8);
    const size_t fieldsStart = m.size();
    auto field = [&](char code, char type, const char *value) {
        align(8);
        m.push_back(code);
        m.push_back('\x01'); // a signature of one type
        m.push_back(type);
        m.push_back('\0');
        align(4);
        u32(uint32_t(std::strlen(value)));
        m += value;
        m.push_back('\0');
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    field(6, 's', "org.freedesktop.DBus");
    const uint32_t fieldsLength = uint32_t(m.size() - fieldsStart);
    for (int i = 0; i < 4; ++i)
        m[lengthAt + size_t(i)] = char(fieldsLength >> (8 * i) & 0xFF);
    align(8);
    return m;
}

// One unix socket address; Unreachable when nothing takes the connection.
Bus probeSocket(const QByteArray &path, bool abstract, const QDeadlineTimer &deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype room = qsizetype(sizeof address.sun_path) - (abstract ? 1 : 0) - 1;
    if (path.isEmpty() || path.size() > room)
        return Bus::Unreachable;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.constData(), size_t(path.size()));
    const socklen_t length =
        socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + size_t(path.size()) + (abstract ? 0 : 1));

    Fd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return Bus::Unreachable;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        // A listener whose queue is full: libdbus's own connect would wait on it.
        if (errno == EAGAIN || errno == EINPROGRESS)
            return Bus::Silent;
        return Bus::Unreachable;
    }

    // Authenticated as this user, by the socket's credentials.
    const std::string uid = std::to_string(::getuid());
    std::string auth("\0AUTH EXTERNAL ", 15);
    for (const char c : uid) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", unsigned(static_cast<unsigned char>(c)));
        auth += hex;
    }
    auth += "\r\n";
    std::string reply;
    auto line = [](const std::string &s) { return s.find("\r\n") != std::string::npos; };
    Step step = sendAll(socket.fd, auth, deadline);
    if (step == Step::Done)
        step = receive(socket.fd, reply, line, deadline);
    if (step == Step::TimedOut)
        return Bus::Silent;
    if (step == Step::Closed || reply.compare(0, 3, "OK ") != 0)
        return Bus::TurnsAway;

    step = sendAll(socket.fd, "BEGIN\r\n" + helloMessage(), deadline);
    std::string answer;
    // A message's fixed header is sixteen bytes.
    if (step == Step::Done)
        step = receive(socket.fd, answer, [](const std::string &s) { return s.size() >= 16; }, deadline);
    if (step == Step::TimedOut)
        return Bus::Silent;
    // The first message back: the return of Hello (type 2), or an error (3).
    if (step == Step::Closed || answer.size() < 16 || (answer[0] != 'l' && answer[0] != 'B'))
        return Bus::TurnsAway;
    return answer[1] == 2 ? Bus::Answers : Bus::TurnsAway;
}

} // namespace

Bus probe(const QByteArray &addresses, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (const QByteArray &entry : addresses.split(';')) {
        const qsizetype colon = entry.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray transport = entry.left(colon);
        QByteArray path, abstract;
        for (const QByteArray &pair : entry.mid(colon + 1).split(',')) {
            const qsizetype equals = pair.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = pair.left(equals);
            if (key == "path")
                path = unescaped(pair.mid(equals + 1));
            else if (key == "abstract")
                abstract = unescaped(pair.mid(equals + 1));
        }
        if (transport != "unix" || (path.isEmpty() && abstract.isEmpty()))
            return Bus::Answers; // not one to ask here: left to libdbus
        const Bus bus = path.isEmpty() ? probeSocket(abstract, true, deadline) : probeSocket(path, false, deadline);
        // libdbus takes the first address that connects.
        if (bus != Bus::Unreachable)
            return bus;
    }
    return Bus::Unreachable;
}

void goOnWithoutSilentBus()
{
    QByteArray addresses = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (addresses.isEmpty())
        addresses = defaultAddress();
    if (addresses.isEmpty() || probe(addresses, probeMilliseconds) != Bus::Silent)
        return;
    std::fprintf(stderr,
                 "tintorama: the session bus did not answer within a second; going on without it (no screen "
                 "reader and no desktop portal)\n");
    std::fflush(stderr);
    // An address that libdbus turns down at once, without looking for
    // another bus or starting one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
}

} // namespace sessionbus
