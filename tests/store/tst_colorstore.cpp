/*
 * Exercises the color store through its own calls and then checks the result from outside, by
 * reading the SQLite file with plain SQL or comparing its bytes. Every test has a temporary folder
 * of its own, so the one thing shared between them is the ColorsTaken object, which the listener
 * test disconnects from its first store. Tests of sudden death, two writers, permissions and a
 * full disk start the separate writer program, follow its "added N" lines or exit code, and open
 * the store afterwards. Where the file is damaged or measured, the store that made it is closed
 * first, so that SQLite has put its log back into the main file.
 */
#include "ui/colors/history.h"
#include "ui/mixer/taken.h"
#include "ui/store/colorstore.h"
#include "ui/store/palettefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using store::ColorStore;

namespace {

// Must name the same file that ColorStore opens in its folder; with another name rawSql() would
// quietly create and read an empty database.
QString storeFile(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("colors.sqlite"));
}

// A file that cannot be opened gives an empty digest. Two empty digests compare equal, so for a
// missing file, an unreadable one or a folder the comparison before and after says nothing about
// content.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList codes(const std::vector<store::HistoryEntry> &entries)
{
    QStringList list;
    for (const auto &e : entries)
        list << store::hexOf(e.color);
    return list;
}

// A named color reads "#ff0000 Alert", one without a name just "#00ff00", so one list checks
// order, color and name together.
QStringList codes(const store::Palette &p)
{
    QStringList list;
    for (const auto &c : p.colors)
        list << store::hexOf(c.color) + (c.name.isEmpty() ? QString() : QLatin1Char(' ') + c.name);
    return list;
}

// Runs SQL on a file directly, as another program (or a later version)
// would; gives the first value of the last statement.
QVariant rawSql(const QString &path, const QStringList &statements)
{
    QVariant value;
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which Qt requires to be called with no handle on the connection left. The connection has
        // its own name to stay apart from others in the process.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (!db.open())
            return QStringLiteral("cannot open");
        QSqlQuery q(db);
        for (const QString &s : statements) {
            // Failure comes back as text in place of the value, so a test comparing the result
            // fails and shows the statement.
            if (!q.exec(s))
                return QStringLiteral("failed: ") + s;
            // Overwritten by each statement, so only the last one counts; a statement without rows
            // gives an invalid value.
            value = q.next() ? q.value(0) : QVariant();
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

// A writer process on the store in dir.
std::unique_ptr<QProcess> writer(const QString &dir, int first, int count, const QStringList &options = {})
{
    auto p = std::make_unique<QProcess>();
    // Options go first, because the writer stops looking for them at the first argument without a
    // dash. The process is started and not waited for, which lets two of them run side by side.
    p->start(QStringLiteral(STORE_WRITER), options + QStringList{dir, QString::number(first), QString::number(count)});
    return p;
}

// The last "added N" a writer has said, reading what it wrote so far.
int lastAdded(QProcess &p, QByteArray &buffer)
{
    // Output once read is gone from the process, so the caller's buffer collects it over the
    // calls. Only whole lines count: in "added 1\nadded 2\nadd" the last line end is at 15 and the
    // one before at 7, so the 7 characters from 8 on are taken, giving 2. With no whole line yet
    // the answer is 0.
    buffer += p.readAllStandardOutput();
    const qsizetype end = buffer.lastIndexOf('\n');
    if (end < 0)
        return 0;
    const qsizetype start = buffer.lastIndexOf('\n', end - 1) + 1;
    return buffer.mid(start, end - start).split(' ').value(1).toInt();
}

} // namespace

class tst_ColorStore : public QObject
{
    Q_OBJECT

private slots:
    void historyNewestFirstWithoutRepeats();
    void historyKeepsTheNewestThousand();
    void historyRemoveAndClear();
    void palettes();
    void importIsWholeOrNothing();
    void keptAcrossRuns();
    void listenerKeepsWhatIsTaken();
    void killedWhileWriting_data();
    void killedWhileWriting();
    void twoProgramsAddAtOnce();
    void unusableStoreIsLeftAlone_data();
    void unusableStoreIsLeftAlone();
    void readOnlyFolderAndUnreadableFile_data();
    void readOnlyFolderAndUnreadableFile();
    void fullDisk();
    void saveFileReplacesWholeOrNotAtAll();
};

void tst_ColorStore::historyNewestFirstWithoutRepeats()
{
    QTemporaryDir dir;
    ColorStore s(dir.path());
    QVERIFY2(s.isOn(), qPrintable(s.problem()));
    // Fixed times, a second apart, make it visible which of two equal colors was kept.
    const QDateTime t0 = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // Red is in the lowest byte of a color number, so 0x0000FF is listed as #ff0000.
    QVERIFY(s.addHistory(0x0000FF, QStringLiteral("pasted"), QStringLiteral("red"), t0));
    QVERIFY(s.addHistory(0x00FF00, QStringLiteral("picked"), {}, t0.addSecs(1)));
    // The same color again, in a row: still one entry, as first taken.
    QVERIFY(s.addHistory(0x00FF00, QStringLiteral("copied"), {}, t0.addSecs(2)));
    // Equal to the oldest entry but not to the newest, so it becomes an entry of its own; only a
    // repeat directly after itself is dropped.
    QVERIFY(s.addHistory(0x0000FF, QStringLiteral("typed"), QStringLiteral("#f00"), t0.addSecs(3)));
    const auto h = s.history();
    QCOMPARE(codes(h), (QStringList{"#ff0000", "#00ff00", "#ff0000"}));
    QCOMPARE(h[0].how, QStringLiteral("typed"));
    QCOMPARE(h[0].text, QStringLiteral("#f00"));
    QCOMPARE(h[0].when, t0.addSecs(3));
    QCOMPARE(h[1].how, QStringLiteral("picked"));
    // The time of the first taking, not t0 + 2 s from the repeat.
    QCOMPARE(h[1].when, t0.addSecs(1));
    QCOMPARE(h[2].text, QStringLiteral("red"));
}

void tst_ColorStore::historyKeepsTheNewestThousand()
{
    QTemporaryDir dir;
    ColorStore s(dir.path());
    // Five more than fit: with a limit of 1000 the colors run from 0 to 1004, 0 to 4 drop out, and
    // the history goes from 1004 at the front to 5 at the back.
    for (int i = 0; i < ColorStore::historyLimit + 5; ++i)
        QVERIFY(s.addHistory(i, QStringLiteral("typed")));
    const auto h = s.history();
    QCOMPARE(int(h.size()), ColorStore::historyLimit);
    QCOMPARE(h.front().color, ColorStore::historyLimit + 4);
    QCOMPARE(h.back().color, 5);
}

void tst_ColorStore::historyRemoveAndClear()
{
    QTemporaryDir dir;
    ColorStore s(dir.path());
    QSignalSpy changed(&s, &ColorStore::changed);
    for (int c : {1, 2, 3})
        s.addHistory(c, QStringLiteral("typed"));
    // Newest first, the list is 3, 2, 1, so index 1 is color 2 and the colors 3 and 1 must remain.
    const qint64 middle = s.history()[1].id;
    QVERIFY(s.removeHistory(middle));
    QCOMPARE(codes(s.history()), (QStringList{"#030000", "#010000"}));
    QVERIFY(s.clearHistory());
    QVERIFY(s.history().empty());
    // Three additions, one removal and one clearing: one signal for each change.
    QCOMPARE(changed.count(), 5);
}

void tst_ColorStore::palettes()
{
    QTemporaryDir dir;
    ColorStore s(dir.path());
    const auto web = s.createPalette(QStringLiteral("Web"));
    QVERIFY(web);
    QVERIFY(!s.createPalette(QStringLiteral("Web")));
    QVERIFY(!s.createPalette(QStringLiteral("  ")));
    QVERIFY(s.isOn()); // a refused name leaves the store on
    const auto other = s.createPalette(QStringLiteral("Other"));
    QVERIFY(!s.renamePalette(*other, QStringLiteral("Web")));
    // Quotes, a semicolon and SQL words in a name must be stored as plain text; the name is read
    // back unchanged further down.
    QVERIFY(s.renamePalette(*other, QStringLiteral("Print \u2014 \"CMYK\"; DROP TABLE palettes")));
    QVERIFY(s.addToPalette(*web, 0x0000FF, QStringLiteral("Alert")));
    QVERIFY(s.addToPalette(*web, 0x00FF00));
    // The tab comes back as a blank in the list below.
    QVERIFY(s.addToPalette(*web, 0xFF0000, QStringLiteral("Link\tblue")));
    QCOMPARE(codes(*s.palette(QStringLiteral("Web"))), (QStringList{"#ff0000 Alert", "#00ff00", "#0000ff Link blue"}));

    // A copy taken before the moves. Its ids go on naming the same colors whatever their place in
    // the store: 0 is Alert, 1 the green, 2 the blue link.
    auto p = *s.palette(QStringLiteral("Web"));
    QVERIFY(s.moveColor(p.colors[2].id, 0));
    QCOMPARE(codes(*s.palette(QStringLiteral("Web"))), (QStringList{"#0000ff Link blue", "#ff0000 Alert", "#00ff00"}));
    QVERIFY(s.moveColor(p.colors[2].id, 99)); // past the end: last
    QVERIFY(s.renameColor(p.colors[1].id, QStringLiteral("Go")));
    // From Alert, green, blue, the green has become Go and Alert goes, which leaves Go and the
    // blue link.
    QVERIFY(s.removeColor(p.colors[0].id));
    QCOMPARE(codes(*s.palette(QStringLiteral("Web"))), (QStringList{"#00ff00 Go", "#0000ff Link blue"}));

    QCOMPARE(s.palettes().size(), std::size_t(2));
    // Still second after its new name, though "Print" sorts before "Web": the list is not in order
    // of name.
    QCOMPARE(s.palettes()[1].name, QStringLiteral("Print \u2014 \"CMYK\"; DROP TABLE palettes"));
    QVERIFY(s.deletePalette(*web));
    QCOMPARE(s.palettes().size(), std::size_t(1));
    QVERIFY(!s.palette(QStringLiteral("Web")));
    // The deleted palette's colors went with it.
    QCOMPARE(rawSql(storeFile(dir), {QStringLiteral("SELECT count(*) FROM palette_colors")}), QVariant(0));
}

void tst_ColorStore::importIsWholeOrNothing()
{
    QTemporaryDir dir;
    ColorStore s(dir.path());
    std::vector<core::PaletteEntry> colors;
    // The factor keeps the 300 colors distinct and in range: the largest is 299 * 4099 = 1225601,
    // below 0xFFFFFF.
    for (int i = 0; i < 300; ++i)
        colors.push_back({i * 4099, std::to_string(i)});
    QCOMPARE(s.importPalette(QStringLiteral("Web"), colors), std::optional(QStringLiteral("Web")));
    // A name already taken does not refuse an import, as it does createPalette(); the palette gets
    // a number, and the name really used is returned.
    QCOMPARE(s.importPalette(QStringLiteral("Web"), colors), std::optional(QStringLiteral("Web (2)")));
    QCOMPARE(s.palette(QStringLiteral("Web (2)"))->colors.size(), colors.size());

    // A file with a bad row in its last line keeps nothing.
    QFile bad(dir.filePath(QStringLiteral("bad.gpl")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("GIMP Palette\nName: Bad\n1 2 3 fine\n4 5 6 fine\n7 8 999 not fine\n");
    bad.close();
    const store::GplFile read = store::readGplFile(bad.fileName());
    // The two good rows ahead of the bad one are not handed out either, so a caller cannot import
    // part of a file.
    QVERIFY(read.colors.empty());
    QCOMPARE(read.error, QStringLiteral("bad.gpl, line 5: not a color row: a row is red, green and blue, each from 0 to 255, then a name"));

    QVERIFY(!store::readGplFile(dir.path()).error.isEmpty());
    QVERIFY(!store::readGplFile(dir.filePath(QStringLiteral("none.gpl"))).error.isEmpty());
    // Any size: a special file that never ends is read only to the limit.
    const store::GplFile endless = store::readGplFile(QStringLiteral("/dev/zero"));
    QVERIFY2(endless.error.contains(QLatin1String("1 MiB")), qPrintable(endless.error));
    QCOMPARE(s.palettes().size(), std::size_t(2));
}

void tst_ColorStore::keptAcrossRuns()
{
    QTemporaryDir dir;
    {
        // The block ends the first store before the second opens the same folder, as between two
        // runs of the program.
        ColorStore s(dir.path());
        s.addHistory(0x123456, QStringLiteral("picked"));
        s.importPalette(QStringLiteral("P"), {{1, "one"}});
    }
    ColorStore again(dir.path());
    QVERIFY(again.isOn());
    // 0x123456 holds blue 12, green 34 and red 56, hence #563412.
    QCOMPARE(codes(again.history()), QStringList{"#563412"});
    QCOMPARE(codes(*again.palette(QStringLiteral("P"))), QStringList{"#010000 one"});
    // WAL, and the schema's version.
    QCOMPARE(rawSql(storeFile(dir), {QStringLiteral("PRAGMA journal_mode")}).toString(), QStringLiteral("wal"));
    QCOMPARE(rawSql(storeFile(dir), {QStringLiteral("PRAGMA user_version")}).toInt(), ColorStore::schemaVersion);
}

void tst_ColorStore::listenerKeepsWhatIsTaken()
{
    QTemporaryDir dir;
    ColorStore s(dir.path());
    QStringList told;
    installHistoryListener(s, [&told](const QString &problem) { told << problem; });
    emit ColorsTaken::instance().taken(0x0080FF, TakenHow::Pasted, QStringLiteral("rgb(255 128 0)"));
    emit ColorsTaken::instance().taken(0x00FF00, TakenHow::Background, {});
    // Read straight after the signals with no event loop in between, so the listener has to store
    // each color during the emission.
    const auto h = s.history();
    QCOMPARE(codes(h), (QStringList{"#00ff00", "#ff8000"}));
    QCOMPARE(h[0].how, QStringLiteral("background"));
    QCOMPARE(h[1].how, QStringLiteral("pasted"));
    QCOMPARE(h[1].text, QStringLiteral("rgb(255 128 0)"));
    QVERIFY(told.isEmpty());
    // ColorsTaken is one object for the whole process; without this the colors sent below would
    // reach the first store as well.
    QObject::disconnect(&ColorsTaken::instance(), nullptr, &s, nullptr);

    // A store that is off is told once, however many colors come.
    QTemporaryDir bad;
    QFile f(storeFile(bad));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One block of the letter x has no SQLite header, so the store finds a damaged file and is off
    // from the start.
    f.write(QByteArray(4096, 'x'));
    f.close();
    ColorStore off(bad.path());
    installHistoryListener(off, [&told](const QString &problem) { told << problem; });
    emit ColorsTaken::instance().taken(1, TakenHow::Typed, {});
    emit ColorsTaken::instance().taken(2, TakenHow::Typed, {});
    // Two colors came but one message; the list was checked to be empty before, so it is the store
    // that is off that spoke.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(QLatin1String("is damaged")), qPrintable(told[0]));
}

void tst_ColorStore::killedWhileWriting_data()
{
    // How many additions the writer must have reported before it is killed. The last row lies
    // beyond the history's limit, where each addition also pushes out an old entry.
    QTest::addColumn<int>("after");
    QTest::newRow("early") << 20;
    QTest::newRow("while the history grows") << 400;
    QTest::newRow("once the oldest go") << 1300;
}

// A writer killed (SIGKILL) at some moment of its writing: every entry it
// said was added is there, at most the one under way is lost or kept, and
// the file is a sound store.
void tst_ColorStore::killedWhileWriting()
{
    QFETCH(int, after);
    QTemporaryDir dir;
    // Far more colors than any row waits for, so that the writer is still busy when the signal
    // comes.
    auto p = writer(dir.path(), 1, 100000);
    QVERIFY(p->waitForStarted());
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT(lastAdded(*p, out) >= after, 60000);
    ::kill(pid_t(p->processId()), SIGKILL);
    QVERIFY(p->waitForFinished());
    // Read once more after its death, for lines that were still in the pipe when the signal was
    // sent.
    const int said = lastAdded(*p, out);

    ColorStore s(dir.path());
    QVERIFY2(s.isOn(), qPrintable(s.problem()));
    const auto h = s.history();
    // Colors 1, 2, 3... were added in order: the newest is the last one said, or the one after.
    const int newest = h.front().color;
    // The writer reports after the commit, so a kill between the two leaves one entry unreported:
    // said 400 may go with newest 401. A smaller number would be a lost commit.
    QVERIFY2(newest == said || newest == said + 1, qPrintable(QStringLiteral("said %1, newest %2").arg(said).arg(newest)));
    // Colors start at 1, so the newest color is also the number added: 401 gives 401 entries,
    // while 1301 gives just the limit.
    QCOMPARE(int(h.size()), std::min(newest, ColorStore::historyLimit));
    for (std::size_t i = 0; i < h.size(); ++i)
        QCOMPARE(h[i].color, newest - int(i));
    QCOMPARE(rawSql(storeFile(dir), {QStringLiteral("PRAGMA integrity_check")}).toString(), QStringLiteral("ok"));
    // And it goes on taking colors.
    QVERIFY(s.addHistory(0xABCDEF, QStringLiteral("typed")));
}

void tst_ColorStore::twoProgramsAddAtOnce()
{
    QTemporaryDir dir;
    constexpr int each = 400;
    // The two ranges do not overlap, so no color repeats another and all 800 additions must remain
    // as entries.
    auto a = writer(dir.path(), 0x010000, each);
    auto b = writer(dir.path(), 0x020000, each);
    for (QProcess *p : {a.get(), b.get()}) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    ColorStore s(dir.path());
    const auto h = s.history();
    QCOMPARE(int(h.size()), 2 * each);
    // How the two writers take turns is not fixed, so the test looks at which colors are there and
    // not at their order.
    std::set<core::ColorNumber> seen;
    for (const auto &e : h)
        seen.insert(e.color);
    for (int i = 0; i < each; ++i) {
        QVERIFY(seen.count(0x010000 + i));
        QVERIFY(seen.count(0x020000 + i));
    }
}

void tst_ColorStore::unusableStoreIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("random bytes") << "garbage" << "is damaged";
    QTest::newRow("a store cut in half") << "cut" << "damaged";
    QTest::newRow("pages overwritten") << "scribbled" << "damaged";
    QTest::newRow("a newer schema") << "newer" << "newer Tintorama";
    QTest::newRow("another program's database") << "foreign" << "something other";
    QTest::newRow("a folder in its place") << "folder" << "not a file";
}

// Whatever is wrong, the store says so once, writes nothing and is off.
void tst_ColorStore::unusableStoreIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = storeFile(dir);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Digits run together without a SQLite header, enough of them to fill several pages.
        for (int i = 0; i < 2000; ++i)
            f.write(QByteArray::number(i * 7919));
    } else {
        {
            ColorStore s(dir.path());
            // A long text with each entry spreads the store over many pages, so that cutting or
            // overwriting hits real content.
            for (int i = 0; i < 1000; ++i)
                s.addHistory(i, QStringLiteral("typed"), QString(40, QLatin1Char('x')));
            s.importPalette(QStringLiteral("P"), {{1, "one"}});
        }
        if (kind == QLatin1String("newer"))
            rawSql(path, {QStringLiteral("PRAGMA user_version = 7")});
        if (kind == QLatin1String("foreign")) {
            // Removed first, so that SQLite creates a new database at this path that holds only
            // the other program's table.
            QVERIFY(QFile::remove(path));
            rawSql(path, {QStringLiteral("CREATE TABLE notes (t TEXT)")});
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (kind == QLatin1String("cut"))
            QVERIFY(f.resize(f.size() / 2));
        if (kind == QLatin1String("scribbled")) {
            // Spares the first 4096 bytes, with the header that marks a SQLite file, then writes
            // 200 bytes at 4196, 16484 and so on, every 12288 bytes. The file still looks like a
            // database but its content is broken.
            for (qint64 at = 4096 + 100; at < f.size(); at += 4096 * 3) {
                f.seek(at);
                f.write(QByteArray(200, '\xA5'));
            }
        }
    }
    // Taken after the damage is done, since it is the damaged file that must stay untouched.
    const QByteArray before = digest(path);
    {
        ColorStore s(dir.path());
        // Connected after the constructor has run, so it sees only what the refused calls below
        // emit, and they must emit nothing.
        QSignalSpy failed(&s, &ColorStore::failed);
        QVERIFY(!s.isOn());
        QVERIFY2(s.problem().contains(said), qPrintable(s.problem()));
        QVERIFY2(s.problem().contains(QLatin1String("kept as it is")), qPrintable(s.problem()));
        QVERIFY(!s.addHistory(0x123456, QStringLiteral("typed")));
        QVERIFY(!s.createPalette(QStringLiteral("New")));
        QVERIFY(!s.importPalette(QStringLiteral("New"), {{1, ""}}));
        QVERIFY(s.history().empty());
        QCOMPARE(failed.count(), 0); // said at the start, not again
    }
    QCOMPARE(digest(path), before);
    // The main file alone is not proof enough, as SQLite could have put changes in the log beside
    // it; that log must be missing or empty.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")) || kind == QLatin1String("folder") ||
            QFileInfo(path + QStringLiteral("-wal")).size() == 0);
}

void tst_ColorStore::readOnlyFolderAndUnreadableFile_data()
{
    // The modes are octal permission bits. Without a store the file mode is not used; 0555 forbids
    // making files in the folder, 0444 writing the file, and 0 even reading it.
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::newRow("read-only folder, no store yet") << false << 0555 << 0;
    QTest::newRow("read-only folder with a store") << true << 0555 << 0666;
    QTest::newRow("read-only store") << true << 0777 << 0444;
    QTest::newRow("unreadable store") << true << 0777 << 0;
}

// Permissions are checked by another process, as the user nobody when the
// tests run as root (root passes every permission).
void tst_ColorStore::readOnlyFolderAndUnreadableFile()
{
    QFETCH(bool, withStore);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QStringList options;
    if (geteuid() == 0)
        options << QStringLiteral("--as-nobody");
    QTemporaryDir dir;
    // Reachable by nobody: the temporary folder itself is its owner's alone.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/colors.sqlite");
    if (withStore) {
        // Made while the permissions are still open and closed at the end of this block, before
        // the modes are changed.
        ColorStore s(folder);
        s.addHistory(0x112233, QStringLiteral("typed"));
    }
    if (withStore)
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    const QByteArray before = digest(path);
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);

    auto p = writer(folder, 1, 3, options);
    QVERIFY(p->waitForFinished(60000));
    // The writer exits with 4 when it could not change its user, which says nothing about the
    // store.
    if (p->exitCode() == 4)
        QSKIP("skipped: needs to run the writer as the user nobody");
    const QString said = QString::fromUtf8(p->readAllStandardError());
    QCOMPARE(p->exitCode(), 3);
    QVERIFY2(said.contains(folder) || said.contains(QLatin1String("colors.sqlite")), qPrintable(said));
    QVERIFY2(p->readAllStandardOutput().isEmpty(), "nothing was added");
    // Opened up again, so that the temporary folder can be removed with its content at the end.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(digest(path), before);
    // SQLite may leave its empty shared-memory and log files beside a store
    // it could only read, where the folder lets it; nothing else is made.
    QStringList filesAfter = QDir(folder).entryList(QDir::Files);
    // Side files that were not there before are taken off the list, and removeAll() also tells
    // whether there was one. Only the log has to be empty; the size of the shared-memory file is
    // not checked.
    for (const QString &side : {QStringLiteral("colors.sqlite-wal"), QStringLiteral("colors.sqlite-shm")})
        if (!filesBefore.contains(side) && filesAfter.removeAll(side) && side.endsWith(QLatin1String("wal")))
            QCOMPARE(QFileInfo(folder + QLatin1Char('/') + side).size(), 0);
    QCOMPARE(filesAfter, filesBefore);
}

// A disk that fills up while colors are added: the store goes off with the
// reason, and what was added before is all there, in a sound file.
void tst_ColorStore::fullDisk()
{
    QTemporaryDir dir;
    {
        ColorStore s(dir.path());
        s.addHistory(0x010203, QStringLiteral("typed"));
    }
    // Measured with the store closed, when the log has gone back into the file.
    const qint64 size = QFileInfo(storeFile(dir)).size();
    // The limit holds for each file the writer writes, the log included. 16 KiB of room lets a few
    // commits through and runs out long before 5000.
    auto p = writer(dir.path(), 1, 5000, {QStringLiteral("--file-limit"), QString::number(size + 16 * 1024)});
    QVERIFY(p->waitForFinished(60000));
    QCOMPARE(p->exitCode(), 3);
    const QString said = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(said.contains(QLatin1String("cannot be written")), qPrintable(said));
    QByteArray out = p->readAllStandardOutput();
    // One line is printed for each commit, so the line ends count the additions.
    const int added = out.count('\n');
    QVERIFY(added > 0);

    ColorStore s(dir.path());
    QVERIFY2(s.isOn(), qPrintable(s.problem()));
    const auto h = s.history();
    // The one more is the entry made above before the writer ran. The writer counted from 1, so
    // its last color equals its number of additions: 3 added means 4 entries with 3 at the front.
    QCOMPARE(int(h.size()), added + 1);
    QCOMPARE(h.front().color, added);
}

void tst_ColorStore::saveFileReplacesWholeOrNotAtAll()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theme.css"));
    QString error;
    QVERIFY(store::saveFile(path, "old\n", &error));
    QVERIFY(store::saveFile(path, "new\n", &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new\n"));
    QVERIFY(!store::saveFile(dir.filePath(QStringLiteral("no/such/folder.css")), "x", &error));
    QVERIFY(error.contains(QLatin1String("cannot be written")));
    // Neither the replacement nor the failed save may leave a temporary file behind in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"theme.css"});
}

QTEST_GUILESS_MAIN(tst_ColorStore)
#include "tst_colorstore.moc"
