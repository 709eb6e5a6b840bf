#pragma once

#include <QGlyphRun>
#include <QRawFont>
#include <QStringView>

#include <array>

class QFont;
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
    QRawFont m_font;
    int m_originX = 0; // 64ths of a pixel
    int m_originY = 0;
};

} // namespace ui
