#pragma once

// The levels a text color can reach against what lies behind it, by WCAG 2.x
// and by APCA, and the nearest color that reaches each one.
//
// Both measures depend only on the luminance of text and background (each
// measure its own luminance), so the text colors that pass form a set of
// intervals of luminance: above or below every background luminance by
// enough, or in a wide enough gap between two of them. The nearest passing
// color is the nearest point, by deltaE OK, of the colors whose luminance lies
// in that set, found by a best-first search over boxes of the RGB cube that
// drops every box whose luminances miss the set or that lies farther away
// than the best color found so far.

#include "core/colormodel.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace core {

enum class Measure { Wcag, Apca };

enum class Level { AALarge, AA, AAA, Lc45, Lc60, Lc75, Lc90 };

constexpr std::array<Level, 7> levels{Level::AALarge, Level::AA,   Level::AAA, Level::Lc45,
                                      Level::Lc60,    Level::Lc75, Level::Lc90};

// "AA-large", "AA", "AAA", "Lc45", "Lc60", "Lc75", "Lc90".
std::string_view levelName(Level level);
std::optional<Level> levelNamed(std::string_view name);
Measure measureOf(Level level);
// 3, 4.5 or 7 (a ratio), 45, 60, 75 or 90 (|Lc|).
double thresholdOf(Level level);

// The two figures of a text color against what lies behind it: the WCAG
// ratio and the APCA Lc, each the worst over the background's pixels (for
// APCA the Lc of least magnitude, with its sign).
struct Figures
{
    double wcag = 1;
    double apca = 0;
};

// Whether the figures reach the level as they are shown: the ratio cut to
// two decimals, |Lc| cut to one.
bool reaches(Level level, const Figures &figures);

// What lies behind the text: the luminances of a flat color, or of every
// pixel under the title's letters, each measure's own, sorted, no repeats.
class Backdrop
{
public:
    Backdrop() = default;
    static Backdrop flat(ColorNumber color);
    static Backdrop of(std::span<const ColorNumber> pixels);

    bool empty() const { return m_wcag.empty(); }
    const std::vector<double> &luminances(Measure measure) const
    {
        return measure == Measure::Wcag ? m_wcag : m_apca;
    }

private:
    std::vector<double> m_wcag;
    std::vector<double> m_apca;
};

// The worst figures of the text over the backdrop; those of no contrast at
// all (1:1, Lc 0) over an empty one.
Figures worstFigures(const Backdrop &backdrop, ColorNumber text);

// The distance of two colors in OKLab.
double deltaEOK(ColorNumber a, ColorNumber b);

// The text color nearest the mix that reaches the level over every pixel of
// the backdrop; none where no color does (or the backdrop is empty).
std::optional<ColorNumber> nearestText(Level level, const Backdrop &backdrop, ColorNumber mix);

// The background color nearest back on which the text reaches the level.
std::optional<ColorNumber> nearestBackground(Level level, ColorNumber text, ColorNumber back);

} // namespace core
