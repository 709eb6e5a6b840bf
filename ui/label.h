#pragma once

#include "ui/captionpainter.h"
#include "ui/heldcolor.h"

#include <QLabel>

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

    // How the caption was last drawn, which the tests of its pixels ask.
    const CaptionPainter &captionPainter() const { return m_captionPainter; }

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
    QString m_spokenText;
    bool m_hasSpokenText = false;
    HeldColor m_backColor = buttonFace;
    HeldColor m_foreColor = buttonText;
    BackStyle m_backStyle = BackStyle::Opaque;
    bool m_border = false;
    CaptionPainter m_captionPainter;
};

} // namespace ui
