#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

namespace ui::picture {

// Shrinks a picture to at most the target size by averaging areas, a row at a
// time and in any order of rows (an interlaced GIF sends its rows in four
// passes). Only the target rows that have begun and are not yet complete are
// held, beside the picture being made.
class Shrinker
{
public:
    // Rows of `from` become a picture of `from` bounded by `target`.
    Shrinker(QSize from, QSize target, bool alpha);

    bool isValid() const { return !m_picture.isNull(); }

    // One row of premultiplied ARGB pixels, from.width() of them; each row once.
    void addRow(int y, const QRgb *pixels);

    // A row of one color alone, as a GIF's background is: it shrinks to itself.
    void addUniformRow(int y, QRgb color);

    // The picture made; rows that never came stay black or transparent.
    QImage take();

private:
    // The current row, shrunk across, goes to the one or two target rows it falls on.
    void addLine(int y);
    void add(int row, quint32 weight);
    void finish(int row);

    QSize m_from;
    QSize m_to;
    QImage m_picture;
    std::vector<float> m_line; // the current row shrunk across
    // What each open target row has gathered. An interlaced GIF keeps them all
    // open at once, so they are held in 8.8 fixed point wherever few enough
    // source rows fall on one target row for its rounding to stay below half
    // a level, and in floating point only where many do.
    bool m_fixed;
    std::vector<std::unique_ptr<float[]>> m_rows;
    std::vector<std::unique_ptr<quint16[]>> m_fixedRows;
    std::vector<quint32> m_remaining;            // weight each target row still waits for
};

// The shrunk picture brought to the target size; a picture smaller than the
// target in either direction is enlarged smoothly there.
QImage toTarget(QImage picture, QSize target);

} // namespace ui::picture
