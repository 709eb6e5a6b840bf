#include "core/suggestion.h"

#include "core/apca.h"
#include "core/contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>

namespace core {

namespace {

// Each measure's luminance from per-channel tables: the same sums, in the same
// order, as relativeLuminance and apcaY, so that they give the same numbers.
struct LuminanceTable
{
    std::array<double, 256> channel{};
    double red, green, blue;

    double of(int r, int g, int b) const { return red * channel[r] + green * channel[g] + blue * channel[b]; }
};

const LuminanceTable &tableOf(Measure measure)
{
    static const LuminanceTable wcag = [] {
        LuminanceTable t{{}, 0.2126, 0.7152, 0.0722};
        for (int v = 0; v < 256; ++v)
            t.channel[v] = linearChannel(v);
        return t;
    }();
    static const LuminanceTable apca = [] {
        LuminanceTable t{{}, 0.2126729, 0.7151522, 0.0721750};
        for (int v = 0; v < 256; ++v)
            t.channel[v] = apcaChannel(v);
        return t;
    }();
    return measure == Measure::Wcag ? wcag : apca;
}

double luminanceOf(Measure measure, ColorNumber c)
{
    return tableOf(measure).of(redOf(c), greenOf(c), blueOf(c));
}

bool wcagReaches(double ratio, double threshold)
{
    // As contrastLine cuts the ratio: whole hundredths, with its allowance.
    return std::floor(std::min(ratio, 21.0) * 100.0 + 1e-6) >= std::round(threshold * 100);
}

bool apcaReaches(double lc, double threshold)
{
    // As apcaText cuts it: whole tenths of |Lc|.
    return std::trunc(std::abs(lc) * 10 + 1e-7) >= std::round(threshold * 10);
}

// Whether text of luminance textY passes on a background of luminance backY.
bool passes(Level level, double textY, double backY)
{
    return measureOf(level) == Measure::Wcag ? wcagReaches(contrastRatio(textY, backY), thresholdOf(level))
                                             : apcaReaches(apcaContrast(textY, backY), thresholdOf(level));
}

// OKLab from 8-bit sRGB, through the linear channels.
struct Lab
{
    double l, a, b;
};

constexpr double m1[3][3] = {{0.4122214708, 0.5363325363, 0.0514459929},
                             {0.2119034982, 0.6806995451, 0.1073969566},
                             {0.0883024619, 0.2817188376, 0.6299787005}};
constexpr double m2[3][3] = {{0.2104542553, 0.7936177850, -0.0040720468},
                             {1.9779984951, -2.4285922050, 0.4505937099},
                             {0.0259040371, 0.7827717662, -0.8086757660}};

Lab labOfLinear(double r, double g, double b)
{
    double c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::cbrt(m1[i][0] * r + m1[i][1] * g + m1[i][2] * b);
    return {m2[0][0] * c[0] + m2[0][1] * c[1] + m2[0][2] * c[2], m2[1][0] * c[0] + m2[1][1] * c[1] + m2[1][2] * c[2],
            m2[2][0] * c[0] + m2[2][1] * c[1] + m2[2][2] * c[2]};
}

Lab labOf(ColorNumber color)
{
    const auto &lin = tableOf(Measure::Wcag).channel;
    return labOfLinear(lin[redOf(color)], lin[greenOf(color)], lin[blueOf(color)]);
}

double distance(const Lab &x, const Lab &y)
{
    return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

// The luminances that pass, as closed intervals in ascending order, found
// around a sorted list of pivots (the background's luminances, or the text's
// for a background search): passing moves away from every pivot, each pivot
// alone passes what lies far enough below or above it, and between two
// neighbouring pivots only those two count.
struct PassSet
{
    struct Interval
    {
        double low, high;
    };
    std::vector<Interval> intervals;

    // Whether a luminance range [low, high] may hold a passing luminance;
    // the intervals are widened by far more than the bisection leaves open.
    bool meets(double low, double high) const
    {
        constexpr double slack = 1e-12;
        auto it = std::lower_bound(intervals.begin(), intervals.end(), low - slack,
                                   [](const Interval &i, double y) { return i.high < y; });
        return it != intervals.end() && it->low <= high + slack;
    }
};

// pass(y, pivot) holds ever more as y moves away from the pivot on either side.
template<typename Pass>
PassSet passSet(const std::vector<double> &pivots, double top, Pass pass)
{
    PassSet set;
    if (pivots.empty())
        return set;
    // The first y in [low, high] that passes against the pivot below, where
    // passing grows with y.
    auto firstUp = [&](double low, double high, double pivot) {
        for (int i = 0; i < 200 && low < high; ++i) {
            const double mid = low + (high - low) / 2;
            if (mid <= low || mid >= high)
                break;
            (pass(mid, pivot) ? high : low) = mid;
        }
        return pass(low, pivot) ? low : high;
    };
    // The last y in [low, high] that passes against the pivot above.
    auto lastDown = [&](double low, double high, double pivot) {
        for (int i = 0; i < 200 && low < high; ++i) {
            const double mid = low + (high - low) / 2;
            if (mid <= low || mid >= high)
                break;
            (pass(mid, pivot) ? low : high) = mid;
        }
        return pass(high, pivot) ? high : low;
    };
    const double first = pivots.front();
    if (pass(0.0, first))
        set.intervals.push_back({0.0, lastDown(0.0, first, first)});
    for (size_t i = 0; i + 1 < pivots.size(); ++i) {
        const double a = pivots[i], c = pivots[i + 1];
        // Nothing in the gap passes unless its far ends do.
        if (!pass(c, a) || !pass(a, c))
            continue;
        const double low = firstUp(a, c, a);
        const double high = lastDown(a, c, c);
        if (low <= high)
            set.intervals.push_back({low, high});
    }
    const double last = pivots.back();
    if (pass(top, last))
        set.intervals.push_back({firstUp(last, top, last), top});
    return set;
}

// The best-first search over boxes of the RGB cube for the color nearest the
// target among those whose luminance (by the table) passes: the set prunes,
// the predicate decides each color.
template<typename Passes>
std::optional<ColorNumber> nearestPassing(const LuminanceTable &table, const PassSet &set, Passes passesAt,
                                          ColorNumber target)
{
    if (set.intervals.empty())
        return std::nullopt;
    const auto &lin = tableOf(Measure::Wcag).channel;
    const Lab t = labOf(target);
    struct Box
    {
        double bound;
        std::uint8_t r, g, b;
        std::uint8_t shift; // the box's side is 1 << shift, 2 or more
        bool operator<(const Box &o) const { return bound > o.bound; }
    };
    // Nearest possible distance from the target to a box: its corners give the
    // ranges of the cone responses, their cube roots the ranges of L, a and b.
    auto bound = [&](int r, int g, int b, int side) {
        const double lo[3] = {lin[r], lin[g], lin[b]};
        const double hi[3] = {lin[r + side - 1], lin[g + side - 1], lin[b + side - 1]};
        double cLo[3], cHi[3];
        for (int i = 0; i < 3; ++i) {
            cLo[i] = std::cbrt(m1[i][0] * lo[0] + m1[i][1] * lo[1] + m1[i][2] * lo[2]);
            cHi[i] = side == 1 ? cLo[i] : std::cbrt(m1[i][0] * hi[0] + m1[i][1] * hi[1] + m1[i][2] * hi[2]);
        }
        const double target3[3] = {t.l, t.a, t.b};
        double sum = 0;
        for (int row = 0; row < 3; ++row) {
            double low = 0, high = 0;
            for (int k = 0; k < 3; ++k) {
                const double w = m2[row][k];
                low += w * (w >= 0 ? cLo[k] : cHi[k]);
                high += w * (w >= 0 ? cHi[k] : cLo[k]);
            }
            const double d = target3[row] < low ? low - target3[row] : target3[row] > high ? target3[row] - high : 0;
            sum += d * d;
        }
        return std::sqrt(sum);
    };

    std::priority_queue<Box> queue;
    queue.push({0, 0, 0, 0, 8});
    double best = INFINITY;
    ColorNumber nearest = 0;
    while (!queue.empty()) {
        const Box box = queue.top();
        queue.pop();
        if (box.bound >= best)
            break;
        const int half = 1 << (box.shift - 1);
        for (int i = 0; i < 8; ++i) {
            const int r = box.r + (i & 1 ? half : 0);
            const int g = box.g + (i & 2 ? half : 0);
            const int b = box.b + (i & 4 ? half : 0);
            const double y0 = table.of(r, g, b);
            if (half == 1) {
                // A single color: the predicate decides, the distance is exact.
                if (!passesAt(y0))
                    continue;
                const double d = distance(t, labOfLinear(lin[r], lin[g], lin[b]));
                if (d < best) {
                    best = d;
                    nearest = colorNumber(r, g, b);
                }
                continue;
            }
            if (!set.meets(y0, table.of(r + half - 1, g + half - 1, b + half - 1)))
                continue;
            const double d = bound(r, g, b, half);
            if (d < best)
                queue.push({d, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(box.shift - 1)});
        }
    }
    if (best == INFINITY)
        return std::nullopt;
    return nearest;
}

// The luminances next to y in a sorted list: the last at or below and the
// first above, where there are such.
std::pair<const double *, const double *> neighbours(const std::vector<double> &sorted, double y)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), y);
    const double *above = it != sorted.end() ? &*it : nullptr;
    const double *below = it != sorted.begin() ? &*std::prev(it) : nullptr;
    return {below, above};
}

} // namespace

std::string_view levelName(Level level)
{
    constexpr std::string_view names[] = {"AA-large", "AA", "AAA", "Lc45", "Lc60", "Lc75", "Lc90"};
    return names[int(level)];
}

std::optional<Level> levelNamed(std::string_view name)
{
    for (Level level : levels)
        if (levelName(level) == name)
            return level;
    return std::nullopt;
}

Measure measureOf(Level level)
{
    return int(level) <= int(Level::AAA) ? Measure::Wcag : Measure::Apca;
}

double thresholdOf(Level level)
{
    constexpr double thresholds[] = {3, 4.5, 7, 45, 60, 75, 90};
    return thresholds[int(level)];
}

bool reaches(Level level, const Figures &figures)
{
    return measureOf(level) == Measure::Wcag ? wcagReaches(figures.wcag, thresholdOf(level))
                                             : apcaReaches(figures.apca, thresholdOf(level));
}

Backdrop Backdrop::flat(ColorNumber color)
{
    const ColorNumber one[] = {color};
    return of(one);
}

Backdrop Backdrop::of(std::span<const ColorNumber> pixels)
{
    Backdrop b;
    b.m_wcag.reserve(pixels.size());
    b.m_apca.reserve(pixels.size());
    for (ColorNumber c : pixels) {
        b.m_wcag.push_back(luminanceOf(Measure::Wcag, c));
        b.m_apca.push_back(luminanceOf(Measure::Apca, c));
    }
    for (auto *list : {&b.m_wcag, &b.m_apca}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return b;
}

Figures worstFigures(const Backdrop &backdrop, ColorNumber text)
{
    Figures f;
    if (backdrop.empty())
        return f;
    // Both measures grow as the background's luminance moves away from the
    // text's: the worst pixel is one of the two nearest it.
    const double l = luminanceOf(Measure::Wcag, text);
    const auto [wBelow, wAbove] = neighbours(backdrop.luminances(Measure::Wcag), l);
    f.wcag = 21;
    for (const double *y : {wBelow, wAbove})
        if (y)
            f.wcag = std::min(f.wcag, contrastRatio(l, *y));
    const double a = luminanceOf(Measure::Apca, text);
    const auto [aBelow, aAbove] = neighbours(backdrop.luminances(Measure::Apca), a);
    bool first = true;
    for (const double *y : {aBelow, aAbove}) {
        if (!y)
            continue;
        const double lc = apcaContrast(a, *y);
        if (first || std::abs(lc) < std::abs(f.apca))
            f.apca = lc;
        first = false;
    }
    return f;
}

double deltaEOK(ColorNumber a, ColorNumber b)
{
    return distance(labOf(a), labOf(b));
}

std::optional<ColorNumber> nearestText(Level level, const Backdrop &backdrop, ColorNumber mix)
{
    const Measure measure = measureOf(level);
    const LuminanceTable &table = tableOf(measure);
    const std::vector<double> &backs = backdrop.luminances(measure);
    const PassSet set = passSet(backs, table.of(255, 255, 255),
                                [level](double textY, double backY) { return passes(level, textY, backY); });
    return nearestPassing(table, set,
                          [&](double y) {
                              const auto [below, above] = neighbours(backs, y);
                              return (!below || passes(level, y, *below)) && (!above || passes(level, y, *above));
                          },
                          mix);
}

std::optional<ColorNumber> nearestBackground(Level level, ColorNumber text, ColorNumber back)
{
    const Measure measure = measureOf(level);
    const LuminanceTable &table = tableOf(measure);
    const double textY = luminanceOf(measure, text);
    const std::vector<double> pivot{textY};
    const PassSet set = passSet(pivot, table.of(255, 255, 255),
                                [level](double backY, double t) { return passes(level, t, backY); });
    return nearestPassing(table, set, [&](double y) { return passes(level, textY, y); }, back);
}

} // namespace core
