// Picking from the screen on a large screen: the one read of every screen
// when picking starts, and the magnifier following the pointer while it
// averages the largest area. Run by bench/run.sh on an X server of its own,
// 3840 x 2160; prints table rows as bench/report.h writes them.
//
// usage: tintorama_bench_pick [--short] [Google Benchmark flags]
#include "harness.h"
#include "report.h"

#include "ui/eyedropper/eyedropper.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Seconds per iteration, one value for each repetition, under the name the benchmark was
// registered with.
std::map<std::string, std::vector<double>> g_seconds;

class Collector : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;

    // Keeps the plain repetitions and skips the aggregates the library adds, such as its own mean
    // and median, which would otherwise be counted as samples. The accumulated time covers all
    // iterations of a run, hence the division.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                g_seconds[run.run_name.function_name].push_back(run.real_accumulated_time / double(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

using bench::fail;
using bench::spinUntil;

// Finds the magnifier by its object name among the top-level windows; null if there is none. The
// caller does not own it.
QWidget *magnifierWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("magnifier"))
            return w;
    }
    return nullptr;
}

using bench::PaintCounter;

// A window of ours on the screen, for the read to find its root.
QWidget &anchor()
{
    // Made on the first call and kept for the rest of the process, so later repetitions find it
    // already on the screen. windowHandle() is null until the native window exists, so it is
    // tested first.
    static QWidget *w = [] {
        auto *widget = new QWidget;
        widget->setGeometry(100, 100, 200, 100);
        widget->show();
        spinUntil([widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); },
                  "the window did not show");
        return widget;
    }();
    return *w;
}

// The still image of the screens, as a pick takes it when it starts.
void frozenCapture(benchmark::State &state)
{
    // Fetched before the loop, so that showing the window is not part of the measured time.
    QWidget &w = anchor();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QImage still = eyedropper::stillOfScreens(&w);
        if (still.isNull())
            fail("the screen could not be read");
        bytes = still.sizeInBytes();
        benchmark::DoNotOptimize(still.constBits());
    }
    state.counters["MiB"] = double(bytes) / (1024 * 1024);
}

// Qt's way of reading the whole screen.
void grabWholeScreen(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        // toImage() is timed too, so that both ways of reading end with pixels in an image.
        const QImage image = screen->grabWindow(0).toImage();
        if (image.isNull())
            fail("the screen grab failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Picking under way, averaging side x side pixels: a pointer move until the
// magnifier has moved beside it and painted the frame and the mean.
void magnifierFollow(benchmark::State &state, int side)
{
    Form1 &form = ui::Forms::show<Form1>();
    spinUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, "the mixer did not show");
    auto *eyedropper = form.findChild<Eyedropper *>(QStringLiteral("eyedropper"));
    if (!eyedropper)
        fail("the mixer window has no eyedropper");
    eyedropper->setAreaSide(side);
    // The pointer's resting place; every later position is measured from here.
    const QPoint from = form.geometry().center();
    QCursor::setPos(from);
    eyedropper->start();
    QWidget *magnifier = magnifierWindow();
    if (!magnifier)
        fail("picking did not start");
    spinUntil([&] { return magnifier->isVisible(); }, "the magnifier did not come up");
    PaintCounter paints;
    magnifier->installEventFilter(&paints);
    // The distance at which the magnifier stands from the pointer. Having followed a move to a
    // point means standing at that point plus this offset.
    const QPoint offset = magnifier->pos() - from;
    // Until picking has hold of the pointer a move may go unnoticed, so the pointer is set again
    // on each turn until the magnifier has shifted by the same one pixel.
    spinUntil([&] {
        QCursor::setPos(from + QPoint(1, 0));
        QCoreApplication::processEvents();
        return magnifier->pos() - from == offset + QPoint(1, 0);
    }, "picking did not take the pointer");
    int step = 0;
    for (auto _ : state) {
        // Alternates between the start and 4 pixels to its right. The wait above left the pointer
        // 1 pixel to the right, so the first pass moves it too and no pass waits for a move that
        // did not happen.
        const QPoint to = from + QPoint(4 * (step++ % 2), 0);
        // Read before the move, so that only a paint after it ends the wait. Position alone would
        // not do, since the window can move before it is painted.
        const int before = paints.paints;
        QCursor::setPos(to);
        spinUntil([&] { return magnifier->pos() - to == offset && paints.paints > before; },
                  "the magnifier did not follow the pointer");
    }
    // Checked once after timing: with a side of 31 the description must contain "31 × 31", or the
    // figure would not stand for that area. A side of 1 is not checked.
    if (magnifier->accessibleDescription().indexOf(QStringLiteral("%1 × %1").arg(side)) < 0 && side > 1)
        fail("the magnifier does not show the area");
    magnifier->removeEventFilter(&paints);
    eyedropper->setAreaSide(1);
    // postEvent() takes ownership of the event, so it is not deleted here. Picking has to be over
    // before the windows are unloaded, and the next call starts with a new mixer window.
    QCoreApplication::postEvent(magnifier, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    spinUntil([&] { return !eyedropper->isPicking(); }, "Escape did not end picking");
    ui::Forms::unloadAll();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two: 1, 2, 3, 4 gives 2.5. With no values it gives -1, which no measured time can be.
double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Runs before the QApplication is made, so that Qt sees only the arguments left over.
    const bool shortRun = bench::initBenchmark(argc, argv);
    QApplication app(argc, argv);
    // The benchmarks close their windows between runs; without this, closing the last one would
    // ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);

    const int reps = shortRun ? 3 : 10;
    const double followTime = shortRun ? 0.1 : 0.5;
    benchmark::RegisterBenchmark("pick/frozen capture", frozenCapture)
        ->Repetitions(reps)->Iterations(shortRun ? 3 : 10)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("pick/grabWindow whole screen", grabWholeScreen)
        ->Repetitions(reps)->Iterations(shortRun ? 3 : 10)->Unit(benchmark::kMillisecond)->UseRealTime();
    // The last argument is passed on as the side. With a minimum time the library chooses the
    // number of iterations and may call the function several times to find it, repeating the
    // untimed setup.
    benchmark::RegisterBenchmark("pick/follow 31x31", magnifierFollow, 31)
        ->Repetitions(reps)->MinTime(followTime)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("pick/follow 1x1", magnifierFollow, 1)
        ->Repetitions(reps)->MinTime(followTime)->Unit(benchmark::kMicrosecond)->UseRealTime();

    Collector collector(benchmark::ConsoleReporter::OO_Tabular);
    // Progress goes to standard error, which leaves standard output to the table rows.
    collector.SetOutputStream(&std::cerr);
    collector.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // Qt gives the size in logical pixels; multiplied by the ratio it is in the screen's own
    // pixels.
    const QSize size = QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    const std::string screen = std::to_string(size.width()) + " x " + std::to_string(size.height());
    const double capture = median(g_seconds["pick/frozen capture"]);
    const double grab = median(g_seconds["pick/grabWindow whole screen"]);
    const double follow31 = median(g_seconds["pick/follow 31x31"]);
    const double follow1 = median(g_seconds["pick/follow 1x1"]);
    // A benchmark left out by a filter has no samples and so a median of -1. One missing figure is
    // enough to print no rows at all.
    if (capture < 0 || grab < 0 || follow31 < 0 || follow1 < 0)
        return 1;
    using bench::fixed;
    // The size in the text is worked out at 4 bytes a pixel, not measured: 3840 x 2160 gives 31.6
    // MiB. Medians are in seconds, so 0.1 is the goal of 100 ms.
    bench::printRow({"Pick from screen, frozen: the one read of a " + screen + " screen when picking starts ("
                         + fixed(double(size.width()) * size.height() * 4 / (1024 * 1024), 1) + " MiB, kept while picking)",
                     fixed(capture * 1e3, 1) + " ms", "QScreen::grabWindow, whole screen " + fixed(grab * 1e3, 1) + " ms",
                     capture / grab, "<= 100 ms", capture <= 0.1});
    // The ratio shows what averaging 961 pixels costs over reading one, as the rest of the step is
    // the same.
    bench::printRow({"Pick from screen: pointer move to magnifier painted, averaging 31 x 31 (frame and mean)",
                     fixed(follow31 * 1e6, 1) + " us", "one pixel " + fixed(follow1 * 1e6, 1) + " us",
                     follow31 / follow1, "<= 2 ms", follow31 <= 2e-3});
    return 0;
}
