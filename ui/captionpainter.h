#pragma once

#include "ui/captioncache.h"
#include "ui/lineglyphs.h"

#include <QGlyphRun>
#include <QStaticText>
#include <QString>
#include <QTextOption>

class QLabel;
class QPainter;

namespace ui {

// How a label draws its caption, fast where a slider step repaints it: the
// line layout is kept until caption, font, alignment or width change; the
// glyphs are kept while only the color changes; and a caption that changes
// after the label was first drawn (a readout) is drawn from its font's table
// of digit glyphs where that gives Qt's line.
class CaptionPainter
{
public:
    CaptionPainter();

    // Draws the label's caption in its contents rectangle. A label with a
    // border clips the caption to that rectangle; without one the widget's
    // own clip is the caption's.
    void draw(QPainter &painter, const QLabel &label, const QColor &color, bool clipToContents);

    // The part of the contents that a new text color repaints.
    QRect changedByColor(const QRect &contents) const;

    // The label's font changed: the caption is laid out again.
    void fontChanged();

    // Whether the caption's glyphs are kept, so that a new text color only
    // refills them.
    bool captionKept() const { return m_captionCache.holds(m_layoutGeneration); }
    // Whether the caption was last drawn from the readout glyphs' table
    // rather than laid out again.
    bool drewFromGlyphTable() const { return m_drewFromTable; }
    // Whether it was drawn from those glyphs' kept coverage.
    bool drewFromKeptGlyphs() const { return m_drewFromKept; }

private:
    const QStaticText &layout(const QLabel &label);
    bool drawFromGlyphTable(QPainter &painter, const QLabel &label, const QRect &area);

    QStaticText m_layout;
    // The caption's glyphs, kept while only its color changes.
    CaptionCache m_captionCache;
    quint64 m_layoutGeneration = 0;
    QString m_laidOutLines;
    QTextOption m_laidOutOption;
    QString m_laidOutText;
    Qt::Alignment m_laidOutAlignment;
    int m_laidOutWidth = -1;
    quint64 m_firstDrawnGeneration = 0;
    const LineGlyphs *m_glyphTable = nullptr;
    bool m_glyphTableFound = false;
    bool m_drewFromTable = false;
    QGlyphRun m_glyphRun;
    bool m_drewFromKept = false;
    LineGlyphs::Line m_line;
};

} // namespace ui
