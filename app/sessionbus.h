#pragma once

#include <QByteArray>

// Whether the session bus answers, asked before anything of Qt's connects to
// it: Qt's connection waits without a bound for a bus that takes the
// connection and then says nothing, and Qt's bridge to screen readers waits
// for that connection on the main thread.
namespace sessionbus {

enum class Bus {
    Answers,     // it went through the handshake and answered a first call
    TurnsAway,   // it refused this user or closed the connection: libdbus fails at once too
    Unreachable, // nothing to connect to: libdbus finds that out at once too
    Silent,      // it took the connection and did not answer in time
};

// Connects to the first address of a D-Bus address list that takes the
// connection (unix:path= and unix:abstract=; others are left to libdbus and
// taken as answering),
// authenticates as this user and says Hello, waiting at most timeoutMs in all.
Bus probe(const QByteArray &addresses, int timeoutMs);

// At the start: when the session bus does not answer within a second, this
// process goes on without one, as where there is no bus, and says so in one
// line on standard error.
void goOnWithoutSilentBus();

} // namespace sessionbus
