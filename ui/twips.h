#pragma once

#include <QRect>
#include <QSize>

namespace ui {

// The design measures in twips, 1440 to the logical inch; at 96 logical dpi
// that is 15 twips a pixel. Device pixel ratios are Qt's business.
constexpr int twipsPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero.
constexpr int twipsToPixels(int twips)
{
    return twips >= 0 ? (2 * twips + twipsPerPixel) / (2 * twipsPerPixel)
                      : -((-2 * twips + twipsPerPixel) / (2 * twipsPerPixel));
}

// Each edge is rounded on its own, so that rectangles that meet in twips meet in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    return {x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y};
}

constexpr QSize twipsSize(int width, int height)
{
    return {twipsToPixels(width), twipsToPixels(height)};
}

} // namespace ui
