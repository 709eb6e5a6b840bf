#pragma once

// GIF files written byte by byte, so that a fixture can be any GIF at all:
// well-formed or with a field set to what no encoder would write.

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <vector>

namespace gifwriter {

struct Frame
{
    QRect rect;                         // where the frame lies on the screen
    std::vector<unsigned char> indices; // rect's pixels, row by row, as palette indices
    int delay = 0;                      // hundredths of a second
    int transparent = -1;               // a palette index drawn transparent
    bool interlaced = false;
};

// A GIF of the given version ("87a" or "89a") with one global color table:
// the palette, padded with black to a power of two. A frame of a GIF89a gets
// a graphic control extension when it has a delay or a transparent index;
// loop adds the extension that repeats the frames for ever.
QByteArray gif(const char *version, QSize screen, const std::vector<QRgb> &palette, const std::vector<Frame> &frames,
               bool loop = false);

// GIF's variable-length LZW: codes from minCodeSize + 1 up to 12 bits, a clear
// code whenever the table is full, bits packed least significant first.
QByteArray lzw(const std::vector<unsigned char> &indices, int minCodeSize);

} // namespace gifwriter
