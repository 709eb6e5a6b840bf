#pragma once

#include "core/colormodel.h"
#include "core/palettefile.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QSqlQuery;

namespace store {

// One color taken, as the history keeps it.
struct HistoryEntry {
    qint64 id = 0;
    core::ColorNumber color = 0;
    QString how;  // "pasted", "picked", "typed", "background", "suggested", "copied"
    QString text; // what the user gave (the pasted or typed text), else empty
    QDateTime when; // UTC
};

struct PaletteColor {
    qint64 id = 0;
    core::ColorNumber color = 0;
    QString name;
};

struct Palette {
    qint64 id = 0;
    QString name;
    std::vector<PaletteColor> colors;
};

// The history of colors taken and the named palettes, kept in one SQLite
// file (colors.sqlite in the given folder) in WAL mode, so that several
// programs can add to it at once and a crash loses at most the write under
// way. Every write is one transaction. A file that is damaged, of a newer
// schema or cannot be read or written is never written to: the store says
// why in words and is off for the rest of the run.
class ColorStore : public QObject
{
    Q_OBJECT

public:
    // The schema this program writes, kept in PRAGMA user_version.
    static constexpr int schemaVersion = 1;
    // The history keeps this many entries, the newest.
    static constexpr int historyLimit = 1000;

    // Opens (or creates) folder/colors.sqlite.
    explicit ColorStore(const QString &folder, QObject *parent = nullptr);
    ~ColorStore() override;
    ColorStore(const ColorStore &) = delete;
    ColorStore &operator=(const ColorStore &) = delete;

    // The program's own store, in the user's data folder
    // (QStandardPaths::AppDataLocation), opened on first use.
    static ColorStore &program();
    static QString programFolder();

    bool isOn() const { return m_on; }
    // Why the store is off, in words; empty while it is on.
    QString problem() const { return m_problem; }
    QString path() const { return m_path; }

    // The history, newest first.
    std::vector<HistoryEntry> history();
    // Adds a color taken now (or at the given time); the same color as the
    // newest entry adds nothing. The oldest entries beyond historyLimit go.
    bool addHistory(core::ColorNumber color, const QString &how, const QString &text = {},
                    const QDateTime &when = {});
    bool removeHistory(qint64 id);
    bool clearHistory();

    // Every palette with its colors, in the order they were made.
    std::vector<Palette> palettes();
    std::optional<Palette> palette(const QString &name);
    // A new empty palette; nothing when the name is taken or empty.
    std::optional<qint64> createPalette(const QString &name);
    bool renamePalette(qint64 id, const QString &name);
    bool deletePalette(qint64 id);
    bool addToPalette(qint64 palette, core::ColorNumber color, const QString &name = {});
    bool renameColor(qint64 colorId, const QString &name);
    bool removeColor(qint64 colorId);
    // Moves a color to another place (0 for the first) within its palette.
    bool moveColor(qint64 colorId, int place);
    // A new palette with all the colors, in one transaction; its name is the
    // given one, or with " (2)", " (3)"... where that is taken. Gives the name.
    std::optional<QString> importPalette(const QString &name, const std::vector<core::PaletteEntry> &colors);

    // A name not yet taken by a palette: the given one or with " (2)"...
    QString freeName(const QString &name);

signals:
    // After every write of this program.
    void changed();
    // Once, when the store goes off; the reason in words.
    void failed(const QString &problem);

private:
    void open();
    bool migrate(int from);
    void turnOff(const QString &reason);
    // One write transaction (BEGIN IMMEDIATE ... COMMIT) around body, which
    // reports failure by returning false; rolled back on any failure. A
    // failure of the store itself turns it off; a body that refuses (a name
    // taken) sets m_refused, which leaves the store on.
    bool write(const std::function<bool(QSqlQuery &)> &body, bool notify = true);
    bool nameTaken(QSqlQuery &q, const QString &name, qint64 except = 0);

    QString m_folder;
    QString m_path;
    QString m_connection;
    bool m_on = false;
    bool m_refused = false;
    QString m_problem;
};

// "#rrggbb" of a color number, and a color number of it.
QString hexOf(core::ColorNumber color);
std::optional<core::ColorNumber> colorOfHex(const QString &hex);

} // namespace store
