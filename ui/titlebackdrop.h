#pragma once

#include "core/colormodel.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

namespace ui {

// What the mixer's title is read against: the picture behind the controls
// (or none), where the title lies on it, and the title's text as it is laid
// out. From this alone, without any window, the pixels under the title's
// letters are found the same way for the mixer's contrast readouts and for
// the "contrast" command.
struct TitleScene
{
    QImage picture;   // as shown behind the controls, in device pixels; null: none
    QPoint offset;    // the title's corner on the picture, in device pixels
    QSize size;       // the title's size in device pixels
    qreal ratio = 1;  // device pixels to a pixel
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignHCenter;
    core::ColorNumber back = 0; // the window's back color, wherever the picture does not reach

    // The mixer's title and picture as its design lays them out, at one device
    // pixel to the pixel: what the command measures against.
    static TitleScene ofDesign(const QImage &picture, core::ColorNumber back);
    // The size the design's picture is stretched to.
    static QSize designPictureSize();
};

// The title's glyphs drawn as the title draws them, white with their coverage
// as alpha, in an image of the title's size in device pixels.
QImage titleMask(const TitleScene &scene);

// The color behind every pixel a glyph touches, an edge pixel as much as a
// solid one: the picture's, or the back color where the title leaves the
// picture (or there is none). Sorted, no repeats.
std::vector<core::ColorNumber> colorsUnderTitle(const TitleScene &scene);

// What lies behind the title, in device pixels: the picture under it, the
// back color where there is none.
QImage behindTitle(const TitleScene &scene);

// A picture with transparent parts flattened over the back color, as the
// mixer shows it.
QImage flattenedOver(const QImage &picture, core::ColorNumber back);

} // namespace ui
