#include "ui/eyedropper/view.h"

#include <algorithm>
#include <cmath>

namespace eyedropper {

namespace {

constexpr int designCell = 9;  // logical pixels of one magnified screen pixel at the start
constexpr int designCells = 11; // cells across at the start

} // namespace

int defaultCell(qreal devicePixelRatio)
{
    return std::clamp(int(std::lround(designCell * devicePixelRatio)), smallestCell, largestCell);
}

View View::at(int cell, qreal devicePixelRatio)
{
    View v;
    v.cell = std::clamp(cell, smallestCell, largestCell);
    // The frame is as thick as a logical pixel, but leaves the smallest cells room to show.
    v.line = std::clamp(int(std::lround(devicePixelRatio)), 1, std::max(1, v.cell / 4));
    const double fits = designCells * defaultCell(devicePixelRatio) / double(v.cell);
    v.cells = std::max(3, 2 * int(std::lround((fits - 1) / 2)) + 1);
    return v;
}

QRect View::cellRect(int dx, int dy) const
{
    return QRect(line + (dx + reach()) * cell, line + (dy + reach()) * cell, cell, cell);
}

} // namespace eyedropper
