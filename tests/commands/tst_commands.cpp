/*
 * Checks the program's general help by starting the built executable, and its answer to an unknown
 * command by calling the command code in this process.
 */
#include "app/commands/command.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTextStream>

class tst_Commands : public QObject
{
    Q_OBJECT

private slots:
    void programHelpWithoutDisplay_data();
    void programHelpWithoutDisplay();
    void unknownCommandInProcess();
};

void tst_Commands::programHelpWithoutDisplay_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("--help") << QStringLiteral("--help");
    QTest::newRow("-h") << QStringLiteral("-h");
}

// A script asks for help where there is no display at all: the answer comes
// on standard output, and no platform is started for it.
void tst_Commands::programHelpWithoutDisplay()
{
    QFETCH(QString, argument);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these three variables Qt has neither a display to connect to nor a platform plugin
    // chosen from outside.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TINTORAMA_PROGRAM), {argument});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), int(commands::Success));
    // A platform that failed to start or gave a warning would show on standard error, which has to
    // stay empty.
    QCOMPARE(program.readAllStandardError(), QByteArray());
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("Usage: tintorama")), qPrintable(out));
    // The child's text must equal what programHelp() gives in this process, so the option prints
    // that text with nothing added.
    QCOMPARE(out, commands::programHelp());
}

void tst_Commands::unknownCommandInProcess()
{
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(commands::runInProcess(QStringLiteral("no-such-command"), {}, out, err), int(commands::BadInput));
    QVERIFY(outText.isEmpty());
    QCOMPARE(errText.count(QLatin1Char('\n')), 1);
    QVERIFY(errText.startsWith(QStringLiteral("tintorama: ")));
}

QTEST_GUILESS_MAIN(tst_Commands)
#include "tst_commands.moc"
