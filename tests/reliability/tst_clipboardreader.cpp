// Reading the clipboard from other X clients that answer, answer slowly, never
// send, end when asked or have stopped: every read ends within its bounds and
// the event loop goes on turning all the while. Runs on an X server
// (x11_clipboard.sh).

#include "ui/clipboardreader.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

using Outcome = ui::ClipboardReader::Outcome;

Q_DECLARE_METATYPE(Outcome)

namespace {

// Generous beside the bounds themselves: the machine may be busy and the
// build sanitized.
constexpr qint64 slackMs = 1500;
// The longest the event loop may stand still while a read waits; a wait for
// the other program in the event loop would stand it still for seconds.
constexpr qint64 stillMs = 500;

// The longest gap between the turns of the event loop while it runs.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_since.restart());
        });
        m_since.start();
        m_timer.start();
    }
    qint64 longest() const { return qMax(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

} // namespace

class tst_ClipboardReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readEndsWithinItsBounds_data();
    void readEndsWithinItsBounds();
    void pastesDuringAWaitJoinIt();
    void ownClipboardIsReadAtOnce();

private:
    // Starts the other program holding the clipboard, with its options.
    bool startOwner(const QStringList &arguments);

    QProcess m_owner;
};

void tst_ClipboardReader::init()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X server");
}

void tst_ClipboardReader::cleanup()
{
    if (m_owner.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_owner.processId()), SIGCONT);
        m_owner.kill();
        m_owner.waitForFinished(5000);
    }
}

bool tst_ClipboardReader::startOwner(const QStringList &arguments)
{
    m_owner.start(QStringLiteral(TINTORAMA_CLIPBOARD_OWNER), arguments);
    if (!m_owner.waitForStarted(5000))
        return false;
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("owner\n") && waited.elapsed() < 10000 && m_owner.waitForReadyRead(1000))
        said += m_owner.readAllStandardOutput();
    return said.contains("owner\n");
}

void tst_ClipboardReader::readEndsWithinItsBounds_data()
{
    QTest::addColumn<QStringList>("owner");  // empty: no program holds the clipboard
    QTest::addColumn<bool>("stopped");       // the owner is stopped with SIGSTOP first
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("atLeastMs");
    QTest::addColumn<qint64>("atMostMs");

    const QString color = QStringLiteral("#123456");
    const qint64 request = ui::ClipboardReader::requestMilliseconds;
    const qint64 whole = ui::ClipboardReader::readMilliseconds;
    QTest::newRow("no owner") << QStringList() << false << Outcome::NoText << QString() << 0LL << slackMs;
    QTest::newRow("answers at once") << QStringList{color} << false << Outcome::Text << color << 0LL << slackMs;
    QTest::newRow("answers each request after 1.5 s")
        << QStringList{QStringLiteral("--delay"), QStringLiteral("1500"), color} << false << Outcome::Text << color
        << 3000LL << 3000 + slackMs;
    QTest::newRow("answers each request after 2.5 s")
        << QStringList{QStringLiteral("--delay"), QStringLiteral("2500"), color} << false << Outcome::Silent
        << QString() << request << request + slackMs;
    QTest::newRow("lists its forms, never sends the text")
        << QStringList{QStringLiteral("--targets-only"), color} << false << Outcome::Silent << QString() << request
        << request + slackMs;
    QTest::newRow("ends when asked for the text")
        << QStringList{QStringLiteral("--exit-when-asked"), color} << false << Outcome::Closed << QString() << 0LL
        << slackMs;
    QTest::newRow("stopped") << QStringList{color} << true << Outcome::Silent << QString() << request
                             << request + slackMs;
    QTest::newRow("sends the text in parts")
        << QStringList{QStringLiteral("--in-parts"), QStringLiteral("rgb(18 52 86 / 50%)")} << false << Outcome::Text
        << QStringLiteral("rgb(18 52 86 / 50%)") << 0LL << slackMs;
    QTest::newRow("sends the text in slow parts, past the whole read's bound")
        << QStringList{QStringLiteral("--in-parts"), QStringLiteral("--delay"), QStringLiteral("1500"), color}
        << false << Outcome::Silent << QString() << whole << whole + slackMs;
    QTest::newRow("not ASCII") << QStringList{QStringLiteral("rød")} << false << Outcome::Text
                               << QStringLiteral("rød") << 0LL << slackMs;
}

void tst_ClipboardReader::readEndsWithinItsBounds()
{
    QFETCH(QStringList, owner);
    QFETCH(bool, stopped);
    QFETCH(Outcome, outcome);
    QFETCH(QString, text);
    QFETCH(qint64, atLeastMs);
    QFETCH(qint64, atMostMs);

    if (!owner.isEmpty())
        QVERIFY(startOwner(owner));
    if (stopped)
        QCOMPARE(::kill(pid_t(m_owner.processId()), SIGSTOP), 0);

    ui::ClipboardReader reader;
    QSignalSpy done(&reader, &ui::ClipboardReader::done);
    QElapsedTimer took;
    took.start();
    Heartbeat heartbeat;
    reader.read();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, int(atMostMs + slackMs));
    const qint64 elapsed = took.elapsed();
    const qint64 still = heartbeat.longest();
    qInfo("read in %lld ms; the event loop stood still at most %lld ms", elapsed, still);
    QCOMPARE(done.at(0).at(0).value<Outcome>(), outcome);
    QCOMPARE(done.at(0).at(1).toString(), text);
    QVERIFY2(elapsed >= atLeastMs - 100, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
    QVERIFY2(still <= stillMs, qPrintable(QString::number(still)));
    QVERIFY(!reader.isReading());
    // Nothing more comes, not even the owner's late answer.
    QTest::qWait(0);
    QCOMPARE(done.count(), 1);
}

// Five pastes against a stopped owner: one wait, one outcome.
void tst_ClipboardReader::pastesDuringAWaitJoinIt()
{
    QVERIFY(startOwner({QStringLiteral("#123456")}));
    QCOMPARE(::kill(pid_t(m_owner.processId()), SIGSTOP), 0);
    ui::ClipboardReader reader;
    QSignalSpy done(&reader, &ui::ClipboardReader::done);
    QElapsedTimer took;
    took.start();
    reader.read();
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(200);
        QVERIFY(reader.isReading());
        reader.read();
    }
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, int(ui::ClipboardReader::requestMilliseconds + slackMs));
    QVERIFY2(took.elapsed() <= ui::ClipboardReader::requestMilliseconds + slackMs,
             qPrintable(QString::number(took.elapsed())));
    QCOMPARE(done.at(0).at(0).value<Outcome>(), Outcome::Silent);

    // Going on again, it answers the next paste.
    QCOMPARE(::kill(pid_t(m_owner.processId()), SIGCONT), 0);
    reader.read();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 5000);
    QCOMPARE(done.at(1).at(0).value<Outcome>(), Outcome::Text);
    QCOMPARE(done.at(1).at(1).toString(), QStringLiteral("#123456"));
}

// What this program put there itself comes back without a wait.
void tst_ClipboardReader::ownClipboardIsReadAtOnce()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("hsl(120 50% 50%)"));
    QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
    ui::ClipboardReader reader;
    QSignalSpy done(&reader, &ui::ClipboardReader::done);
    reader.read();
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).value<Outcome>(), Outcome::Text);
    QCOMPARE(done.at(0).at(1).toString(), QStringLiteral("hsl(120 50% 50%)"));
}

QTEST_MAIN(tst_ClipboardReader)
#include "tst_clipboardreader.moc"
