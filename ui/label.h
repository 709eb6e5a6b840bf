#pragma once

#include "ui/captioncache.h"
#include "ui/heldcolor.h"
#include "ui/lineglyphs.h"

#include <QLabel>
#include <QStaticText>

namespace ui {

// A label of fixed size that shows its caption as plain text, wrapped at word
// boundaries and cut off where it leaves the label. Setting a different caption
// emits Change before setCaption returns; setting the same caption emits nothing.
class Label : public QLabel
{
    Q_OBJECT

public:
    enum class BackStyle { Transparent, Opaque };

    Label(const QString &name, QWidget *parent);

    QString caption() const { return text(); }
    void setCaption(const QString &caption);

    // What a screen reader reads as the label's text: its caption, unless a
    // label that shows no words (the swatch) is given a text of its own.
    // The rest of what a reader gets is in ui/accessible.cpp.
    QString spokenText() const;
    void setSpokenText(const QString &text);

    HeldColor backColor() const { return m_backColor; }
    void setBackColor(HeldColor color);
    HeldColor foreColor() const { return m_foreColor; }
    void setForeColor(HeldColor color);

    BackStyle backStyle() const { return m_backStyle; }
    // A transparent label keeps its back color but does not paint it.
    void setBackStyle(BackStyle style);

    // The single-line border.
    void setSingleBorder(bool on);

    // Whether the caption's glyphs are kept, so that a new text color only
    // refills them.
    bool captionKept() const { return m_captionCache.holds(m_layoutGeneration); }

    // Whether the caption was last drawn from the readout glyphs' table
    // rather than laid out again.
    bool drewFromGlyphTable() const { return m_drewFromTable; }
    // Whether it was drawn from those glyphs' kept coverage.
    bool drewFromKeptGlyphs() const { return m_drewFromKept; }

signals:
    void Change();
    void DblClick();
    // The held back or fore color changed.
    void colorChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The caption's line layout, kept until caption, font, alignment or size change:
    // a slider step repaints labels whose only change is a color.
    const QStaticText &layout();
    bool drawFromGlyphTable(QPainter &painter, const QRect &area);

    QString m_spokenText;
    bool m_hasSpokenText = false;
    HeldColor m_backColor = buttonFace;
    HeldColor m_foreColor = buttonText;
    BackStyle m_backStyle = BackStyle::Opaque;
    bool m_border = false;
    QStaticText m_layout;
    // The caption's glyphs, kept while only its color changes.
    CaptionCache m_captionCache;
    quint64 m_layoutGeneration = 0;
    QString m_laidOutLines;
    QTextOption m_laidOutOption;
    QString m_laidOutText;
    Qt::Alignment m_laidOutAlignment;
    int m_laidOutWidth = -1;
    // A caption that changes after the label was first drawn (a readout) is
    // drawn from its font's table of digit glyphs where that gives Qt's line.
    quint64 m_firstDrawnGeneration = 0;
    const LineGlyphs *m_glyphTable = nullptr;
    bool m_glyphTableFound = false;
    bool m_drewFromTable = false;
    QGlyphRun m_glyphRun;
    bool m_drewFromKept = false;
    LineGlyphs::Line m_line;
};

} // namespace ui
