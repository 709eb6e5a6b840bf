#pragma once

// Captions drawn from their kept glyphs must give exactly the pixels that
// drawing the glyphs gives: the mixer's captions in their fonts, over a
// patterned background, at whatever device pixel ratio the suite runs.

#include "ui/fonts.h"
#include "ui/label.h"

#include <QPainter>
#include <QTest>

namespace testsupport {

// A background that shows through transparent labels: no two neighbours alike.
class Pattern : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(20, 90, 200));
        g.setColorAt(1, QColor(250, 230, 40));
        p.fillRect(rect(), g);
        for (int x = 0; x < width(); x += 3)
            p.fillRect(x, 0, 1, height(), QColor(255, 255, 255, 90));
    }
};

struct CaptionCase
{
    QString text;
    ui::Face face;
    qreal points;
    bool bold;
    QSize size;
    Qt::Alignment alignment;
    bool border;
    bool transparent;
};

inline void addCaptionRows()
{
    QTest::addColumn<CaptionCase>("caption");
    const auto left = Qt::AlignLeft | Qt::AlignTop;
    const auto right = Qt::AlignRight | Qt::AlignTop;
    using ui::Face;
    QTest::newRow("title over the picture")
        << CaptionCase{"Mix your own colors! ", Face::Arial, 21.75, true, {361, 41}, Qt::AlignHCenter | Qt::AlignTop,
                       false, true};
    QTest::newRow("channel readout") << CaptionCase{"255", Face::MsSansSerif, 8.25, false, {57, 17}, left, true, false};
    QTest::newRow("web hex code") << CaptionCase{"FAD640", Face::MsSansSerif, 8.25, false, {81, 17}, left, false, false};
    QTest::newRow("VB Hex caption") << CaptionCase{"VB Hex: ", Face::TimesNewRoman, 8.25, false, {49, 17}, right, false,
                                                   false};
    QTest::newRow("web hex caption") << CaptionCase{"Mixed color HEX value  WWW:#", Face::MsSansSerif, 8.25, false,
                                                    {161, 17}, right, false, false};
    QTest::newRow("channel name") << CaptionCase{"Green", Face::MsSansSerif, 8.25, true, {41, 17}, left, false, false};
    QTest::newRow("credit line, transparent")
        << CaptionCase{"Author author@example.org", Face::MsSansSerif, 8.25, false, {145, 17}, left, false, true};
    QTest::newRow("wrapped and cut off") << CaptionCase{"Mix your own colors! Mix them again", Face::Arial, 21.75,
                                                        true, {200, 50}, Qt::AlignHCenter | Qt::AlignTop, false, true};
}

struct CaptionScene
{
    Pattern parent;
    ui::Label *label;

    CaptionScene(const CaptionCase &c, QColor text) : label(new ui::Label(QStringLiteral("Label"), &parent))
    {
        parent.resize(c.size + QSize(20, 20));
        label->setGeometry(QRect(QPoint(10, 10), c.size));
        label->setFont(ui::designFont(c.face, c.points, c.bold));
        label->setAlignment(c.alignment);
        label->setSingleBorder(c.border);
        label->setBackColor(ui::HeldColor::number(0x3060C0));
        if (c.transparent)
            label->setBackStyle(ui::Label::BackStyle::Transparent);
        label->setForeColor(ui::HeldColor::number(core::colorNumber(text.red(), text.green(), text.blue())));
        label->setCaption(c.text);
    }

    QImage shown() { return parent.grab(label->geometry()).toImage(); }
};

// Draws the caption twice, then in new colors, each time beside a fresh label
// that draws its glyphs for the first time; false at the first difference.
// *kept tells whether the label kept the glyphs at all.
inline bool keptCaptionMatchesDrawn(const CaptionCase &c, bool *kept)
{
    CaptionScene scene(c, QColor(200, 30, 60));
    const QImage first = scene.shown();
    const QImage again = scene.shown();
    if (again != first) {
        qWarning("the caption changed when drawn again");
        return false;
    }
    *kept = scene.label->captionPainter().captionKept();
    for (const QColor color : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(13, 250, 128), QColor(128, 128, 128)}) {
        scene.label->setForeColor(ui::HeldColor::number(core::colorNumber(color.red(), color.green(), color.blue())));
        CaptionScene fresh(c, color);
        const QImage drawn = fresh.shown();
        const QImage fromKept = scene.shown();
        if (fromKept != drawn) {
            qWarning("in %s the kept caption differs from the drawn one", qPrintable(color.name()));
            return false;
        }
    }
    return true;
}

// Readouts whose text changes at every step, in their fonts and sizes, with
// the texts they go through: decimal values, hex codes, a kerned pair, narrow
// and wide digits, and a text too wide for the readout.
inline void addChangingCaptionRows()
{
    QTest::addColumn<CaptionCase>("caption");
    QTest::addColumn<QStringList>("texts");
    const auto left = Qt::AlignLeft | Qt::AlignTop;
    using ui::Face;
    const QStringList values{"0", "1", "7", "11", "19", "128", "129", "200", "255", "111", "40", "86"};
    const QStringList codes{"0A141E", "FFFFFF", "000000", "AF", "1B2C3D", "E4F5A6",
                            "7",      "C0FFEE", "DEADBE", "111111", "0AF0AF", "40D6F0"};
    QTest::newRow("channel readout")
        << CaptionCase{"255", Face::MsSansSerif, 8.25, false, {57, 17}, left, true, false} << values;
    QTest::newRow("VB hex code") << CaptionCase{"8080FF", Face::MsSansSerif, 8.25, false, {81, 17}, left, false, false}
                                 << codes;
    QTest::newRow("web hex code, transparent")
        << CaptionCase{"40D6FA", Face::MsSansSerif, 8.25, false, {81, 17}, left, false, true} << codes;
    // Kerned closer together, F and A may meet in one pixel.
    QTest::newRow("kerned pair") << CaptionCase{"8080FF", Face::MsSansSerif, 8.25, false, {81, 17}, left, false, false}
                                 << QStringList{"FAD640", "FA", "FAFAFA", "AFAFAF", "0FA"};
    QTest::newRow("too wide for the readout")
        << CaptionCase{"255", Face::MsSansSerif, 8.25, false, {57, 17}, left, true, false}
        << QStringList{"FFFFFFFFFFFFFFFF", "88888888888", "0"};
    QTest::newRow("not a readout's characters")
        << CaptionCase{"255", Face::MsSansSerif, 8.25, false, {57, 17}, left, true, false}
        << QStringList{"12 3", "#FF00", "x", "1:2", "0"};
    QTest::newRow("bold channel name font")
        << CaptionCase{"Red", Face::MsSansSerif, 8.25, true, {41, 17}, left, false, false} << values;
    QTest::newRow("title font") << CaptionCase{"12", Face::Arial, 21.75, true, {361, 41}, left, false, true} << codes;
}

// Sets each text in turn on a label that is shown, beside a fresh label that
// draws it for the first time; false at the first difference. *fromTable
// counts the texts drawn without laying them out again, *fromKept those drawn
// from the glyphs' kept coverage.
inline bool changedCaptionMatchesDrawn(const CaptionCase &c, const QStringList &texts, int *fromTable, int *fromKept)
{
    CaptionScene scene(c, QColor(255, 255, 255));
    // Drawn twice, the first caption is kept, which tells how text blends here.
    scene.shown();
    scene.shown();
    *fromTable = 0;
    *fromKept = 0;
    for (const QString &text : texts) {
        scene.label->setCaption(text);
        const QImage shown = scene.shown();
        if (scene.label->captionPainter().drewFromGlyphTable())
            ++*fromTable;
        if (scene.label->captionPainter().drewFromKeptGlyphs())
            ++*fromKept;
        CaptionCase same = c;
        same.text = text;
        CaptionScene fresh(same, QColor(255, 255, 255));
        if (shown != fresh.shown()) {
            qWarning("\"%s\" differs from the same caption drawn afresh", qPrintable(text));
            return false;
        }
    }
    return true;
}

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::CaptionCase)
