/*
 * Keeps the history of taken colors and the named palettes in an SQLite file. The constructor runs
 * open(), which checks the file step by step, switches it to WAL mode, brings the schema up to
 * date and tries a write. From then on each change to colors or palettes goes through write() as
 * one transaction and is announced with changed(), while reads query the connection directly and
 * come back empty when the store is off. A failed write leads to turnOff(), which closes the
 * connection for good; m_on and m_problem carry that state, and m_refused marks a transaction
 * given up on purpose.
 */
#include "ui/store/colorstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <memory>

namespace store {

namespace {

const QString fileName = QStringLiteral("colors.sqlite");
// Starts with a space because it is appended to a finished sentence.
const QString keptAsItIs = QStringLiteral(" It is kept as it is; history and palettes are off until the program starts again.");

// The schema, one list of statements a version; a store of version N has run
// the lists 1 to N.
const std::vector<std::vector<QString>> &migrations()
{
    // A list that existing stores have run must stay as it is, since migrate() does not run it on
    // them again; a schema change is a new list at the end and schemaVersion raised by one.
    // AUTOINCREMENT keeps ids from being reused, so a higher id is the later row, which the
    // history's order and trimming rely on.
    static const std::vector<std::vector<QString>> steps = {
        {
            QStringLiteral("CREATE TABLE history ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " color TEXT NOT NULL CHECK (length(color) = 7 AND color GLOB '#[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]'),"
                           " how TEXT NOT NULL,"
                           " text TEXT NOT NULL DEFAULT '',"
                           " taken_at TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE palettes ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " name TEXT NOT NULL UNIQUE CHECK (name <> ''))"),
            QStringLiteral("CREATE TABLE palette_colors ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " palette INTEGER NOT NULL REFERENCES palettes (id) ON DELETE CASCADE,"
                           " position INTEGER NOT NULL,"
                           " color TEXT NOT NULL CHECK (length(color) = 7 AND color GLOB '#[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]'),"
                           " name TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("CREATE INDEX palette_colors_order ON palette_colors (palette, position)"),
        },
    };
    return steps;
}

QString timeText(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// Qt binds a null QString as NULL; the columns hold text, empty or not.
QString text(const QString &s)
{
    // The literal makes a QString that is empty but not null, which passes the NOT NULL of the
    // text columns.
    return s.isNull() ? QLatin1String("") : s;
}

QString text(const std::string &s)
{
    return text(QString::fromStdString(s));
}

QString errorText(const QSqlError &e)
{
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed();
}

} // namespace

QString hexOf(core::ColorNumber color)
{
    return QString::fromStdString(core::hexCode(color));
}

// Reads "#ff8000" as 0xFF8000 and splits it by shifts into 255, 128 and 0. The length is tested
// first, so that hex[0] is not read from an empty string.
std::optional<core::ColorNumber> colorOfHex(const QString &hex)
{
    if (hex.size() != 7 || hex[0] != QLatin1Char('#'))
        return std::nullopt;
    bool ok = false;
    const uint v = QStringView(hex).mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return core::colorNumber(int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF);
}

// A failure in open() is emitted before anything can be connected to the new object, so whoever
// makes a store must look at isOn() and problem() afterwards.
ColorStore::ColorStore(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder)
{
    // Qt registers connections by name for the whole process, and adding one under a name in use
    // replaces the old one, so each store counts up to a name of its own.
    static std::atomic<int> count{0};
    m_connection = QStringLiteral("tintorama-store-%1").arg(++count);
    m_path = QDir(folder).filePath(fileName);
    open();
}

ColorStore::~ColorStore()
{
    if (QSqlDatabase::contains(m_connection)) {
        // The temporary QSqlDatabase is gone at the end of this statement; removeDatabase() wants
        // no copy of the connection left alive.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// The location depends on the organization and application names, so these must be set before
// program() is first called.
QString ColorStore::programFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

ColorStore &ColorStore::program()
{
    // Lives as long as the application object, whose thread it is used on.
    static ColorStore *store = new ColorStore(programFolder(), QCoreApplication::instance());
    return *store;
}

// The first reason stays: later calls neither replace m_problem nor emit failed() again. An empty
// m_problem also counts as having been on, which covers failures in open() before m_on is set.
void ColorStore::turnOff(const QString &reason)
{
    const bool wasOn = m_on || m_problem.isEmpty();
    m_on = false;
    if (m_problem.isEmpty())
        m_problem = reason;
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
    if (wasOn)
        emit failed(m_problem);
}

void ColorStore::open()
{
    const QString shown = QDir::toNativeSeparators(m_path);
    if (m_folder.isEmpty()) {
        turnOff(QStringLiteral("There is no folder for the user's data, so colors cannot be kept."));
        return;
    }
    if (!QDir().mkpath(m_folder)) {
        turnOff(QStringLiteral("The folder %1 cannot be made, so colors cannot be kept.")
                    .arg(QDir::toNativeSeparators(m_folder)));
        return;
    }
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile()) {
        turnOff(QStringLiteral("The colors store %1 is not a file.").arg(shown) + keptAsItIs);
        return;
    }
    if (info.exists() && !info.isReadable()) {
        turnOff(QStringLiteral("The colors store %1 cannot be read (no permission).").arg(shown) + keptAsItIs);
        return;
    }
    // Taken before SQLite opens the file, because opening may create it. An empty file counts as
    // new, like a missing one.
    const bool existed = info.exists() && info.size() > 0;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Another program writing at the same moment is waited for, not failed.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.isValid()) {
        turnOff(QStringLiteral("Colors cannot be kept: Qt's SQLite driver (package libqt6sql6-sqlite) is missing."));
        return;
    }
    if (!db.open()) {
        turnOff(QStringLiteral("The colors store %1 cannot be opened (%2).").arg(shown, errorText(db.lastError())) +
                keptAsItIs);
        return;
    }

    // Only reading until the file is known to be a store of this program's.
    QSqlQuery q(db);
    // SQLite does not read the file's content on opening, so this first query is where a file that
    // is no database shows itself.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        turnOff(QStringLiteral("The colors store %1 is damaged or no store of colors (%2).")
                    .arg(shown, errorText(q.lastError())) +
                keptAsItIs);
        return;
    }
    const int version = q.value(0).toInt();
    // Ends the read; a statement left open would keep its hold on the file and stand in the way of
    // the switch to WAL.
    q.finish();
    if (version > schemaVersion) {
        turnOff(QStringLiteral("The colors store %1 was written by a newer Tintorama (its schema is %2, this "
                               "program knows up to %3).")
                    .arg(shown)
                    .arg(version)
                    .arg(schemaVersion) +
                keptAsItIs);
        return;
    }
    // quick_check answers with the single row "ok" for a sound file, otherwise with a description
    // of the damage, which serves as the reason when the query itself raised no error.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok")) {
        const QString why = q.lastError().isValid() ? errorText(q.lastError()) : q.value(0).toString();
        turnOff(QStringLiteral("The colors store %1 is damaged (%2).").arg(shown, why) + keptAsItIs);
        return;
    }
    q.finish();
    // user_version is 0 in a new database and also in one that never sets it, so a file that was
    // there before passes at version 0 only when it holds no tables or other objects.
    if (version == 0 && existed) {
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next() || q.value(0).toInt() != 0) {
            turnOff(QStringLiteral("The file %1 holds something other than this program's colors.").arg(shown) +
                    keptAsItIs);
            return;
        }
        q.finish();
    }
    // Switching a new file to WAL needs it to itself, and SQLite does not
    // wait for that: another program making the store at the same moment is
    // waited for here, for as long as a write would wait.
    bool wal = false;
    // 500 tries with 20 ms of sleep each come to 10 seconds, the same as the busy timeout set
    // above.
    for (int tries = 0; tries < 500 && !wal; ++tries) {
        wal = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next() &&
              q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        if (!wal && q.lastError().nativeErrorCode() != QLatin1String("5")) // SQLITE_BUSY
            break;
        if (!wal)
            QThread::msleep(20);
    }
    if (!wal) {
        turnOff(QStringLiteral("The colors store %1 cannot be written (%2).")
                    .arg(shown, q.lastError().isValid() ? errorText(q.lastError()) : QStringLiteral("no WAL mode")) +
                keptAsItIs);
        return;
    }
    q.finish();
    // A kill loses no committed transaction in WAL mode with NORMAL; only a
    // power cut may lose the last ones, never the file's consistency.
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // write() refuses while the store is off, so it must be on for the migration and the trial
    // write; if either fails, write() turns it off again.
    m_on = true;
    if (!migrate(version))
        return;
    // Whether the store can be written at all (a read-only file or folder),
    // found now rather than at the first color taken.
    if (!write([](QSqlQuery &) { return true; }, false))
        return;
}

// List v takes a store from version v to v + 1: a new file at 0 runs list 0 and is then marked as
// version 1. The mark is made in the same transaction as the tables, so a failure leaves neither.
bool ColorStore::migrate(int from)
{
    if (from == schemaVersion)
        return true;
    return write(
        [this](QSqlQuery &q) {
            // Another program may have made the schema since it was read.
            if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
                return false;
            const int now = q.value(0).toInt();
            q.finish();
            if (now > schemaVersion) {
                // Set before write() handles the failure: turnOff() keeps a reason that is already
                // there, so this text is reported instead of the general one.
                m_problem = QStringLiteral("The colors store %1 was just made newer by another program.")
                                .arg(QDir::toNativeSeparators(m_path)) +
                            keptAsItIs;
                return false;
            }
            // Starts at the version read under the write lock, not at from: if another program has
            // just made the tables, no list runs, where a second CREATE TABLE would fail.
            for (int v = now; v < schemaVersion; ++v)
                for (const QString &sql : migrations()[std::size_t(v)])
                    if (!q.exec(sql))
                        return false;
            return q.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        },
        false);
}

// The body must not call write() itself, as SQLite does not nest BEGIN. changed() goes out after
// COMMIT, so receivers that read the store back find the new state.
bool ColorStore::write(const std::function<bool(QSqlQuery &)> &body, bool notify)
{
    if (!m_on)
        return false;
    m_refused = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // IMMEDIATE: the write lock is taken at the start, so that two programs
    // writing at once wait for each other instead of failing.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        turnOff(QStringLiteral("The colors store %1 cannot be written (%2).")
                    .arg(QDir::toNativeSeparators(m_path), errorText(q.lastError())) +
                keptAsItIs);
        return false;
    }
    const bool done = body(q);
    // Copied before finish(), which clears the error of an active query.
    const QSqlError bodyError = q.lastError();
    q.finish();
    if (done && q.exec(QStringLiteral("COMMIT"))) {
        if (notify)
            emit changed();
        return true;
    }
    const QSqlError error = done ? q.lastError() : bodyError;
    // A failed COMMIT can leave the transaction open, so it is rolled back just like a failed
    // body.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    // A refusal is undone like a failure, but the database itself works, so the store stays on.
    if (m_refused)
        return false;
    turnOff(QStringLiteral("The colors store %1 cannot be written (%2).")
                .arg(QDir::toNativeSeparators(m_path),
                     error.isValid() ? errorText(error) : QStringLiteral("an unknown error")) +
            keptAsItIs);
    return false;
}

// Ordered by id, so by when entries were added, even if addHistory() was given an earlier time. A
// row whose color cannot be read is left out without ending the list.
std::vector<HistoryEntry> ColorStore::history()
{
    std::vector<HistoryEntry> entries;
    if (!m_on)
        return entries;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, color, how, text, taken_at FROM history ORDER BY id DESC")))
        return entries;
    entries.reserve(historyLimit);
    while (q.next()) {
        const auto color = colorOfHex(q.value(1).toString());
        if (!color)
            continue;
        QDateTime when = QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs);
        entries.push_back({q.value(0).toLongLong(), *color, q.value(2).toString(), q.value(3).toString(), when});
    }
    return entries;
}

bool ColorStore::addHistory(core::ColorNumber color, const QString &how, const QString &text, const QDateTime &when)
{
    const QString hex = hexOf(color);
    const QString at = timeText(when.isValid() ? when : QDateTime::currentDateTimeUtc());
    return write([&](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("SELECT color FROM history ORDER BY id DESC LIMIT 1")))
            return false;
        // Only the newest entry is compared: red, blue, red gives three entries, while red, red
        // gives one. Returning true still commits and emits changed().
        if (q.next() && q.value(0).toString() == hex)
            return true;
        q.finish();
        q.prepare(QStringLiteral("INSERT INTO history (color, how, text, taken_at) VALUES (?, ?, ?, ?)"));
        q.addBindValue(hex);
        // Qualified because the parameter named text hides the functions of that name.
        q.addBindValue(store::text(how));
        q.addBindValue(store::text(text));
        q.addBindValue(at);
        if (!q.exec())
            return false;
        // Counted from the newest, the row at offset 1000 is the 1001st: with ids 1 to 1001 that
        // is id 1, and it goes with anything older. With 1000 rows or fewer the inner SELECT gives
        // NULL, no id compares as <= NULL, and nothing is deleted.
        return q.exec(QStringLiteral("DELETE FROM history WHERE id <= (SELECT id FROM history ORDER BY id DESC "
                                     "LIMIT 1 OFFSET %1)")
                          .arg(historyLimit));
    });
}

bool ColorStore::removeHistory(qint64 id)
{
    return write([id](QSqlQuery &q) {
        q.prepare(QStringLiteral("DELETE FROM history WHERE id = ?"));
        q.addBindValue(id);
        return q.exec();
    });
}

bool ColorStore::clearHistory()
{
    return write([](QSqlQuery &q) { return q.exec(QStringLiteral("DELETE FROM history")); });
}

std::vector<Palette> ColorStore::palettes()
{
    std::vector<Palette> list;
    if (!m_on)
        return list;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, name FROM palettes ORDER BY id")))
        return list;
    while (q.next())
        list.push_back({q.value(0).toLongLong(), q.value(1).toString(), {}});
    QSqlQuery c(db);
    c.setForwardOnly(true);
    if (!c.exec(QStringLiteral("SELECT palette, id, color, name FROM palette_colors ORDER BY palette, position, id")))
        return list;
    // Both lists are sorted by palette id, so one pass joins them and at only moves forward: with
    // palettes 1 and 3, a first color of palette 3 moves it from 0 to 1.
    std::size_t at = 0;
    while (c.next()) {
        const qint64 palette = c.value(0).toLongLong();
        while (at < list.size() && list[at].id < palette)
            ++at;
        // This color and those after it belong to palettes not in the list, as when another
        // program adds one between the two queries.
        if (at == list.size())
            break;
        if (list[at].id != palette)
            continue;
        if (const auto color = colorOfHex(c.value(2).toString()))
            list[at].colors.push_back({c.value(1).toLongLong(), *color, c.value(3).toString()});
    }
    return list;
}

// Compares exactly, case and spaces included.
std::optional<Palette> ColorStore::palette(const QString &name)
{
    for (Palette &p : palettes())
        if (p.name == name)
            return std::move(p);
    return std::nullopt;
}

// except leaves out the palette being renamed, so that it may keep its own name; the default 0
// matches no row, as ids start at 1. A query that fails counts as a taken name.
bool ColorStore::nameTaken(QSqlQuery &q, const QString &name, qint64 except)
{
    q.prepare(QStringLiteral("SELECT count(*) FROM palettes WHERE name = ? AND id <> ?"));
    q.addBindValue(name);
    q.addBindValue(except);
    const bool taken = !q.exec() || !q.next() || q.value(0).toInt() > 0;
    q.finish();
    return taken;
}

// With "Sky" and "Sky (2)" taken, the result is "Sky (3)"; a blank name becomes "Palette". Another
// program can take the name right after, unless the call is made inside a write transaction, as in
// importPalette().
QString ColorStore::freeName(const QString &name)
{
    const QString base = name.trimmed().isEmpty() ? QStringLiteral("Palette") : name.trimmed();
    if (!m_on)
        return base;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    QString candidate = base;
    for (int n = 2; nameTaken(q, candidate) && n < 100000; ++n)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return candidate;
}

std::optional<qint64> ColorStore::createPalette(const QString &name)
{
    const QString clean = name.trimmed();
    if (clean.isEmpty())
        return std::nullopt;
    qint64 id = 0;
    const bool done = write([&](QSqlQuery &q) {
        // Tested before the INSERT, because a duplicate would break the UNIQUE constraint, and
        // write() would take that for a failure of the store and turn it off.
        if (nameTaken(q, clean)) {
            m_refused = true;
            return false;
        }
        q.prepare(QStringLiteral("INSERT INTO palettes (name) VALUES (?)"));
        q.addBindValue(clean);
        if (!q.exec())
            return false;
        id = q.lastInsertId().toLongLong();
        return true;
    });
    return done ? std::optional<qint64>(id) : std::nullopt;
}

// An id that no palette has changes no row and still gives true.
bool ColorStore::renamePalette(qint64 id, const QString &name)
{
    const QString clean = name.trimmed();
    if (clean.isEmpty())
        return false;
    return write([&](QSqlQuery &q) {
        if (nameTaken(q, clean, id)) {
            m_refused = true;
            return false;
        }
        q.prepare(QStringLiteral("UPDATE palettes SET name = ? WHERE id = ?"));
        q.addBindValue(clean);
        q.addBindValue(id);
        return q.exec();
    });
}

bool ColorStore::deletePalette(qint64 id)
{
    return write([id](QSqlQuery &q) {
        // The colors go before the palette they refer to, so the order is right even without ON
        // DELETE CASCADE, which works only with foreign keys switched on.
        q.prepare(QStringLiteral("DELETE FROM palette_colors WHERE palette = ?"));
        q.addBindValue(id);
        if (!q.exec())
            return false;
        q.prepare(QStringLiteral("DELETE FROM palettes WHERE id = ?"));
        q.addBindValue(id);
        return q.exec();
    });
}

bool ColorStore::addToPalette(qint64 palette, core::ColorNumber color, const QString &name)
{
    return write([&](QSqlQuery &q) {
        // The new color goes last: positions 0, 1 and 4 give 5, and an empty palette gives -1 + 1
        // = 0. Gaps left by removeColor() do no harm, since positions are only sorted by.
        q.prepare(QStringLiteral("INSERT INTO palette_colors (palette, position, color, name) VALUES "
                                 "(?, (SELECT coalesce(max(position), -1) + 1 FROM palette_colors WHERE palette = ?), ?, ?)"));
        q.addBindValue(palette);
        q.addBindValue(palette);
        q.addBindValue(hexOf(color));
        q.addBindValue(text(core::cleanName(name.toStdString())));
        return q.exec();
    });
}

bool ColorStore::renameColor(qint64 colorId, const QString &name)
{
    return write([&](QSqlQuery &q) {
        q.prepare(QStringLiteral("UPDATE palette_colors SET name = ? WHERE id = ?"));
        q.addBindValue(text(core::cleanName(name.toStdString())));
        q.addBindValue(colorId);
        return q.exec();
    });
}

bool ColorStore::removeColor(qint64 colorId)
{
    return write([colorId](QSqlQuery &q) {
        q.prepare(QStringLiteral("DELETE FROM palette_colors WHERE id = ?"));
        q.addBindValue(colorId);
        return q.exec();
    });
}

// Rebuilds the palette's whole order and numbers it anew from 0. Moving 10 to place 2 in 10, 11,
// 12 first takes it out, leaving 11, 12, then inserts it at 2 for 11, 12, 10; place therefore
// counts among the other colors.
bool ColorStore::moveColor(qint64 colorId, int place)
{
    return write([&](QSqlQuery &q) {
        q.prepare(QStringLiteral("SELECT id FROM palette_colors WHERE palette = "
                                 "(SELECT palette FROM palette_colors WHERE id = ?) ORDER BY position, id"));
        q.addBindValue(colorId);
        if (!q.exec())
            return false;
        std::vector<qint64> ids;
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        q.finish();
        const auto it = std::find(ids.begin(), ids.end(), colorId);
        // An unknown id selects no rows, and there is nothing to move.
        if (it == ids.end())
            return true;
        ids.erase(it);
        // A negative place means the first, one past the end the last.
        place = std::clamp(place, 0, int(ids.size()));
        ids.insert(ids.begin() + place, colorId);
        q.prepare(QStringLiteral("UPDATE palette_colors SET position = ? WHERE id = ?"));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Bound by position, so the statement prepared once serves each row.
            q.bindValue(0, qint64(i));
            q.bindValue(1, ids[i]);
            if (!q.exec())
                return false;
        }
        return true;
    });
}

// freeName() runs its query on this same connection, so it works within the transaction and under
// its lock. The colors take positions from 0 in the order given, and a failure at any of them
// leaves no palette behind.
std::optional<QString> ColorStore::importPalette(const QString &name, const std::vector<core::PaletteEntry> &colors)
{
    QString used;
    const bool done = write([&](QSqlQuery &q) {
        // Chosen inside the transaction, so that another program's import of
        // the same name at the same moment cannot take it in between.
        used = freeName(name);
        q.prepare(QStringLiteral("INSERT INTO palettes (name) VALUES (?)"));
        q.addBindValue(used);
        if (!q.exec())
            return false;
        const qint64 id = q.lastInsertId().toLongLong();
        q.prepare(QStringLiteral("INSERT INTO palette_colors (palette, position, color, name) VALUES (?, ?, ?, ?)"));
        for (std::size_t i = 0; i < colors.size(); ++i) {
            q.bindValue(0, id);
            q.bindValue(1, qint64(i));
            q.bindValue(2, hexOf(colors[i].color));
            q.bindValue(3, text(core::cleanName(colors[i].name)));
            if (!q.exec())
                return false;
        }
        return true;
    });
    return done ? std::optional<QString>(used) : std::nullopt;
}

} // namespace store
