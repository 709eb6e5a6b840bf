#include "scenarios.h"

#include "fixtures.h"
#include "memory.h"
#include "report.h"

#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/picker/form7.h"

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <strings.h>

namespace bench {

namespace {

std::unique_ptr<QTemporaryDir> g_fixtures;
bool g_short = false;

// The pictures lie alone in their directory, so the file list shows only them.
QString picturesDir()
{
    return g_fixtures->filePath(QStringLiteral("pictures"));
}

QString bigDir()
{
    return g_fixtures->filePath(QStringLiteral("big"));
}

QString foldersDir()
{
    return g_fixtures->filePath(QStringLiteral("folders"));
}

constexpr int subfolderCount = 200000;

const QString photoName = QStringLiteral("photo.jpg");
const QString progressiveName = QStringLiteral("progressive.jpg");
const QString gifName = QStringLiteral("photo.gif");

// Counts the paint events that reach a widget, to show that a measured change
// was really painted.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

enum class Background { StartUp, Color, Picture };

// A benchmark that cannot do its step is broken: stop the run loudly.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

bool makeFixtures();

// The fixtures are made on first use, so that a filtered run makes only what it needs.
void ensureFixtures()
{
    static const bool made = makeFixtures();
    if (!made)
        fail("cannot make the fixtures");
}

// Runs the event loop until done() holds; a benchmark that never gets there is broken.
template <class Done>
void spinUntil(Done done, const char *what)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        QCoreApplication::processEvents();
        if (t.elapsed() > 30000)
            fail(what);
    }
}

// The picker as Set background image opens it, showing the pictures' directory,
// which Dir1 opens as a double-click would. The file's entry is returned.
QListWidgetItem *pickerAt(Form1 &mixer, const QString &dir, const QString &file)
{
    mixer.mnu_background->trigger();
    Form7 *picker = ui::Forms::loaded<Form7>();
    if (!picker || !QTest::qWaitForWindowExposed(picker))
        fail("the picker did not open");
    picker->Dir1->setPath(QFile::encodeName(dir));
    QCoreApplication::processEvents();
    const QList<QListWidgetItem *> found = picker->bildefiler->findItems(file, Qt::MatchExactly);
    if (found.size() != 1)
        fail("the picker does not list the picture");
    picker->bildefiler->scrollToItem(found.first());
    return found.first();
}

// A click on the file's name, as the user gives it, until the mixer window has
// painted the picture.
void clickAndWaitShown(Form1 &mixer, QListWidgetItem *item, PaintCounter &imagePaints)
{
    Form7 *picker = ui::Forms::loaded<Form7>();
    imagePaints.paints = 0;
    const QPoint at = picker->bildefiler->visualItemRect(item).center();
    QTest::mouseClick(picker->bildefiler->viewport(), Qt::LeftButton, {}, at);
    spinUntil([&] { return imagePaints.paints > 0 && mixer.Image1->hasPicture(); }, "the picture was not shown");
}

void applyPicture(Form1 &mixer, const QString &file)
{
    PaintCounter imagePaints;
    mixer.Image1->installEventFilter(&imagePaints);
    clickAndWaitShown(mixer, pickerAt(mixer, picturesDir(), file), imagePaints);
    mixer.Image1->removeEventFilter(&imagePaints);
    // Let the picker's unloading finish.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A freshly loaded mixer window, shown and on screen, with the background asked for.
Form1 &mixerWith(Background background)
{
    ui::Forms::unloadAll();
    Form1 &form = ui::Forms::show<Form1>();
    if (!QTest::qWaitForWindowExposed(&form))
        fail("the mixer window was not exposed");
    switch (background) {
    case Background::StartUp:
        break;
    case Background::Color:
        // A mix first, so that the swatch holds a color number and not the system color.
        form.farge1->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTest::mouseDClick(form.bilde, Qt::LeftButton);
        break;
    case Background::Picture:
        ensureFixtures();
        applyPicture(form, photoName);
        break;
    }
    QCoreApplication::processEvents();
    return form;
}

// One slider step through the real handlers, then the event loop paints what the
// handlers changed and flushes it to the window: the user's view of one arrow click.
// Not inlined, so that a profiler can be told to look at this alone.
[[gnu::noinline]] void stepAndPaint(Form1 &form, bool up)
{
    form.farge->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    QCoreApplication::processEvents();
}

void sliderUpdate(benchmark::State &state, Background background)
{
    Form1 &form = mixerWith(background);
    PaintCounter counter;
    form.Label1->installEventFilter(&counter);
    bool up = true;
    for (auto _ : state) {
        stepAndPaint(form, up);
        up = !up;
    }
    form.Label1->removeEventFilter(&counter);
    state.counters["paints_per_change"] = double(counter.paints) / double(state.iterations());
    ui::Forms::unloadAll();
}

// Memory around one measured step: the heap is trimmed first, then the peak of
// resident memory restarts, so that both figures belong to the step alone.
struct MemoryWatch
{
    double before;
    MemoryWatch()
    {
        trimHeap();
        before = residentMiB();
        resetPeakResident();
    }
    void record(benchmark::State &state) const
    {
        state.counters["peak_added_MiB"] = peakResidentMiB() - before;
        // What stays live, not what the allocator keeps in hand for later.
        trimHeap();
        state.counters["kept_MiB"] = residentMiB() - before;
    }
};

// From the click on the file's name to the picture painted in the mixer window.
void pictureApply(benchmark::State &state, QString file)
{
    ensureFixtures();
    Form1 &mixer = mixerWith(Background::StartUp);
    QListWidgetItem *item = pickerAt(mixer, picturesDir(), file);
    PaintCounter imagePaints;
    mixer.Image1->installEventFilter(&imagePaints);
    const MemoryWatch memory;
    for (auto _ : state)
        clickAndWaitShown(mixer, item, imagePaints);
    memory.record(state);
    mixer.Image1->removeEventFilter(&imagePaints);
    ui::Forms::unloadAll();
}

// What the picture would cost the plain way: decoded at full size, then scaled smoothly.
void fullDecode(benchmark::State &state, QString file)
{
    ensureFixtures();
    Form1 &mixer = mixerWith(Background::StartUp);
    const QSize size = mixer.Image1->devicePixelSize();
    const QString path = QDir(picturesDir()).filePath(file);
    const MemoryWatch memory;
    for (auto _ : state) {
        QImage full(path);
        if (full.isNull())
            fail("the plain decoder could not read a fixture");
        QImage shown = full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(shown);
    }
    memory.record(state);
    ui::Forms::unloadAll();
}

// Dir1 opens the big directory, as a double-click on it does, until the file
// list is filled and painted. Each call that blocks the event loop is timed on
// its own; the longest is the window's worst stall.
void directoryOpen(benchmark::State &state)
{
    ensureFixtures();
    Form1 &mixer = mixerWith(Background::StartUp);
    pickerAt(mixer, picturesDir(), photoName);
    Form7 *picker = ui::Forms::loaded<Form7>();
    PaintCounter listPaints;
    picker->bildefiler->viewport()->installEventFilter(&listPaints);
    double longest = 0;
    int listed = 0;
    for (auto _ : state) {
        listPaints.paints = 0;
        QElapsedTimer step;
        step.start();
        picker->Dir1->setPath(QFile::encodeName(bigDir()));
        longest = std::max(longest, step.nsecsElapsed() / 1e9);
        while (picker->bildefiler->count() < 10000 || listPaints.paints == 0) {
            step.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, step.nsecsElapsed() / 1e9);
        }
        listed = picker->bildefiler->count();
        state.PauseTiming();
        picker->Dir1->setPath(QFile::encodeName(picturesDir()));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = longest * 1e3;
    state.counters["listed"] = listed;
    picker->bildefiler->viewport()->removeEventFilter(&listPaints);
    ui::Forms::unloadAll();
}

// Set background image chosen while the working directory is the big one:
// from the menu command until the file list is filled and painted. The
// picker's making is one blocking step; each later call into the event loop
// is timed on its own.
void directoryPickerOpening(benchmark::State &state)
{
    ensureFixtures();
    Form1 &mixer = mixerWith(Background::StartUp);
    const QString start = QDir::currentPath();
    QDir::setCurrent(bigDir());
    double longest = 0;
    int listed = 0;
    for (auto _ : state) {
        QElapsedTimer step;
        step.start();
        mixer.mnu_background->trigger();
        longest = std::max(longest, step.nsecsElapsed() / 1e9);
        Form7 *picker = ui::Forms::loaded<Form7>();
        if (!picker)
            fail("the picker did not open");
        PaintCounter listPaints;
        picker->bildefiler->viewport()->installEventFilter(&listPaints);
        while (picker->bildefiler->count() < 10000 || listPaints.paints == 0) {
            step.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, step.nsecsElapsed() / 1e9);
        }
        listed = picker->bildefiler->count();
        state.PauseTiming();
        picker->bildefiler->viewport()->removeEventFilter(&listPaints);
        ui::Forms::unload(picker);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    QDir::setCurrent(start);
    state.counters["longest_step_ms"] = longest * 1e3;
    state.counters["listed"] = listed;
    ui::Forms::unloadAll();
}

// The picker opened in a directory of 200,000 subdirectories, then closed by
// its button: resident memory while it shows them, and what stays once it is
// gone, as the program leaves it (the heap is not trimmed from outside).
void subfoldersMemory(benchmark::State &state)
{
    ensureFixtures();
    Form1 &mixer = mixerWith(Background::StartUp);
    const QString start = QDir::currentPath();
    double before = 0;
    double peak = 0;
    double after = 0;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        trimHeap();
        before = residentMiB();
        resetPeakResident();
        QDir::setCurrent(foldersDir());
        state.ResumeTiming();
        mixer.mnu_background->trigger();
        Form7 *picker = ui::Forms::loaded<Form7>();
        if (!picker || !QTest::qWaitForWindowExposed(picker))
            fail("the picker did not open");
        spinUntil([picker] { return !picker->Dir1->reading(); }, "the directory was not read");
        QCoreApplication::processEvents();
        state.PauseTiming();
        shown = picker->Dir1->currentItem() ? picker->Dir1->currentItem()->childCount() : 0;
        QDir::setCurrent(start);
        QTest::mouseClick(picker->Command2, Qt::LeftButton);
        spinUntil([] { return !ui::Forms::loaded<Form7>(); }, "the picker did not close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        peak = peakResidentMiB() - before;
        after = residentMiB() - before;
        state.ResumeTiming();
    }
    state.counters["peak_added_MiB"] = peak;
    state.counters["kept_MiB"] = after;
    state.counters["shown"] = shown;
    ui::Forms::unloadAll();
}

bool endsWithNoCase(const char *name, const char *suffix)
{
    const size_t n = std::strlen(name);
    const size_t m = std::strlen(suffix);
    return n >= m && strcasecmp(name + n - m, suffix) == 0;
}

// The floor: one readdir pass over the same directory, picking the names.
void bareReaddir(benchmark::State &state)
{
    ensureFixtures();
    const QByteArray dir = QFile::encodeName(bigDir());
    long found = 0;
    for (auto _ : state) {
        found = 0;
        DIR *d = ::opendir(dir.constData());
        if (!d)
            fail("cannot read the big directory");
        while (const dirent *e = ::readdir(d))
            found += endsWithNoCase(e->d_name, ".jpg") || endsWithNoCase(e->d_name, ".gif");
        ::closedir(d);
        benchmark::DoNotOptimize(found);
    }
    state.counters["listed"] = double(found);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median over the repetitions of seconds (counter empty), of CPU seconds
// (counter "cpu") or of a counter.
double medianOf(const Samples &samples, const std::string &name, const std::string &counter = {})
{
    const auto it = samples.find(name);
    if (it == samples.end())
        return -1;
    std::vector<double> v;
    for (const Sample &s : it->second) {
        if (counter.empty())
            v.push_back(s.seconds);
        else if (counter == "cpu")
            v.push_back(s.cpuSeconds);
        else
            v.push_back(s.counters.count(counter) ? s.counters.at(counter) : 0);
    }
    return median(v);
}

std::string us(double seconds)
{
    return fixed(seconds * 1e6, 1) + " us";
}

std::string ms(double seconds)
{
    return fixed(seconds * 1e3, 1) + " ms";
}

std::string mib(double v)
{
    return fixed(v, 1) + " MiB";
}

bool makeFixtures()
{
    QElapsedTimer t;
    t.start();
    if (!QDir().mkpath(picturesDir()))
        return false;
    const QDir pictures(picturesDir());
    {
        const QImage photo = photoLike(6000, 4000);
        if (!writeJpeg(pictures.filePath(photoName), photo, 90, false)
            || !writeJpeg(pictures.filePath(progressiveName), photo, 90, true))
            return false;
    }
    if (!writeGif(pictures.filePath(gifName), photoLike(4000, 3000, 2)))
        return false;
    if (!makeDirectory(bigDir(), 100000, 10000))
        return false;
    if (!makeSubdirectories(foldersDir(), subfolderCount))
        return false;
    std::fprintf(stderr, "bench: fixtures made in %.1f s: %s %.1f MB, %s %.1f MB, %s %.1f MB, 100000 entries, 200000 subdirectories\n",
                 t.elapsed() / 1e3, qPrintable(photoName), QFileInfo(pictures.filePath(photoName)).size() / 1e6,
                 qPrintable(progressiveName), QFileInfo(pictures.filePath(progressiveName)).size() / 1e6,
                 qPrintable(gifName), QFileInfo(pictures.filePath(gifName)).size() / 1e6);
    return true;
}

} // namespace

bool registerScenarios(bool shortRun)
{
    g_short = shortRun;
    g_fixtures = std::make_unique<QTemporaryDir>();
    if (!g_fixtures->isValid())
        return false;

    const int sliderReps = shortRun ? 5 : 9;
    const double sliderTime = shortRun ? 0.05 : 0.3;
    benchmark::RegisterBenchmark("slider/start-up background", sliderUpdate, Background::StartUp)
        ->Repetitions(sliderReps)->MinTime(sliderTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("slider/color background", sliderUpdate, Background::Color)
        ->Repetitions(sliderReps)->MinTime(sliderTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("slider/picture background", sliderUpdate, Background::Picture)
        ->Repetitions(sliderReps)->MinTime(sliderTime)->Unit(benchmark::kMicrosecond)->UseRealTime();

    // Whole steps of a tenth of a second and more: one at a time, several times over.
    const int reps = shortRun ? 3 : 7;
    for (const QString &file : {photoName, progressiveName, gifName}) {
        const std::string name = file.toStdString();
        benchmark::RegisterBenchmark(("apply/" + name).c_str(), pictureApply, file)
            ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("full decode/" + name).c_str(), fullDecode, file)
            ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("directory/picker", directoryOpen)
        ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("directory/picker opening", directoryPickerOpening)
        ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("directory/subfolders memory", subfoldersMemory)
        ->Repetitions(shortRun ? 1 : 3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("directory/readdir", bareReaddir)
        ->Repetitions(reps)->Iterations(shortRun ? 3 : 10)->Unit(benchmark::kMillisecond)->UseRealTime();
    return true;
}

bool printTable(const Samples &samples)
{
    bool ok = true;
    auto need = [&](double v, const char *name) {
        if (v < 0) {
            std::fprintf(stderr, "bench: no figures from %s\n", name);
            ok = false;
        }
        return v;
    };
    const double a = need(medianOf(samples, "slider/start-up background"), "slider/start-up background");
    const double b = need(medianOf(samples, "slider/color background"), "slider/color background");
    const double c = need(medianOf(samples, "slider/picture background"), "slider/picture background");
    // Wall time is what the user waits; the CPU time beside it leaves out the X server.
    auto withCpu = [&](double wall, const char *name) {
        return us(wall) + " (CPU " + us(medianOf(samples, name, "cpu")) + ")";
    };
    if (a >= 0)
        printRow({"Slider step + repaint, start-up background", withCpu(a, "slider/start-up background"), "", 0,
                  "<= 100 us", a <= 100e-6});
    if (b >= 0)
        printRow({"Slider step + repaint, color background", withCpu(b, "slider/color background"), "", 0,
                  "<= 100 us", b <= 100e-6});
    if (a > 0 && c >= 0)
        printRow({"Slider step + repaint, 6000 x 4000 JPEG background", withCpu(c, "slider/picture background"),
                  "start-up background " + us(a), c / a, "<= 100 us, <= 1.5 x", c <= 100e-6 && c <= 1.5 * a});

    const struct
    {
        QString file;
        const char *what;
        bool goal;
    } pictures[] = {
        {photoName, "6000 x 4000 JPEG, q90", true},
        {progressiveName, "6000 x 4000 progressive JPEG", false},
        {gifName, "4000 x 3000 GIF", false},
    };
    for (const auto &p : pictures) {
        const std::string apply = "apply/" + p.file.toStdString();
        const std::string full = "full decode/" + p.file.toStdString();
        const double t = need(medianOf(samples, apply), apply.c_str());
        const double tf = need(medianOf(samples, full), full.c_str());
        if (t < 0 || tf <= 0)
            continue;
        const double peak = medianOf(samples, apply, "peak_added_MiB");
        const double kept = medianOf(samples, apply, "kept_MiB");
        const double peakFull = medianOf(samples, full, "peak_added_MiB");
        printRow({std::string("Picture apply, click to shown: ") + p.what, ms(t),
                  "full decode + smooth scale " + ms(tf), t / tf, p.goal ? "<= 0.6 x" : "(reported)",
                  !p.goal || t <= 0.6 * tf});
        printRow({std::string("Memory added by that apply (peak; kept after): ") + p.what,
                  mib(peak) + "; " + mib(kept), "full decode + smooth scale " + mib(peakFull),
                  peakFull > 0 ? peak / peakFull : 0, p.goal ? "<= 20 MiB" : "(reported)", !p.goal || peak <= 20});
    }

    const double d = need(medianOf(samples, "directory/picker"), "directory/picker");
    const double floor = need(medianOf(samples, "directory/readdir"), "directory/readdir");
    if (d >= 0 && floor > 0) {
        const double longest = medianOf(samples, "directory/picker", "longest_step_ms");
        const double listed = medianOf(samples, "directory/picker", "listed");
        printRow({"Directory of 100000 entries opened until " + fixed(listed, 0) + " files are listed", ms(d),
                  "bare readdir loop " + ms(floor), d / floor, "<= 1.5 x", d <= 1.5 * floor});
        printRow({"Longest single blocking step while opening it", fixed(longest, 1) + " ms", "", 0, "<= 100 ms",
                  longest <= 100});
    }
    const double o = need(medianOf(samples, "directory/picker opening"), "directory/picker opening");
    if (o >= 0 && floor > 0) {
        const double longest = medianOf(samples, "directory/picker opening", "longest_step_ms");
        const double listed = medianOf(samples, "directory/picker opening", "listed");
        printRow({"Picker opened in that directory, menu command until " + fixed(listed, 0) + " files are listed",
                  ms(o), "bare readdir loop " + ms(floor), o / floor, "<= 1.3 x", o <= 1.3 * floor});
        printRow({"Longest single blocking step while the picker opens there", fixed(longest, 1) + " ms", "", 0,
                  "<= 50 ms", longest <= 50});
    }
    const double f = need(medianOf(samples, "directory/subfolders memory"), "directory/subfolders memory");
    if (f >= 0) {
        const double peak = medianOf(samples, "directory/subfolders memory", "peak_added_MiB");
        const double kept = medianOf(samples, "directory/subfolders memory", "kept_MiB");
        const double shown = medianOf(samples, "directory/subfolders memory", "shown");
        printRow({"Memory added by the picker showing " + fixed(shown, 0) + " subdirectories (peak; kept after it closes)",
                  mib(peak) + "; " + mib(kept), "", 0, "kept <= 5 MiB", kept <= 5});
    }
    return ok;
}

void cleanupScenarios()
{
    ui::Forms::unloadAll();
    g_fixtures.reset();
}

} // namespace bench
