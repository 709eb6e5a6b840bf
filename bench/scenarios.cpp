#include "scenarios.h"

#include "fixtures.h"
#include "memory.h"
#include "report.h"

#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace bench {

namespace {

std::unique_ptr<QTemporaryDir> g_fixtures;
bool g_short = false;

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

// A freshly loaded mixer window, shown and on screen, with the background asked for.
Form1 &mixerWith(Background background)
{
    ui::Forms::unloadAll();
    Form1 &form = ui::Forms::show<Form1>();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "bench: the mixer window was not exposed\n");
    switch (background) {
    case Background::StartUp:
        break;
    case Background::Color:
        // A mix first, so that the swatch holds a color number and not the system color.
        form.farge1->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTest::mouseDClick(form.bilde, Qt::LeftButton);
        break;
    case Background::Picture:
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

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median over the repetitions of seconds (counter empty) or of a counter.
double medianOf(const Samples &samples, const std::string &name, const std::string &counter = {})
{
    const auto it = samples.find(name);
    if (it == samples.end())
        return -1;
    std::vector<double> v;
    for (const Sample &s : it->second)
        v.push_back(counter.empty() ? s.seconds : s.counters.count(counter) ? s.counters.at(counter) : 0);
    return median(v);
}

std::string us(double seconds)
{
    return fixed(seconds * 1e6, 1) + " us";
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
    if (a >= 0)
        printRow({"Slider step + repaint, start-up background", us(a), "", 0, "<= 100 us", a <= 100e-6});
    if (b >= 0)
        printRow({"Slider step + repaint, color background", us(b), "", 0, "<= 100 us", b <= 100e-6});
    return ok;
}

void cleanupScenarios()
{
    ui::Forms::unloadAll();
    g_fixtures.reset();
}

} // namespace bench
