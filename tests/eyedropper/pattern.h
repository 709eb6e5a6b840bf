#pragma once

#include <QRgb>

// The colors of the test pattern window: every pixel its own color, so that a
// pick one pixel off gives a different code.
inline QRgb patternColor(int x, int y)
{
    return qRgb((x * 53 + y * 7 + 11) & 255, (x * 101 + y * 31 + 40) & 255, (x * 29 + y * 83 + 200) & 255);
}
