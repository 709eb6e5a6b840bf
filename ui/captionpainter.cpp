/*
 * Draws a label's caption by the cheapest way that works. Each draw first brings the layout up to
 * date, then tries the pixels kept in the caption cache, then a table of the font's glyphs, and
 * last the static text itself. A generation number, raised with each new layout, ties these
 * together: it tells the cache and the glyph table whether the caption is still the one they knew.
 */
#include "ui/captionpainter.h"

#include <QLabel>
#include <QPainter>

namespace ui {

CaptionPainter::CaptionPainter()
{
    m_layout.setTextFormat(Qt::PlainText);
    m_layout.setPerformanceHint(QStaticText::AggressiveCaching);
}

void CaptionPainter::draw(QPainter &painter, const QLabel &label, const QColor &color, bool clipToContents)
{
    const QRect area = label.contentsRect();
    // Must come before the cache is asked: it refreshes the lines, option and generation passed
    // there.
    const QStaticText &lines = layout(label);
    if (m_captionCache.draw(painter, {lines, m_laidOutLines, m_laidOutOption, label.font(), area, m_layoutGeneration},
                            color))
        return;
    if (clipToContents)
        painter.setClipRect(area);
    // The glyph table takes its color from this pen.
    painter.setPen(color);
    if (!drawFromGlyphTable(painter, label, area))
        painter.drawStaticText(area.topLeft(), lines);
}

QRect CaptionPainter::changedByColor(const QRect &contents) const
{
    // Answers for the caption last laid out; a newer text counts only once layout() has run.
    return m_captionCache.changedByColor(contents, m_layoutGeneration);
}

void CaptionPainter::fontChanged()
{
    m_laidOutWidth = -1; // lay the caption out again in the new font
    m_glyphTableFound = false;
}

const QStaticText &CaptionPainter::layout(const QLabel &label)
{
    const QString &text = label.text();
    const Qt::Alignment alignment = label.alignment();
    const int width = label.contentsRect().width();
    if (m_laidOutText != text || m_laidOutAlignment != alignment || m_laidOutWidth != width) {
        m_laidOutText = text;
        m_laidOutAlignment = alignment;
        m_laidOutWidth = width;
        // Lines wrap at word boundaries within the label's width and align within it.
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WordWrap);
        m_layout.setTextOption(option);
        m_layout.setTextWidth(width);
        m_laidOutLines = QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
        m_layout.setText(m_laidOutLines);
        m_laidOutOption = option;
        ++m_layoutGeneration;
    }
    return m_layout;
}

bool CaptionPainter::drawFromGlyphTable(QPainter &painter, const QLabel &label, const QRect &area)
{
    // These tell of the last try here; a draw served by the caption cache leaves them as they
    // were.
    m_drewFromTable = false;
    m_drewFromKept = false;
    if (m_firstDrawnGeneration == 0) {
        // The first caption drawn: most labels never change theirs.
        m_firstDrawnGeneration = m_layoutGeneration;
        return false;
    }
    // With generation 1 drawn first, its repaints stop here; a new text makes it 2 and goes on to
    // the table.
    if (m_firstDrawnGeneration == m_layoutGeneration)
        return false;
    if (!m_glyphTableFound) {
        m_glyphTable = LineGlyphs::forFont(label.font(), &label);
        m_glyphTableFound = true;
    }
    if (!m_glyphTable || !m_glyphTable->place(m_laidOutLines, m_laidOutOption, area.width(), m_glyphRun))
        return false;
    m_drewFromKept = m_glyphTable->drawKept(painter, area.topLeft(), m_glyphRun, painter.pen().color(), m_line);
    if (!m_drewFromKept)
        painter.drawGlyphRun(area.topLeft(), m_glyphRun);
    m_drewFromTable = true;
    return true;
}

} // namespace ui
