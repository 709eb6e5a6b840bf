#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRgb>

#include <array>
#include <vector>

class QFont;
class QPainter;
class QStaticText;
class QPaintDevice;
class QTextOption;

namespace ui {

// A color's channels times a coverage (0 to 255), rounded as Qt's own
// blending rounds them, so that glyphs blended from kept coverage give the
// pixels Qt's text drawing gives.
inline QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// A color times every coverage, worked out again only when the color changes.
class Shades
{
public:
    const std::array<QRgb, 256> &of(QRgb premultiplied)
    {
        if (!m_made || m_color != premultiplied) {
            for (uint a = 0; a < 256; ++a)
                m_shade[a] = byteMul(premultiplied, a);
            m_color = premultiplied;
            m_made = true;
        }
        return m_shade;
    }

private:
    std::array<QRgb, 256> m_shade{};
    QRgb m_color = 0;
    bool m_made = false;
};

// A black RGB32 canvas for drawing glyphs white on, at a device pixel ratio,
// sized in fonts as on the device (its logical dpi).
QImage glyphCanvas(QSize size, qreal ratio, const QPaintDevice *device);

// Glyphs drawn white on black in an RGB32 image, as one byte of coverage a
// pixel over the ink's bounding box, row by row; box is set to that bounding
// box, or to an empty rectangle when nothing is lit.
std::vector<uchar> inkCoverage(const QImage &whiteOnBlack, QRect *box);

// The coverage of a caption's glyphs in device pixels, made once by Qt's own
// text drawing, so that a caption whose only change is its color costs one
// fill and one blend of the covered pixels instead of drawing every glyph
// again. It is used only where that gives exactly the pixels that drawing the
// glyphs gives: no two glyphs touch the same pixel (so each pixel blends once,
// with the same coverage), and the text is drawn in grey levels, not in a
// screen's colored subpixels.
class CaptionCache
{
public:
    // What the caption is drawn from: its laid-out text and where it lies.
    struct Caption
    {
        const QStaticText &layout;
        const QString &text; // as laid out, line breaks as QChar::LineSeparator
        const QTextOption &option;
        const QFont &font;
        QRect area;          // in the painter's logical coordinates
        quint64 generation;  // changes whenever the layout does
    };

    // Draws the caption in the color from the cache and returns true, or
    // returns false and leaves the drawing to the caller. A caption is kept
    // once it is drawn a second time on the same pixel grid unchanged.
    bool draw(QPainter &painter, const Caption &caption, const QColor &color);

    // The part of the area, in logical coordinates, that a change of color
    // repaints; the whole area while the cache does not hold the caption.
    QRect changedByColor(const QRect &area, quint64 generation) const;

    // Whether the cache holds the caption for this layout.
    bool holds(quint64 generation) const { return m_usable && m_key.generation == generation; }

    // Whether glyph coverage blended over the painter's pixels gives what
    // drawing the glyphs gives there: known once a kept caption was drawn on
    // the screen (see draw), and always so off the screen.
    static bool coverageBlendsAsGlyphs(const QPainter &painter);

private:
    struct Key
    {
        quint64 generation = 0;
        qreal ratio = 0;
        QPointF phase; // of the area's corner within a device pixel
        bool operator==(const Key &) const = default;
    };

    void build(const Key &key, const Caption &caption, const QPaintDevice *device);
    void fill(QRgb color);

    Key m_key;
    Key m_wanted;
    bool m_usable = false;
    // Coverage of the ink's bounding box, one byte a device pixel, and the
    // runs of covered pixels in it (row, first, end), which a new color refills.
    std::vector<uchar> m_coverage;
    struct Run
    {
        int row, first, end;
    };
    std::vector<Run> m_runs;
    QRect m_ink; // in device pixels, from the area's corner rounded down
    QImage m_colored;
    QRgb m_coloredWith = 0;
    Shades m_shades;
};

} // namespace ui
