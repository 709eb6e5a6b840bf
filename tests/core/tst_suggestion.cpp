/*
 * Checks the search for the nearest color that reaches a contrast level, mainly by comparing it
 * with an exhaustive walk over every 24-bit color. The helpers build the reference from plain
 * definitions: a linear scan of the backgrounds for the worst figures and a straight-line Oklab
 * distance for nearness. The big test computes per-case values first, lets worker threads fill
 * separate result rows, joins them, and only then runs the real search and compares. The smaller
 * tests cover level names, the worst figures of a backdrop and colors that already pass.
 */
#include "core/apca.h"
#include "core/colorspace.h"
#include "core/contrast.h"
#include "core/suggestion.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Takes the web order, red in the high byte: 0x3366CC gives red 0x33, green 0x66, blue 0xCC. Red
// is not masked, so the argument must not exceed 0xFFFFFF.
constexpr core::ColorNumber hex(int rgb)
{
    return core::colorNumber(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The reverse of hex(), for failure messages; zero padding keeps six digits, so pure blue reads
// #0000ff.
QString code(core::ColorNumber c)
{
    return QStringLiteral("#%1").arg((core::redOf(c) << 16) | (core::greenOf(c) << 8) | core::blueOf(c), 6, 16,
                                     QLatin1Char('0'));
}

// A search to check: text over a set of background colors (one for a flat
// background), or a background under one text color.
struct Case
{
    const char *name;
    bool background; // search the background, keeping text
    core::ColorNumber from; // the mix, or the background to move
    core::ColorNumber text; // for a background search
    // Left empty in the background searches, whose figures come from the text color alone.
    std::vector<core::ColorNumber> backs;
};

std::vector<Case> cases()
{
    std::vector<Case> all = {
        {"#777 on white, just under AA", false, hex(0x777777), 0, {hex(0xFFFFFF)}},
        {"red on blue", false, hex(0xFF0000), 0, {hex(0x0000FF)}},
        {"grey on the same grey: no AAA, either way", false, hex(0x808080), 0, {hex(0x808080)}},
        {"white on white", false, hex(0xFFFFFF), 0, {hex(0xFFFFFF)}},
        {"picture of black and white", false, hex(0x3366CC), 0, {hex(0x000000), hex(0xFFFFFF)}},
        {"picture with gaps", false, hex(0x40A040), 0, {hex(0x204060), hex(0xD0C0A0), hex(0x808080)}},
        {"background for #777", true, hex(0xFFFFFF), hex(0x777777), {}},
        {"background for red, from pink", true, hex(0xFF8080), hex(0xFF0000), {}},
    };
#ifdef TINTORAMA_SANITIZED
    // Each case is a walk over all 2^24 colors: a few of them here.
    all.erase(all.begin() + 1, all.begin() + 4);
    // The erase takes rows 1 to 3 and this the last, so rows 0, 4, 5 and 6 of the eight stay:
    // flat, picture and background searches are all still covered. The positions are fixed, so
    // reordering the table changes what is kept.
    all.pop_back();
#endif
    return all;
}

// The figures by their definitions: every background color, one at a time.
core::Figures figuresOver(double wcagY, double apcaY, const std::vector<double> &backWcag,
                          const std::vector<double> &backApca)
{
    // 21 is the highest WCAG ratio there is, so the minimum can start from it.
    core::Figures f{21, 0};
    for (size_t i = 0; i < backWcag.size(); ++i) {
        f.wcag = std::min(f.wcag, core::contrastRatio(wcagY, backWcag[i]));
        const double lc = core::apcaContrast(apcaY, backApca[i]);
        // Lc carries a sign for polarity, so magnitudes are compared but the signed value is kept:
        // of 60 and -30, -30 wins. The first background must be taken unconditionally, as no
        // magnitude is below the initial 0.
        if (i == 0 || std::abs(lc) < std::abs(f.apca))
            f.apca = lc;
    }
    return f;
}

core::Triple labOf(core::ColorNumber c)
{
    return core::oklabFromSrgb(core::srgbOf(c));
}

double distance(const core::Triple &x, const core::Triple &y)
{
    return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
}

} // namespace

class tst_Suggestion : public QObject
{
    Q_OBJECT

private slots:
    void levelNames();
    void nearestAgainstEveryColor();
    void figuresOverABackdrop();
    void passingMixIsItsOwnSuggestion();
};

void tst_Suggestion::levelNames()
{
    QStringList names;
    for (core::Level level : core::levels) {
        const std::string_view name = core::levelName(level);
        names << QString::fromUtf8(name.data(), qsizetype(name.size()));
        QCOMPARE(core::levelNamed(name), level);
    }
    // Pins the order of core::levels as well as the spelling.
    QCOMPARE(names, (QStringList{"AA-large", "AA", "AAA", "Lc45", "Lc60", "Lc75", "Lc90"}));
    // Lookup is case-sensitive and takes exact names only.
    QVERIFY(!core::levelNamed("aa"));
    QVERIFY(!core::levelNamed("Lc50"));
}

// Every case and level against a walk over all 2^24 colors, spread over the
// processors: the search finds a color exactly as near as the nearest that
// passes, and finds none where none passes.
void tst_Suggestion::nearestAgainstEveryColor()
{
    const std::vector<Case> all = cases();
    constexpr int nLevels = int(core::levels.size());
    // Values that depend on the case alone, computed once rather than again for each of the 16.7
    // million colors.
    struct Prepared
    {
        std::vector<double> wcag, apca;
        double textWcag = 0, textApca = 0;
        core::Triple from;
    };
    std::vector<Prepared> prepared;
    for (const Case &c : all) {
        Prepared p;
        for (core::ColorNumber b : c.backs) {
            p.wcag.push_back(core::relativeLuminance(b));
            p.apca.push_back(core::apcaY(b));
        }
        p.textWcag = core::relativeLuminance(c.text);
        p.textApca = core::apcaY(c.text);
        p.from = labOf(c.from);
        prepared.push_back(p);
    }

    struct Best
    {
        double distance = INFINITY;
        // Stays -1 when no color passes, which the comparison below reads as "none".
        core::ColorNumber color = -1;
    };
    // hardware_concurrency() may return 0 when the count is unknown; at least one worker must run.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // One row per thread, so the workers need no lock. Case i at level l sits at i * nLevels + l:
    // with seven levels, case 2 at level 3 is slot 17.
    std::vector<std::vector<Best>> found(threads, std::vector<Best>(all.size() * nLevels));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while the thread runs; everything
        // captured by reference outlives the join.
        workers.emplace_back([&, t] {
            std::vector<Best> &best = found[t];
            // Stepping by the thread count visits each color exactly once: of 8 threads, thread 3
            // takes 3, 11, 19 and so on.
            for (int c = int(t); c < (1 << 24); c += int(threads)) {
                const double w = core::relativeLuminance(c);
                const double a = core::apcaY(c);
                const core::Triple lab = labOf(c);
                for (size_t i = 0; i < all.size(); ++i) {
                    const Prepared &p = prepared[i];
                    const core::Figures f = all[i].background
                                                ? core::Figures{core::contrastRatio(p.textWcag, w),
                                                                core::apcaContrast(p.textApca, a)}
                                                : figuresOver(w, a, p.wcag, p.apca);
                    // Negative means not computed yet: the distance is worked out at most once per
                    // case, and only if some level passes.
                    double d = -1;
                    for (int l = 0; l < nLevels; ++l) {
                        // Goes on to the next level instead of stopping, since the levels belong
                        // to two measures and failing AAA says nothing about Lc45.
                        if (!core::reaches(core::levels[l], f))
                            continue;
                        if (d < 0)
                            d = distance(lab, p.from);
                        Best &b = best[i * nLevels + l];
                        if (d < b.distance)
                            b = {d, c};
                    }
                }
            }
        });
    }
    // The rows may be read only after every worker has finished.
    for (std::thread &w : workers)
        w.join();

    for (size_t i = 0; i < all.size(); ++i) {
        const Case &c = all[i];
        const core::Backdrop backdrop = core::Backdrop::of(c.backs);
        for (int l = 0; l < nLevels; ++l) {
            const core::Level level = core::levels[l];
            // Merges the threads' rows; one that found nothing holds INFINITY and cannot win.
            Best expected;
            for (unsigned t = 0; t < threads; ++t)
                if (found[t][i * nLevels + l].distance < expected.distance)
                    expected = found[t][i * nLevels + l];
            const auto got = c.background ? core::nearestBackground(level, c.text, c.from)
                                          : core::nearestText(level, backdrop, c.from);
            const QString where = QStringLiteral("%1, %2: expected %3 at %4, got %5")
                                      .arg(QLatin1String(c.name), QLatin1String(core::levelName(level).data()),
                                           expected.color < 0 ? QStringLiteral("none") : code(expected.color))
                                      .arg(expected.distance)
                                      .arg(got ? code(*got) : QStringLiteral("none"));
            QVERIFY2(got.has_value() == (expected.color >= 0), qPrintable(where));
            if (!got)
                continue;
            // Ties may go either way: the distance must be the least one.
            QVERIFY2(std::abs(distance(labOf(*got), prepared[i].from) - expected.distance) < 1e-9, qPrintable(where));
            // The right distance alone does not prove that the returned color passes, so its
            // figures are worked out again from the color numbers.
            const core::Figures f = c.background
                                        ? core::Figures{core::contrastRatio(c.text, *got),
                                                        core::apcaContrast(c.text, *got)}
                                        : core::worstFigures(backdrop, *got);
            QVERIFY2(core::reaches(level, f), qPrintable(where));
        }
    }
}

// The worst of a backdrop is that of its worst pixel, for either measure,
// whichever side of the text's luminance it lies.
void tst_Suggestion::figuresOverABackdrop()
{
    // The repeated grey checks that duplicates do not change the worst figures.
    const std::vector<core::ColorNumber> pixels{hex(0x000000), hex(0xFFFFFF), hex(0x204060), hex(0xD0C0A0),
                                                hex(0x808080), hex(0x808080)};
    const core::Backdrop backdrop = core::Backdrop::of(pixels);
    for (core::ColorNumber text : {hex(0x000000), hex(0x7F7F7F), hex(0xFFFFFF), hex(0x3366CC), hex(0xC0C0C0)}) {
        double ratio = 21, lc = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            ratio = std::min(ratio, core::contrastRatio(text, pixels[i]));
            const double l = core::apcaContrast(text, pixels[i]);
            if (i == 0 || std::abs(l) < std::abs(lc))
                lc = l;
        }
        const core::Figures f = core::worstFigures(backdrop, text);
        QCOMPARE(f.wcag, ratio);
        QCOMPARE(f.apca, lc);
    }
    // Nothing behind the text: no contrast at all, and no suggestion.
    QCOMPARE(core::worstFigures(core::Backdrop(), 0).wcag, 1.0);
    QVERIFY(!core::nearestText(core::Level::AA, core::Backdrop(), 0));
}

void tst_Suggestion::passingMixIsItsOwnSuggestion()
{
    // Black on white has a ratio of 21, so the mix already passes and must come back unmoved.
    const core::Backdrop white = core::Backdrop::flat(hex(0xFFFFFF));
    for (core::Level level : core::levels)
        QCOMPARE(core::nearestText(level, white, 0), core::ColorNumber(0));
    QCOMPARE(core::nearestBackground(core::Level::AAA, 0, hex(0xFFFFFF)), hex(0xFFFFFF));
}

// No application object is needed, as only color arithmetic and strings are used.
QTEST_APPLESS_MAIN(tst_Suggestion)
#include "tst_suggestion.moc"
