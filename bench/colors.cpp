/*
 * Times opening the Colors window on a full store and adding one color to the history, with a bare
 * SQLite insert as the yardstick for the latter. Registration has to come first: it makes a
 * temporary folder, points XDG_DATA_HOME at it, and only then asks for the program's store and
 * fills it. The two store benchmarks work on that shared store, while the yardstick writes a
 * database file of its own in the same folder. After the run, the printing step looks the samples
 * up by benchmark name, so the names there must match the registered ones.
 */
#include "colors.h"

#include "report.h"

#include "ui/colors/colorswindow.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/store/colorstore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace bench {

namespace {

constexpr int historyEntries = 1000;
constexpr int paletteCount = 50;
constexpr int paletteColors = 100;

// Must outlive the run, because bareInsert keeps its file here; the folder is deleted with this
// object.
std::unique_ptr<QTemporaryDir> g_data;

// The window from the mixer's key until it is on the screen and painted.
void openColorsWindow(benchmark::State &state)
{
    Form1 &mixer = ui::Forms::show<Form1>();
    if (!QTest::qWaitForWindowExposed(&mixer)) {
        state.SkipWithError("the mixer window was not shown");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        ColorsWindow &w = ui::Forms::show<ColorsWindow>();
        if (!QTest::qWaitForWindowExposed(&w)) {
            state.SkipWithError("the Colors window was not shown");
            return;
        }
        // repaint() paints at once, so the painting falls inside the measured time and does not
        // wait for a later event.
        w.repaint();
        QApplication::processEvents();
        rows = w.historyList->count();
        // Closing is left out of the time. processEvents() alone does not carry out a
        // deleteLater() posted at this loop level, so those deletions are sent explicitly before
        // the next pass opens a window.
        state.PauseTiming();
        w.unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["history_rows"] = rows;
}

// One color taken, as the history listener keeps it: a transaction that
// looks at the newest entry, adds one and drops the oldest beyond 1,000.
void addHistoryEntry(benchmark::State &state)
{
    store::ColorStore &s = store::ColorStore::program();
    int c = 0;
    for (auto _ : state) {
        if (!s.addHistory(c, QStringLiteral("pasted"), QStringLiteral("#123456"))) {
            state.SkipWithError("the store is off");
            return;
        }
        // Adds 1 to red, 3 to green and 7 to blue: 0, 0x010307, 0x02060E. The step is odd, so no
        // color comes back before all 2^24 have been used.
        c = (c + 0x10307) & 0xFFFFFF;
    }
}

// The yardstick: one bare INSERT in its own transaction, through Qt SQL, on a
// file with the same settings (WAL, synchronous NORMAL).
void bareInsert(benchmark::State &state)
{
    const QString name = QStringLiteral("bench-bare");
    {
        // The inner block destroys the connection object and its queries before removeDatabase()
        // below, which must not run while any of them still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(g_data->filePath(QStringLiteral("bare.sqlite")));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, color TEXT, how TEXT)"));
        QSqlQuery insert(db);
        // Prepared once outside the loop, so a pass pays for binding, running and committing but
        // not for parsing the INSERT.
        insert.prepare(QStringLiteral("INSERT INTO t (color, how) VALUES (?, ?)"));
        for (auto _ : state) {
            q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            insert.bindValue(0, QStringLiteral("#123456"));
            insert.bindValue(1, QStringLiteral("pasted"));
            insert.exec();
            q.exec(QStringLiteral("COMMIT"));
        }
        q.finish();
        insert.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Median over the repetitions of the seconds, or of a named counter; -1 if the benchmark did not
// run. A counter that a sample lacks counts as 0.
double medianOf(const Samples &samples, const std::string &name, const std::string &counter = {})
{
    const auto it = samples.find(name);
    if (it == samples.end())
        return -1;
    std::vector<double> v;
    for (const Sample &s : it->second)
        v.push_back(counter.empty() ? s.seconds : (s.counters.count(counter) ? s.counters.at(counter) : 0));
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

bool registerColorScenarios(bool shortRun)
{
    g_data = std::make_unique<QTemporaryDir>();
    if (!g_data->isValid())
        return false;
    // Has to be set before the store is first asked for, so that the entries below go into the
    // run's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_data->path()));
    store::ColorStore &s = store::ColorStore::program();
    if (!s.isOn())
        return false;
    // Fills the history to its limit, so that each entry the benchmark adds also has an old one to
    // drop.
    for (int i = 0; i < historyEntries; ++i)
        s.addHistory((i * 0x10307) & 0xFFFFFF, QStringLiteral("pasted"), QStringLiteral("rgb(1 2 3)"));
    for (int p = 0; p < paletteCount; ++p) {
        std::vector<core::PaletteEntry> colors;
        // Fixed arithmetic gives the same colors on every run: palette 1, color 2 is 7919 + 209458
        // = 217377, or 0x035121.
        for (int c = 0; c < paletteColors; ++c)
            colors.push_back({(p * 7919 + c * 104729) & 0xFFFFFF, "Color " + std::to_string(c)});
        s.importPalette(QStringLiteral("Palette %1").arg(p), colors);
    }
    const int reps = shortRun ? 3 : 9;
    benchmark::RegisterBenchmark("colors/open window", openColorsWindow)
        ->Repetitions(reps)->Iterations(shortRun ? 3 : 10)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("colors/add entry", addHistoryEntry)
        ->Repetitions(reps)->MinTime(shortRun ? 0.05 : 0.3)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("colors/bare insert", bareInsert)
        ->Repetitions(reps)->MinTime(shortRun ? 0.05 : 0.3)->Unit(benchmark::kMicrosecond)->UseRealTime();
    return true;
}

bool printColorTable(const Samples &samples)
{
    const double open = medianOf(samples, "colors/open window");
    const double add = medianOf(samples, "colors/add entry");
    const double bare = medianOf(samples, "colors/bare insert");
    // The bare insert is the divisor of the ratio below, so zero is refused for it as well.
    if (open < 0 || add < 0 || bare <= 0) {
        std::fprintf(stderr, "bench: no figures from the colors benchmarks\n");
        return false;
    }
    printRow({"Colors window opened and painted: 1,000 history entries, 50 palettes of 100 colors",
              fixed(open * 1e3, 1) + " ms", "", 0, "<= 100 ms", open <= 0.1});
    printRow({"A color added to the history (a transaction: newest read, one added, oldest beyond 1,000 dropped)",
              fixed(add * 1e6, 1) + " us", "a bare INSERT in a transaction " + fixed(bare * 1e6, 1) + " us",
              add / bare, "<= 1 ms", add <= 1e-3});
    // A missed goal shows only in its row; the result says whether there were figures.
    return true;
}

} // namespace bench
