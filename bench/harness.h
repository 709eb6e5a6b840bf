#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// What the bench programs share around Google Benchmark.
namespace bench {

// Takes --short out of the command line, returning whether it was there, and
// hands the rest to Google Benchmark, which takes out its own flags; argc and
// argv are left for the QApplication.
inline bool initBenchmark(int &argc, char **argv)
{
    bool shortRun = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0)
            shortRun = true;
        else
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    benchmark::Initialize(&argc, argv);
    return shortRun;
}

// A benchmark that cannot do its step is broken: stop the run loudly.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "bench: %s\n", what);
    std::fflush(stderr);
    std::abort();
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

} // namespace bench
