// What the user of the mixer feels, measured beside what it is compared with.
// Each benchmark records its repetitions; the table at the end shows their medians.
//
// usage: tintorama_bench [--short] [Google Benchmark flags]
//        tintorama_bench --write-photo FILE   (the 24-megapixel JPEG alone, for bench/run.sh)
//        tintorama_bench --count-steps mixer|stock N   (N slider steps in bench::countedSteps,
//                                                       for callgrind to count, see bench/run.sh)
#include "colors.h"
#include "contrast.h"
#include "fixtures.h"
#include "harness.h"
#include "memory.h"
#include "report.h"
#include "scenarios.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::vector<bench::Sample>> g_samples;

// The console report goes to stderr; the medians are kept for the table.
class Collector : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            bench::Sample s;
            s.seconds = run.real_accumulated_time / double(run.iterations);
            s.cpuSeconds = run.cpu_accumulated_time / double(run.iterations);
            for (const auto &[name, counter] : run.counters)
                s.counters[name] = counter.value;
            g_samples[run.run_name.function_name].push_back(s);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--write-photo") == 0) {
        QCoreApplication app(argc, argv);
        return bench::writeJpeg(QString::fromLocal8Bit(argv[2]), bench::photoLike(6000, 4000), 90, false) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--count-steps") == 0) {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return bench::countSteps(argv[2], std::atoi(argv[3])) ? 0 : 1;
    }
    const bool shortRun = bench::initBenchmark(argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    if (!bench::registerScenarios(shortRun) || !bench::registerColorScenarios(shortRun))
        return 1;
    bench::registerContrast(shortRun);
    Collector collector(benchmark::ConsoleReporter::OO_Tabular);
    collector.SetOutputStream(&std::cerr);
    collector.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&collector);
    bool ok = bench::printTable(g_samples);
    ok = bench::printContrastRows(g_samples) && ok;
    ok = bench::printColorTable(g_samples) && ok;
    bench::cleanupScenarios();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
