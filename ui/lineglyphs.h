#pragma once

#include "ui/captioncache.h"

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <unordered_map>
#include <vector>

class QFont;
class QPainter;
class QPaintDevice;
class QTextOption;

namespace ui {

// The glyphs of the readouts' characters (decimal and hex digits) in one font,
// with the distance from each to each next one (its advance and any kerning
// of the pair), as Qt's own text layout gives them, so that a readout whose
// text changes is drawn without laying its text out again. A table is made
// only where Qt lays these characters out pair by pair: each glyph the one it
// has alone, each distance the same in every line of three, and a line of all
// pairs drawn from the table giving the pixels Qt draws.
class LineGlyphs
{
public:
    // The table for a font on a device, made once per font and resolution;
    // null when Qt's layout of these characters is not that simple.
    static const LineGlyphs *forFont(const QFont &font, const QPaintDevice *device);

    // Fills run with the glyphs and positions of text, laid out as one
    // left-aligned line from the area's corner; false when text holds another
    // character, or does not fit in width, or the option is not a plain
    // left-aligned one.
    bool place(QStringView text, const QTextOption &option, qreal width, QGlyphRun &run) const;

    // A line's pixels made from each glyph's coverage, kept in device pixels.
    struct Line
    {
        QImage image;
        std::vector<uchar> coverage;
        Shades shades;
    };
    // Draws a run that place() gave, from the area's corner, on a painter at
    // device pixel ratio 1, from the glyphs' kept coverage; false where that
    // might not give the pixels Qt's drawing gives (glyphs that share a
    // pixel, a scaled painter, a screen that draws text in colored subpixels).
    bool drawKept(QPainter &painter, QPoint corner, const QGlyphRun &run, const QColor &color, Line &line) const;

private:
    LineGlyphs() = default;
    bool make(const QFont &font, QPaintDevice *device);

    static constexpr char16_t first = u'0';
    static constexpr char16_t last = u'F';
    static constexpr int size = last - first + 1;
    struct Glyph
    {
        quint32 index = 0;
        int advance = 0; // alone, in 64ths of a pixel, as Qt sums them
        bool known = false;
        std::array<int, size> step{}; // to the next character's origin
    };
    std::array<Glyph, size> m_glyphs;
    // A glyph's coverage drawn alone at one offset within a pixel, its box
    // from the pixel that holds the glyph's origin.
    struct Mask
    {
        QRect box;
        std::vector<uchar> coverage;
    };
    const Mask &mask(quint32 index, int phaseX, int phaseY) const;

    QRawFont m_font;
    mutable std::unordered_map<quint64, Mask> m_masks;
    int m_originX = 0; // 64ths of a pixel
    int m_originY = 0;
};

} // namespace ui
