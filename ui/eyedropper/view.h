#pragma once

#include <QRect>
#include <QtGlobal>

namespace eyedropper {

// The magnifier's cells, in its own device pixels, as far as the zoom goes.
constexpr int smallestCell = 3;
constexpr int largestCell = 20;

// The magnifier's grid at one zoom: `cells` x `cells` screen pixels around the
// hot spot, each shown as `cell` x `cell` of the magnifier's device pixels,
// inside a border of `line`.
struct View
{
    int cell = 9;
    int line = 1;
    int cells = 11;

    // The grid's size stays near that of 11 cells of 9 pixels at every zoom.
    static View at(int cell, qreal devicePixelRatio);
    int reach() const { return cells / 2; }
    int side() const { return cells * cell + 2 * line; }
    // Where the pixel at (dx, dy) from the hot spot is painted, in the
    // magnifier's device pixels.
    QRect cellRect(int dx, int dy) const;
};

// The zoom a pick starts at on a screen of that ratio.
int defaultCell(qreal devicePixelRatio);

} // namespace eyedropper
