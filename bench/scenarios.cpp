#include "scenarios.h"

#include "fixtures.h"
#include "harness.h"
#include "memory.h"
#include "report.h"
#include "stockmixer.h"

#include "core/colorparse.h"
#include "core/colorspace.h"
#include "core/csscolor.h"
#include "ui/eyedropper/eyedropper.h"
#include "ui/forms.h"
#include "ui/hscrollbar.h"
#include "ui/mixer/form1.h"
#include "ui/picker/form7.h"

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char **environ;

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
const QString hugeGifName = QStringLiteral("huge.gif"); // the largest the loader's budget admits

// A picture next to nothing, for the yardstick's empty run.
QString tinyJpeg()
{
    return g_fixtures->filePath(QStringLiteral("tiny.jpg"));
}

enum class Background { StartUp, Color, Picture };

bool makeFixtures();

// The fixtures are made on first use, so that a filtered run makes only what it needs.
void ensureFixtures()
{
    static const bool made = makeFixtures();
    if (!made)
        fail("cannot make the fixtures");
}

// The picker as Set background image opens it, showing the pictures' directory,
// which Dir1 opens as a double-click would. The file's entry is returned.
QModelIndex pickerAt(Form1 &mixer, const QString &dir, const QString &file)
{
    mixer.mnu_background->trigger();
    Form7 *picker = ui::Forms::loaded<Form7>();
    if (!picker || !QTest::qWaitForWindowExposed(picker))
        fail("the picker did not open");
    picker->Dir1->setPath(QFile::encodeName(dir));
    QCoreApplication::processEvents();
    const QModelIndex found = picker->bildefiler->indexOf(file);
    if (!found.isValid())
        fail("the picker does not list the picture");
    picker->bildefiler->scrollTo(found);
    return found;
}

// A click on the file's name, as the user gives it, until the mixer window has
// painted the picture.
void clickAndWaitShown(Form1 &mixer, const QModelIndex &item, PaintCounter &imagePaints)
{
    Form7 *picker = ui::Forms::loaded<Form7>();
    imagePaints.paints = 0;
    const QPoint at = picker->bildefiler->visualRect(item).center();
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

// The stock-Qt window with the background asked for, shown and on screen. Its
// picture is decoded and scaled the plain way and shown by a QLabel behind the
// other controls.
std::unique_ptr<StockMixer> stockWith(Background background)
{
    auto stock = std::make_unique<StockMixer>();
    stock->show();
    if (!QTest::qWaitForWindowExposed(stock.get()))
        fail("the stock-Qt window was not exposed");
    switch (background) {
    case Background::StartUp:
        break;
    case Background::Color:
        stock->green->triggerAction(QAbstractSlider::SliderPageStepAdd);
        stock->takeMixAsBackground();
        break;
    case Background::Picture: {
        ensureFixtures();
        const QImage full(QDir(picturesDir()).filePath(photoName));
        if (full.isNull())
            fail("the plain decoder could not read a fixture");
        stock->setPicture(full);
        break;
    }
    }
    QCoreApplication::processEvents();
    return stock;
}

[[gnu::noinline]] void stockStepAndPaint(StockMixer &stock, bool up)
{
    stock.red->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    QCoreApplication::processEvents();
}

void stockSliderUpdate(benchmark::State &state, Background background)
{
    const std::unique_ptr<StockMixer> stock = stockWith(background);
    bool up = true;
    for (auto _ : state) {
        stockStepAndPaint(*stock, up);
        up = !up;
    }
}

// One of the mixer's sliders alone in a window of its size: the program's own
// classic scroll bar, or Qt's scroll bar in Qt's "Windows" style, which draws
// the same classic look. One arrow step, painted and flushed, each time.
enum class Bar { Ours, WindowsStyle };

void scrollBarStep(benchmark::State &state, Bar kind)
{
    QWidget window;
    std::unique_ptr<QStyle> windowsStyle;
    QScrollBar *bar = nullptr;
    if (kind == Bar::Ours) {
        bar = new ui::HScrollBar(QStringLiteral("farge"), &window, 255, 10);
    } else {
        windowsStyle.reset(QStyleFactory::create(QStringLiteral("Windows")));
        if (!windowsStyle)
            fail("Qt has no Windows style");
        bar = new QScrollBar(Qt::Horizontal, &window);
        bar->setStyle(windowsStyle.get());
        bar->setRange(0, 255);
        bar->setPageStep(10);
    }
    const QSize size(193, 17); // twipsRect(120, 960, 2895, 255)
    bar->setGeometry(QRect(QPoint(), size));
    window.resize(size);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        fail("the scroll bar's window was not exposed");
    QCoreApplication::processEvents();
    bool up = true;
    for (auto _ : state) {
        bar->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        QCoreApplication::processEvents();
        up = !up;
    }
    delete bar;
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
    const QModelIndex item = pickerAt(mixer, picturesDir(), file);
    PaintCounter imagePaints;
    mixer.Image1->installEventFilter(&imagePaints);
    const MemoryWatch memory;
    for (auto _ : state)
        clickAndWaitShown(mixer, item, imagePaints);
    memory.record(state);
    const QSize shown = mixer.Image1->devicePixelSize();
    state.counters["result_MiB"] = double(shown.width()) * shown.height() * 4 / (1024 * 1024);
    mixer.Image1->removeEventFilter(&imagePaints);
    ui::Forms::unloadAll();
}

// The program of that name on the PATH, or empty.
std::string onPath(const char *name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// The yardstick for a JPEG: libjpeg's own decoder as a whole process, scaling
// by 1/8 as it decodes and writing the picture to /dev/null, from its start
// to its exit. tintorama_peakof, beside this program, runs it and reports its
// peak resident memory as wait4 gives it, and its wall time.
void djpeg(benchmark::State &state, QString file)
{
    ensureFixtures();
    static const std::string program = onPath("djpeg");
    if (program.empty()) {
        state.SkipWithError("djpeg is not installed (libjpeg-turbo-progs)");
        return;
    }
    QByteArray helper = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/tintorama_peakof"));
    QByteArray path = QFile::encodeName(file.isEmpty() ? tinyJpeg() : QDir(picturesDir()).filePath(file));
    QByteArray djpegPath = QByteArray::fromStdString(program);
    char scale[] = "-scale";
    char eighth[] = "1/8";
    char *argv[] = {helper.data(), djpegPath.data(), scale, eighth, path.data(), nullptr};
    double peak = 0;
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0)
            fail("no pipe for tintorama_peakof");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, helper.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0)
            fail("tintorama_peakof could not be started");
        char line[128] = {};
        size_t got = 0;
        for (ssize_t n; got + 1 < sizeof line && (n = ::read(out[0], line + got, sizeof line - 1 - got)) > 0;)
            got += size_t(n);
        ::close(out[0]);
        int status = 0;
        long kib = 0;
        double seconds = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0
            || std::sscanf(line, "%ld %lf", &kib, &seconds) != 2)
            fail("djpeg failed");
        state.SetIterationTime(seconds);
        peak = std::max(peak, double(kib) / 1024);
    }
    state.counters["peak_MiB"] = peak;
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

const std::pair<std::string, Background> sliderBackgrounds[] = {
    {"start-up background", Background::StartUp},
    {"color background", Background::Color},
    {"picture background", Background::Picture},
};
QWidget *magnifierWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("magnifier"))
            return w;
    }
    return nullptr;
}

// Picking under way, the pointer moves by a few pixels, as the X server tells
// it: until the magnifier has read the pixels there, moved beside the pointer
// and painted them. On the X server's screen, through the real event loop.
void magnifierFollow(benchmark::State &state)
{
    Form1 &form = mixerWith(Background::StartUp);
    auto *eyedropper = form.findChild<Eyedropper *>(QStringLiteral("eyedropper"));
    if (!eyedropper)
        fail("the mixer window has no eyedropper");
    const QPoint from = form.geometry().center();
    QCursor::setPos(from);
    eyedropper->start();
    QWidget *magnifier = magnifierWindow();
    if (!magnifier)
        fail("picking did not start");
    PaintCounter paints;
    magnifier->installEventFilter(&paints);
    // It comes up once the screens are read.
    spinUntil([&] { return magnifier->isVisible(); }, "the magnifier did not come up");
    // The magnifier stands at a fixed offset from the pointer once it follows it.
    const QPoint offset = magnifier->pos() - from;
    auto moveAndWait = [&](QPoint to) {
        const int before = paints.paints;
        QCursor::setPos(to);
        spinUntil([&] { return magnifier->pos() - to == offset && paints.paints > before; },
                  "the magnifier did not follow the pointer");
    };
    // Until the grab is in place, nothing follows.
    spinUntil([&] {
        QCursor::setPos(from + QPoint(1, 0));
        QCoreApplication::processEvents();
        return magnifier->pos() - from == offset + QPoint(1, 0);
    }, "picking did not take the pointer");
    int step = 0;
    for (auto _ : state)
        moveAndWait(from + QPoint(4 * (step++ % 2), 0));
    magnifier->removeEventFilter(&paints);
    QTest::keyClick(&form, Qt::Key_Escape);
    spinUntil([&] { return !eyedropper->isPicking(); }, "Escape did not end picking");
    ui::Forms::unloadAll();
}

// The 11 x 11 pixels the magnifier shows, read straight from the X server by
// one GetImage request on the root window.
void readByGetImage(benchmark::State &state)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        fail("not on an X server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (auto _ : state) {
        xcb_get_image_reply_t *r =
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 100, 100, 11, 11, ~0u), nullptr);
        if (!r)
            fail("GetImage failed");
        QImage image(11, 11, QImage::Format_RGB32);
        std::memcpy(image.bits(), xcb_get_image_data(r), std::min<size_t>(image.sizeInBytes(),
                                                                          size_t(xcb_get_image_data_length(r))));
        std::free(r);
        benchmark::DoNotOptimize(image);
    }
}

// The same pixels through Qt's screen grab.
void readByGrabWindow(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QImage image = screen->grabWindow(0, 100, 100, 11, 11).toImage();
        if (image.isNull())
            fail("the screen grab failed");
        benchmark::DoNotOptimize(image);
    }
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
    if (!writeBandsGif(pictures.filePath(hugeGifName), 8192, 8192)
        || !writeJpeg(tinyJpeg(), photoLike(16, 16), 90, false))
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

// Reading one pasted text into a color number, alpha and all.
void colorRead(benchmark::State &state, std::string text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(core::readColor(text));
}

// Bringing a color far outside sRGB inside, from its sRGB coordinates.
void gamutMap(benchmark::State &state, core::Triple rgb)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(core::gamutMapToSrgb(rgb));
}

void colorNotations(benchmark::State &state)
{
    core::ColorNumber c = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::hslNotation(c));
        benchmark::DoNotOptimize(core::oklchNotation(c));
        c = (c + 0x10307) & 0xFFFFFF;
    }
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
    // Each window steps a while unmeasured first: the first benchmark of the
    // process would otherwise also time the machine and the process warming
    // up (the processor's clock, caches, the first calls into each library).
    const double sliderWarmUp = shortRun ? 0.1 : 1.0;
    for (const auto &[name, background] : sliderBackgrounds) {
        benchmark::RegisterBenchmark(("slider/" + name).c_str(), sliderUpdate, background)
            ->Repetitions(sliderReps)->MinTime(sliderTime)->MinWarmUpTime(sliderWarmUp)
            ->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark(("stock slider/" + name).c_str(), stockSliderUpdate, background)
            ->Repetitions(sliderReps)->MinTime(sliderTime)->MinWarmUpTime(sliderWarmUp)
            ->Unit(benchmark::kMicrosecond)->UseRealTime();
    }

    benchmark::RegisterBenchmark("scroll bar/ours", scrollBarStep, Bar::Ours)
        ->Repetitions(sliderReps)->MinTime(sliderTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("scroll bar/Windows style", scrollBarStep, Bar::WindowsStyle)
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
    // Its plain decode would take 256 MiB: only the loader's apply is measured.
    benchmark::RegisterBenchmark(("apply/" + hugeGifName.toStdString()).c_str(), pictureApply, hugeGifName)
        ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("yardstick/djpeg photo.jpg", djpeg, photoName)
        ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("yardstick/djpeg empty", djpeg, QString())
        ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("directory/picker", directoryOpen)
        ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("directory/picker opening", directoryPickerOpening)
        ->Repetitions(reps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("directory/subfolders memory", subfoldersMemory)
        ->Repetitions(shortRun ? 1 : 3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("directory/readdir", bareReaddir)
        ->Repetitions(reps)->Iterations(shortRun ? 3 : 10)->Unit(benchmark::kMillisecond)->UseRealTime();

    const double colorTime = shortRun ? 0.05 : 0.2;
    for (const char *text : {"#FB2C36", "oklch(63.7% 0.237 25.331)", "rgb(calc(255 * sin(pi / 2)) 50% 0 / 50%)",
                             "color(display-p3 1 0 0)"}) {
        benchmark::RegisterBenchmark((std::string("color/read ") + text).c_str(), colorRead, std::string(text))
            ->Repetitions(sliderReps)->MinTime(colorTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("color/gamut map display-p3 red", gamutMap,
                                 core::toSrgb(core::ColorSpace::DisplayP3, {1, 0, 0}))
        ->Repetitions(sliderReps)->MinTime(colorTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("color/gamut map lab(50% 150 0)", gamutMap,
                                 core::toSrgb(core::ColorSpace::Lab, {50, 150, 0}))
        ->Repetitions(sliderReps)->MinTime(colorTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("color/notations", colorNotations)
        ->Repetitions(sliderReps)->MinTime(colorTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("pick/magnifier follows", magnifierFollow)
        ->Repetitions(sliderReps)->MinTime(sliderTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("pick/GetImage 11x11", readByGetImage)
        ->Repetitions(sliderReps)->MinTime(sliderTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("pick/grabWindow 11x11", readByGrabWindow)
        ->Repetitions(sliderReps)->MinTime(sliderTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    return true;
}

// The JPEG apply beside libjpeg's own decoder, measured in the same run.
void printDjpegRows(const Samples &samples, double apply, double peak)
{
    const double t = medianOf(samples, "yardstick/djpeg photo.jpg");
    if (t <= 0) {
        std::fprintf(stderr, "bench: no djpeg figures; install libjpeg-turbo-progs for its rows\n");
        return;
    }
    const double whole = medianOf(samples, "yardstick/djpeg photo.jpg", "peak_MiB");
    const double empty = medianOf(samples, "yardstick/djpeg empty", "peak_MiB");
    printRow({"Picture apply, click to shown: 6000 x 4000 JPEG, q90, against libjpeg's decoder", ms(apply),
              "djpeg -scale 1/8, whole process " + ms(t), apply / t, "<= 1.1 x", apply <= 1.1 * t});
    printRow({"Memory added by that apply (peak), against libjpeg's decoder", mib(peak),
              "djpeg -scale 1/8, whole process peak " + mib(whole) + " (empty run " + mib(empty) + ")",
              whole > 0 ? peak / whole : 0, "<= 2 x", peak <= 2 * whole});
}

// A GIF apply's peak beside the size of the picture it leaves.
void printShownRow(const Samples &samples, const std::string &apply, const std::string &what)
{
    const double peak = medianOf(samples, apply, "peak_added_MiB");
    const double result = medianOf(samples, apply, "result_MiB");
    printRow({what, mib(peak), "the scaled result " + mib(result), result > 0 ? peak / result : 0, "<= 8 MiB",
              peak <= 8});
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
    // Wall time is what the user waits; the CPU time beside it leaves out the X server.
    auto withCpu = [&](double wall, const std::string &name) {
        return us(wall) + " (CPU " + us(medianOf(samples, name, "cpu")) + ")";
    };
    const char *const shown[] = {"start-up background", "color background", "6000 x 4000 JPEG background"};
    double startUp = -1;
    for (size_t i = 0; i < std::size(sliderBackgrounds); ++i) {
        const std::string ours = "slider/" + sliderBackgrounds[i].first;
        const std::string stock = "stock slider/" + sliderBackgrounds[i].first;
        const double t = need(medianOf(samples, ours), ours.c_str());
        const double ts = need(medianOf(samples, stock), stock.c_str());
        if (i == 0)
            startUp = t;
        if (t < 0 || ts <= 0)
            continue;
        printRow({std::string("Slider step + repaint, ") + shown[i], withCpu(t, ours),
                  "stock-Qt window " + withCpu(ts, stock), t / ts, "<= 0.5 x", t <= 0.5 * ts});
    }
    const double bar = need(medianOf(samples, "scroll bar/ours"), "scroll bar/ours");
    const double windowsBar = need(medianOf(samples, "scroll bar/Windows style"), "scroll bar/Windows style");
    if (bar >= 0 && windowsBar > 0)
        printRow({"Scroll bar alone, arrow step + repaint", withCpu(bar, "scroll bar/ours"),
                  "Qt's Windows style " + withCpu(windowsBar, "scroll bar/Windows style"), bar / windowsBar,
                  "<= 1 x", bar <= windowsBar});
    const double c = medianOf(samples, "slider/picture background");
    if (startUp > 0 && c >= 0)
        printRow({"Slider step + repaint, 6000 x 4000 JPEG against start-up background", us(c),
                  "start-up background " + us(startUp), c / startUp, "<= 1.5 x", c <= 1.5 * startUp});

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
        if (p.file == photoName)
            printDjpegRows(samples, t, peak);
        if (p.file == gifName)
            printShownRow(samples, apply,
                          std::string("Memory added by that apply (peak), against the picture shown: ") + p.what);
    }
    const std::string huge = "apply/" + hugeGifName.toStdString();
    const double th = need(medianOf(samples, huge), huge.c_str());
    if (th >= 0) {
        printRow({"Picture apply, click to shown: 8192 x 8192 GIF", ms(th), "", 0, "(reported)", true});
        printShownRow(samples, huge, "Memory added by that apply (peak), against the picture shown: 8192 x 8192 GIF");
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

    // A paste reads one text; each figure is far below what a key press may take.
    const auto usFine = [](double seconds) { return fixed(seconds * 1e6, 2) + " us"; };
    const std::string hexRead = "color/read #FB2C36";
    const double hex = need(medianOf(samples, hexRead), hexRead.c_str());
    for (const char *text :
         {"oklch(63.7% 0.237 25.331)", "rgb(calc(255 * sin(pi / 2)) 50% 0 / 50%)", "color(display-p3 1 0 0)"}) {
        const std::string name = std::string("color/read ") + text;
        const double t = need(medianOf(samples, name), name.c_str());
        if (t >= 0 && hex > 0)
            printRow({std::string("Paste text read into a color: ") + text, usFine(t), "#FB2C36 " + usFine(hex), t / hex,
                      "<= 10 us", t <= 10e-6});
    }
    for (const char *what : {"display-p3 red", "lab(50% 150 0)"}) {
        const std::string name = std::string("color/gamut map ") + what;
        const double t = need(medianOf(samples, name), name.c_str());
        if (t >= 0)
            printRow({std::string("Gamut mapping into sRGB: ") + what, usFine(t), "", 0, "<= 10 us", t <= 10e-6});
    }
    const double n = need(medianOf(samples, "color/notations"), "color/notations");
    if (n >= 0)
        printRow({"Menu texts hsl() and oklch() for one mix", usFine(n), "", 0, "<= 10 us", n <= 10e-6});
    const double follow = need(medianOf(samples, "pick/magnifier follows"), "pick/magnifier follows");
    const double getImage = need(medianOf(samples, "pick/GetImage 11x11"), "pick/GetImage 11x11");
    const double grab = need(medianOf(samples, "pick/grabWindow 11x11"), "pick/grabWindow 11x11");
    if (follow >= 0)
        printRow({"Pick from screen: pointer move to magnifier painted (11 x 11 read, moved, drawn)",
                  withCpu(follow, "pick/magnifier follows"), "", 0, "<= 2 ms", follow <= 2e-3});
    if (getImage >= 0 && grab > 0)
        printRow({"Reading the magnifier's 11 x 11 pixels: one xcb GetImage", us(getImage),
                  "QScreen::grabWindow " + us(grab), getImage / grab, "<= 1 x", getImage <= grab});
    return ok;
}

// The steps a profiler counts, started and stopped with this function.
[[gnu::noinline]] void countedSteps(Form1 *form, StockMixer *stock, int steps)
{
    for (int i = 0; i < steps; ++i) {
        if (form)
            stepAndPaint(*form, i % 2 == 0);
        else
            stockStepAndPaint(*stock, i % 2 == 0);
    }
}

bool countSteps(const std::string &which, int steps)
{
    g_fixtures = std::make_unique<QTemporaryDir>();
    const int warmUp = 40;
    if (which == "mixer") {
        Form1 &form = mixerWith(Background::StartUp);
        for (int i = 0; i < warmUp; ++i)
            stepAndPaint(form, i % 2 == 0);
        countedSteps(&form, nullptr, steps);
        ui::Forms::unloadAll();
        return true;
    }
    if (which == "stock") {
        const std::unique_ptr<StockMixer> stock = stockWith(Background::StartUp);
        for (int i = 0; i < warmUp; ++i)
            stockStepAndPaint(*stock, i % 2 == 0);
        countedSteps(nullptr, stock.get(), steps);
        return true;
    }
    return false;
}

void cleanupScenarios()
{
    ui::Forms::unloadAll();
    g_fixtures.reset();
}

} // namespace bench
