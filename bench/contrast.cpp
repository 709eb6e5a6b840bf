// How long the contrast window waits for its suggestions: the nearest text
// color for each of the seven levels on a flat background and over the
// letters of a 6000 x 4000 picture shown behind the controls, and the nearest
// background color for each level.
#include "contrast.h"

#include "fixtures.h"
#include "report.h"

#include "core/suggestion.h"
#include "ui/titlebackdrop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

namespace {

// Pairs of text and background a web author tries: near a level, far from
// it, light on dark, dark on light, colorful and grey.
const std::vector<std::pair<core::ColorNumber, core::ColorNumber>> pairs = {
    {0x777777, 0xFFFFFF}, {0x4060C8, 0x182860}, {0x00A0FF, 0xFFFFFF}, {0x808080, 0x808080},
    {0xFFFFFF, 0xFFFFFF}, {0x10E0F0, 0x2050C0}, {0x303030, 0x000000}, {0x5A9A40, 0xE0E8D0},
};

void nearestTextFlat(benchmark::State &state)
{
    size_t i = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto &[text, back] = pairs[i++ % pairs.size()];
        const auto start = std::chrono::steady_clock::now();
        const core::Backdrop backdrop = core::Backdrop::flat(back);
        for (core::Level level : core::levels)
            benchmark::DoNotOptimize(core::nearestText(level, backdrop, text));
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worst * 1e3;
}

void nearestBackgroundFlat(benchmark::State &state)
{
    size_t i = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto &[text, back] = pairs[i++ % pairs.size()];
        const auto start = std::chrono::steady_clock::now();
        for (core::Level level : core::levels)
            benchmark::DoNotOptimize(core::nearestBackground(level, text, back));
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worst * 1e3;
}

// The picture as the mixer holds it: a 6000 x 4000 photograph stretched to
// the window. Each step finds the pixels under the title's letters again
// (as a new picture or layout does) and then searches every level.
void nearestTextOverPicture(benchmark::State &state)
{
    const QImage shown = photoLike(6000, 4000).scaled(ui::TitleScene::designPictureSize(), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
    const ui::TitleScene scene = ui::TitleScene::ofDesign(shown, 0xC0C0C0);
    size_t i = 0;
    double worst = 0;
    double colors = 0;
    for (auto _ : state) {
        const core::ColorNumber text = pairs[i++ % pairs.size()].first;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<core::ColorNumber> under = ui::colorsUnderTitle(scene);
        const core::Backdrop backdrop = core::Backdrop::of(under);
        for (core::Level level : core::levels)
            benchmark::DoNotOptimize(core::nearestText(level, backdrop, text));
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        colors = double(under.size());
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["colors"] = colors;
}

double medianSeconds(const Samples &samples, const std::string &name, const std::string &counter = {})
{
    const auto it = samples.find(name);
    if (it == samples.end() || it->second.empty())
        return -1;
    std::vector<double> v;
    for (const Sample &s : it->second)
        v.push_back(counter.empty() ? s.seconds : (s.counters.count(counter) ? s.counters.at(counter) : 0));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

void registerContrast(bool shortRun)
{
    const int reps = shortRun ? 3 : 7;
    const double minTime = shortRun ? 0.1 : 0.5;
    benchmark::RegisterBenchmark("contrast/nearest text flat", nearestTextFlat)
        ->Repetitions(reps)->MinTime(minTime)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("contrast/nearest background flat", nearestBackgroundFlat)
        ->Repetitions(reps)->MinTime(minTime)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("contrast/nearest text over picture", nearestTextOverPicture)
        ->Repetitions(reps)->MinTime(minTime)->Unit(benchmark::kMillisecond)->UseRealTime();
}

bool printContrastRows(const Samples &samples)
{
    bool ok = true;
    const struct
    {
        const char *name;
        const char *what;
        double goalMs;
    } rows[] = {
        {"contrast/nearest text flat", "Nearest text color for all 7 levels, flat background (8 pairs)", 30},
        {"contrast/nearest background flat", "Nearest background color for all 7 levels, flat background (8 pairs)",
         30},
        {"contrast/nearest text over picture",
         "Nearest text color for all 7 levels over a 6000 x 4000 JPEG's shown picture, letters' pixels found afresh",
         100},
    };
    for (const auto &row : rows) {
        const double t = medianSeconds(samples, row.name);
        if (t < 0) {
            std::fprintf(stderr, "bench: no figures from %s\n", row.name);
            ok = false;
            continue;
        }
        const double worst = medianSeconds(samples, row.name, "worst_ms");
        printRow({row.what, fixed(t * 1e3, 2) + " ms mean, " + fixed(worst, 2) + " ms worst pair", "", 0,
                  "<= " + fixed(row.goalMs, 0) + " ms", worst <= row.goalMs});
    }
    return ok;
}

} // namespace bench
