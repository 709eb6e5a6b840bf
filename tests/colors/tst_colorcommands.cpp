/*
 * Runs the history and palette commands inside the test process and compares their status,
 * standard output and standard error with expected text. Qt Test calls init() before each test and
 * each data row; it points XDG_DATA_HOME at a new temporary folder and writes two palette files
 * there, so a test starts with no stored colors. A test then fills the store through a command or
 * through ColorStore and reads it back by the other way or by a later command. The last test
 * starts the built program as a separate process instead.
 */
#include "app/commands/command.h"
#include "ui/store/colorstore.h"
#include "ui/store/palettefiles.h"

#include <QDir>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// The history and palette commands, run in this process with their output
// caught, on a store in a folder of the test's own (XDG_DATA_HOME).
namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Both streams write into strings of r, so r is declared first and outlives them; they are flushed
// before it is returned.
Result run(const QString &name, const QStringList &args)
{
    Result r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = commands::runInProcess(name, args, out, err);
    out.flush();
    err.flush();
    return r;
}

// Replaces the file if it exists. A failed check here marks the test as failed but returns from
// this helper alone, so the caller still goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_ColorCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void historyJson();
    void importListExport();
    void exitStatuses_data();
    void exitStatuses();
    void outputFileIsWholeOrUntouched();
    void unusableStore();
    void runsWithoutDisplay();

private:
    // Renewed by init(). The new folder is made before the assignment destroys the old one, which
    // deletes its contents from the disk.
    std::unique_ptr<QTemporaryDir> m_data;
    // Holds the tests' input and output files, apart from the store's own folder, so a listing of
    // it shows just those.
    QString m_files;
};

void tst_ColorCommands::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    // This has to come before the first call of programFolder() in a test, and child processes
    // inherit it as well.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    m_files = m_data->filePath(QStringLiteral("files"));
    QDir().mkpath(m_files);
    // The rows cover a comment, padded numbers, a tab or a space before the name, and a last color
    // with no name.
    writeFile(m_files + QStringLiteral("/web.gpl"),
              "GIMP Palette\nName: Site\nColumns: 2\n# brand\n 59 130 246\tBrand blue\n255 255 255 Surface\n  0 0 0\n");
    writeFile(m_files + QStringLiteral("/bad.gpl"), "GIMP Palette\n1 2 3 ok\n4 5 six no\n");
}

void tst_ColorCommands::historyJson()
{
    Result empty = run(QStringLiteral("history"), {QStringLiteral("--json")});
    QCOMPARE(empty.status, 0);
    QCOMPARE(QJsonDocument::fromJson(empty.out.toUtf8()).array().size(), 0);
    {
        // The scope ends this store object before the command opens the same store.
        store::ColorStore s(store::ColorStore::programFolder());
        // Color numbers keep red in the low byte and blue in the high one: 0x0080FF is red FF,
        // green 80, blue 00, which CSS writes as #ff8000.
        s.addHistory(0x0080FF, QStringLiteral("pasted"), QStringLiteral("rgb(255 128 0)"));
        s.addHistory(0x563412, QStringLiteral("picked"));
    }
    const Result r = run(QStringLiteral("history"), {QStringLiteral("--json")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(list.size(), 2);
    const QJsonObject newest = list[0].toObject();
    QCOMPARE(newest[QStringLiteral("color")].toString(), QStringLiteral("#123456"));
    QCOMPARE(newest[QStringLiteral("how")].toString(), QStringLiteral("picked"));
    const QDateTime when = QDateTime::fromString(newest[QStringLiteral("when")].toString(), Qt::ISODateWithMs);
    QVERIFY(when.isValid());
    // Ten minutes of slack keep a slow machine from failing this, while a time stored in the wrong
    // zone by an hour or more is still caught.
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) < 600);
    QCOMPARE(list[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("rgb(255 128 0)"));
    const Result plain = run(QStringLiteral("history"), {});
    QVERIFY2(plain.out.startsWith(QLatin1String("#123456  ")), qPrintable(plain.out));
    QVERIFY(plain.out.contains(QLatin1String("pasted  \"rgb(255 128 0)\"")));
}

void tst_ColorCommands::importListExport()
{
    const Result imported = run(QStringLiteral("palette"), {QStringLiteral("import"), m_files + QStringLiteral("/web.gpl")});
    QCOMPARE(imported.status, 0);
    QCOMPARE(imported.out, QStringLiteral("Imported 3 colors as the palette \"Site\"\n"));
    // A name already taken is neither an error nor a merge: the second palette gets a number after
    // its name.
    QCOMPARE(run(QStringLiteral("palette"), {QStringLiteral("import"), m_files + QStringLiteral("/web.gpl"),
                                            QStringLiteral("--name"), QStringLiteral("Site")})
                 .out,
             QStringLiteral("Imported 3 colors as the palette \"Site (2)\"\n"));

    const Result listed = run(QStringLiteral("palette"), {QStringLiteral("list"), QStringLiteral("--json")});
    QCOMPARE(listed.status, 0);
    const QJsonArray palettes = QJsonDocument::fromJson(listed.out.toUtf8()).array();
    QCOMPARE(palettes.size(), 2);
    const QJsonObject site = palettes[0].toObject();
    QCOMPARE(site[QStringLiteral("name")].toString(), QStringLiteral("Site"));
    const QJsonArray colors = site[QStringLiteral("colors")].toArray();
    QCOMPARE(colors.size(), 3);
    QCOMPARE(colors[0].toObject()[QStringLiteral("color")].toString(), QStringLiteral("#3b82f6"));
    QCOMPARE(colors[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Brand blue"));
    QCOMPARE(colors[2].toObject()[QStringLiteral("name")].toString(), QString());

    const QStringList exportSite{QStringLiteral("export"), QStringLiteral("Site"), QStringLiteral("--format")};
    // Names become lower case with hyphens, and the nameless third color is called after its place
    // in the palette, color-3.
    QCOMPARE(run(QStringLiteral("palette"), exportSite + QStringList{QStringLiteral("css")}).out,
             QStringLiteral(":root {\n  --brand-blue: #3b82f6;\n  --surface: #ffffff;\n  --color-3: #000000;\n}\n"));
    QCOMPARE(run(QStringLiteral("palette"), exportSite + QStringList{QStringLiteral("text")}).out,
             QStringLiteral("#3B82F6\n#FFFFFF\n#000000\n"));
    QVERIFY(run(QStringLiteral("palette"), exportSite + QStringList{QStringLiteral("tailwind")})
                .out.startsWith(QLatin1String("@theme {\n  --color-brand-blue: oklch(")));
    QVERIFY(QJsonDocument::fromJson(run(QStringLiteral("palette"), exportSite + QStringList{QStringLiteral("tokens")}).out.toUtf8())
                .object()
                .contains(QLatin1String("surface")));

    // The GIMP palette written goes back in as the same palette.
    const QString again = m_files + QStringLiteral("/again.gpl");
    QCOMPARE(run(QStringLiteral("palette"), exportSite + QStringList{QStringLiteral("gpl"), QStringLiteral("-o"), again}).status, 0);
    QCOMPARE(run(QStringLiteral("palette"), {QStringLiteral("import"), again, QStringLiteral("--name"), QStringLiteral("Again")}).status, 0);
    store::ColorStore s(store::ColorStore::programFolder());
    const auto a = s.palette(QStringLiteral("Site"));
    const auto b = s.palette(QStringLiteral("Again"));
    // The text form carries colors and their order but no names, so a name is compared separately
    // below.
    QCOMPARE(store::exportPalette(*a, QStringLiteral("text")), store::exportPalette(*b, QStringLiteral("text")));
    QCOMPARE(b->colors[0].name, QStringLiteral("Brand blue"));
}

void tst_ColorCommands::exitStatuses_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");

    QTest::newRow("history, unknown option") << "history" << QStringList{"--xml"} << 2 << "unknown argument '--xml'";
    QTest::newRow("palette, no action") << "palette" << QStringList{} << 2 << "say list, import or export";
    QTest::newRow("palette, unknown action") << "palette" << QStringList{"merge"} << 2 << "unknown action 'merge'";
    QTest::newRow("import, no file") << "palette" << QStringList{"import"} << 2 << "name the .gpl file";
    // FILES stands for the folder path, because this function runs before init() has made the
    // folder for the row.
    QTest::newRow("import, missing file") << "palette" << QStringList{"import", "FILES/none.gpl"} << 2 << "none.gpl cannot be read";
    QTest::newRow("import, bad row") << "palette" << QStringList{"import", "FILES/bad.gpl"} << 2 << "bad.gpl, line 3: not a color row";
    // This device never reports an end, so the import has to stop reading at its limit for the
    // test to finish.
    QTest::newRow("import, endless file") << "palette" << QStringList{"import", "/dev/zero"} << 2 << "larger than 1 MiB";
    QTest::newRow("import, empty name") << "palette" << QStringList{"import", "FILES/web.gpl", "--name", " "} << 2 << "the name is empty";
    // Status 1 marks a well-formed request for something that does not exist, while wrong
    // arguments give 2.
    QTest::newRow("export, no such palette") << "palette" << QStringList{"export", "Nope", "--format", "css"} << 1 << "no palette named \"Nope\"";
    // The palette does not exist either, so the format has to be checked before the palette is
    // looked up.
    QTest::newRow("export, bad format") << "palette" << QStringList{"export", "Nope", "--format", "scss"} << 2 << "--format must be one of gpl|css|tailwind|tokens|text";
    QTest::newRow("export, no format") << "palette" << QStringList{"export", "Nope"} << 2 << "--format must be";
    QTest::newRow("export, -o without file") << "palette" << QStringList{"export", "Nope", "-o"} << 2 << "-o needs a value";
}

void tst_ColorCommands::exitStatuses()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    args.replaceInStrings(QStringLiteral("FILES"), m_files);
    const Result r = run(command, args);
    QCOMPARE(r.status, status);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // Nothing half done: no palette came of a failed import.
    store::ColorStore s(store::ColorStore::programFolder());
    QVERIFY(s.palettes().empty());
}

void tst_ColorCommands::outputFileIsWholeOrUntouched()
{
    QCOMPARE(run(QStringLiteral("palette"), {QStringLiteral("import"), m_files + QStringLiteral("/web.gpl")}).status, 0);
    const QString out = m_files + QStringLiteral("/theme.css");
    writeFile(out, "old theme\n");
    const QStringList args{QStringLiteral("export"), QStringLiteral("Site"), QStringLiteral("--format"),
                           QStringLiteral("tailwind"), QStringLiteral("-o")};
    QCOMPARE(run(QStringLiteral("palette"), args + QStringList{out}).status, 0);
    QVERIFY(readFile(out).startsWith("@theme {"));
    // A folder that is not there: nothing written anywhere, the status says so.
    const Result r = run(QStringLiteral("palette"), args + QStringList{m_files + QStringLiteral("/no/theme.css")});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QLatin1String("cannot be written")), qPrintable(r.err));
    // The listing comes sorted by name; a leftover file with a visible name or a stray copy of the
    // output would appear as an extra entry.
    QCOMPARE(QDir(m_files).entryList(QDir::Files), (QStringList{"bad.gpl", "theme.css", "web.gpl"}));
}

void tst_ColorCommands::unusableStore()
{
    const QString folder = store::ColorStore::programFolder();
    QDir().mkpath(folder);
    // No command has run yet, so the folder was made by hand; the bytes lack the header that an
    // SQLite file begins with.
    writeFile(folder + QStringLiteral("/colors.sqlite"), QByteArray(8192, '\x5A'));
    for (const QStringList &args : {QStringList{QStringLiteral("history")}, QStringList{QStringLiteral("palette"), QStringLiteral("list")},
                                    QStringList{QStringLiteral("palette"), QStringLiteral("import"), m_files + QStringLiteral("/web.gpl")}}) {
        const Result r = run(args.first(), args.mid(1));
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(QLatin1String("is damaged")), qPrintable(r.err));
    }
    // The damaged file has to stay byte for byte as it was, neither repaired nor replaced by a new
    // store.
    QCOMPARE(readFile(folder + QStringLiteral("/colors.sqlite")), QByteArray(8192, '\x5A'));
}

// The real program, with no display at all.
void tst_ColorCommands::runsWithoutDisplay()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // The environment still carries the XDG_DATA_HOME set by init(), so the child uses the test's
    // store.
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TINTORAMA_PROGRAM), {QStringLiteral("palette"), QStringLiteral("import"),
                                                 m_files + QStringLiteral("/web.gpl")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // A second process finds the palette only if the first one wrote it to disk before it ended.
    p.start(QStringLiteral(TINTORAMA_PROGRAM), {QStringLiteral("palette"), QStringLiteral("export"), QStringLiteral("Site"),
                                                 QStringLiteral("--format"), QStringLiteral("text")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("#3B82F6\n#FFFFFF\n#000000\n"));
}

QTEST_GUILESS_MAIN(tst_ColorCommands)
#include "tst_colorcommands.moc"
