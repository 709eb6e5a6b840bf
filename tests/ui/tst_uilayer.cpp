/*
 * Drives the ui widgets and the window registry as a running program would: real key and mouse
 * events go in, and values, signals and grabbed pixels are compared. Tests with a _data partner
 * run once for each row it adds, and take their values with QFETCH. The caption tests hand their
 * rows and comparisons to the testsupport helpers, which also report how a label came to draw its
 * text. The registry is the one state the tests share, so it is emptied after each run.
 */
#include "ui/form.h"
#include "ui/forms.h"
#include "ui/hscrollbar.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/twips.h"

#include "../support/captionpixels.h"
#include "../support/loadedwindows.h"
#include "../support/sliderparts.h"

#include "core/contrast.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A form with nothing on it but its name. The registry looks windows up by type, so the tests need
// a second type, Other, to have two windows loaded side by side.
class Sample : public ui::Form
{
public:
    Sample() : ui::Form(QStringLiteral("Sample")) {}
};

class Other : public ui::Form
{
public:
    Other() : ui::Form(QStringLiteral("Other")) {}
};

// The middle of the track on one side of the thumb. It depends on where the thumb is now, so ask
// again after each click: a point kept from before may lie under the thumb once it has moved.
QPoint trackPoint(QScrollBar *bar, bool right)
{
    return testsupport::sliderPart(bar, right ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage).center();
}

} // namespace

class tst_UiLayer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // returned early, so no loaded form reaches the next test.
    void cleanup() { ui::Forms::unloadAll(); }

    void twipsEdgesMeet_data();
    void twipsEdgesMeet();

    void heldColorsCompareAsHeld();

    void captionChangeRunsNestedOnlyOnChange();
    void transparentLabelKeepsButDoesNotPaintBackColor();
    void imageTellsOnlyOfAChangedPicture();
    void designFacesAreTheFacesTheirNamesGive_data();
    void designFacesAreTheFacesTheirNamesGive();
    void keptCaptionGivesTheSamePixels_data() { testsupport::addCaptionRows(); }
    void keptCaptionGivesTheSamePixels();
    void changedReadoutGivesTheSamePixels_data() { testsupport::addChangingCaptionRows(); }
    void changedReadoutGivesTheSamePixels();

    void scrollBarSteps_data();
    void scrollBarSteps();
    void scrollBarTrackClickClampsAtEnds();
    void scrollBarDragCountsOnRelease();
    void focusedScrollBarShowsAFocusRectangle();

    void registryLoadsOnceAndUnloadsAfresh();
    void closeButtonUnloads();
    void accessKeyWithoutAltClicksAButton_data();
    void accessKeyWithoutAltClicksAButton();
};

void tst_UiLayer::twipsEdgesMeet_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("nextWidth");
    // At 15 twips to a pixel these are 8, 193 and 40 pixels, with nothing to round.
    QTest::newRow("whole pixels") << 120 << 2895 << 600;
    // The shared edge lies at 3050 + 615 = 3665 twips, which is 244 1/3 pixels.
    QTest::newRow("thirds of a pixel") << 3050 << 615 << 55;
    // Cutting off the fractions of 7 and 8 twips one by one would give x 0 and width 0, yet the
    // shared edge at 15 twips is pixel 1: the two rectangles would leave a gap.
    QTest::newRow("halves round away") << 7 << 8 << 22;
}

void tst_UiLayer::twipsEdgesMeet()
{
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, nextWidth);
    const QRect a = ui::twipsRect(left, 0, width, 255);
    const QRect b = ui::twipsRect(left + width, 0, nextWidth, 255);
    // x plus width is the first column after the rectangle. QRect::right() is one less, so it
    // would not equal the neighbour's x.
    QCOMPARE(a.x() + a.width(), b.x());
    QCOMPARE(ui::twipsToPixels(1440), 96);
}

void tst_UiLayer::heldColorsCompareAsHeld()
{
    const QColor face = ui::buttonFace.shown();
    // A plain number with the very red, green and blue that the button face shows now. The two
    // look the same but must stay unequal, since one is held as a number and the other as a named
    // color.
    const auto lookAlike = ui::HeldColor::number(core::colorNumber(face.red(), face.green(), face.blue()));
    QCOMPARE(lookAlike.shown(), face);
    QVERIFY(lookAlike != ui::buttonFace);
    QVERIFY(ui::buttonFace != ui::buttonText);
    QVERIFY(ui::HeldColor::number(0) != ui::buttonFace);
    QVERIFY(ui::HeldColor::number(0x123456) == ui::HeldColor::number(0x123456));
}

void tst_UiLayer::captionChangeRunsNestedOnlyOnChange()
{
    QWidget parent;
    ui::Label label(QStringLiteral("Label8"), &parent);
    QStringList seen;
    // Runs directly inside setCaption, with no event loop between, and reads the caption back, so
    // it also proves that the new text is in place before Change is emitted.
    connect(&label, &ui::Label::Change, &label, [&] { seen << label.caption(); });

    label.setCaption(QStringLiteral("A00"));
    QCOMPARE(seen, QStringList{QStringLiteral("A00")}); // ran before setCaption returned
    // Setting the text it already has must stay silent; the count remains 1.
    label.setCaption(QStringLiteral("A00"));
    QCOMPARE(seen.size(), 1);
    // Clearing the caption is a change like any other.
    label.setCaption(QString());
    QCOMPARE(seen.size(), 2);
    QVERIFY(label.focusPolicy() == Qt::NoFocus);
}

void tst_UiLayer::transparentLabelKeepsButDoesNotPaintBackColor()
{
    QWidget parent;
    parent.resize(100, 40);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, Qt::green);
    parent.setPalette(p);
    // Without this the parent would not fill itself with its green palette color, and there would
    // be nothing definite to see through the label.
    parent.setAutoFillBackground(true);
    ui::Label label(QStringLiteral("Label7"), &parent);
    label.setGeometry(0, 0, 100, 40);
    label.setBackColor(ui::HeldColor::number(0x0000FF)); // red
    label.setBackStyle(ui::Label::BackStyle::Transparent);

    QCOMPARE(label.backColor(), ui::HeldColor::number(0x0000FF));
    // The label covers the whole parent and is given no caption, so its middle pixel is pure
    // background: green from the parent here, red once the label is opaque.
    QCOMPARE(parent.grab().toImage().pixelColor(50, 20), QColor(Qt::green));

    label.setBackStyle(ui::Label::BackStyle::Opaque);
    QCOMPARE(parent.grab().toImage().pixelColor(50, 20), QColor(Qt::red));
}

void tst_UiLayer::imageTellsOnlyOfAChangedPicture()
{
    QWidget parent;
    ui::Image image(QStringLiteral("Image1"), &parent);
    QSignalSpy changed(&image, &ui::Image::pictureChanged);
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);

    image.setPicture(picture);
    QCOMPARE(changed.size(), 1);
    image.setPicture(picture);
    // The copy has its own pixel data, so comparing by identity would report a change here. The
    // pictures have to be compared by content.
    image.setPicture(picture.copy()); // the same pixels in another image
    QCOMPARE(changed.size(), 1);
    QVERIFY(image.hasPicture());

    QImage other = picture.copy();
    // Only the last pixel of the 8 by 4 picture differs, so a comparison that stops early would
    // miss it.
    other.setPixel(7, 3, qRgb(255, 0, 0));
    image.setPicture(other);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(image.picture().toImage().pixel(7, 3), qRgb(255, 0, 0));

    // A null image takes the picture away, which counts as one change; doing so again, with no
    // picture left, counts as none.
    image.setPicture(QImage());
    QCOMPARE(changed.size(), 3);
    QVERIFY(!image.hasPicture());
    image.setPicture(QImage());
    QCOMPARE(changed.size(), 3);
}

void tst_UiLayer::designFacesAreTheFacesTheirNamesGive_data()
{
    // The face travels as an int and is cast back to ui::Face in the test.
    QTest::addColumn<int>("face");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("bold");
    QTest::newRow("MS Sans Serif") << int(ui::Face::MsSansSerif)
                                   << QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"}
                                   << false;
    QTest::newRow("MS Sans Serif bold") << int(ui::Face::MsSansSerif)
                                        << QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                                       "Arial"}
                                        << true;
    QTest::newRow("Times New Roman") << int(ui::Face::TimesNewRoman)
                                     << QStringList{"Times New Roman", "Liberation Serif", "Times"} << false;
    QTest::newRow("Arial bold") << int(ui::Face::Arial) << QStringList{"Arial", "Liberation Sans", "Helvetica"}
                                << true;
}

// A face matched once to an installed family is the face that Qt picks from
// all its names, and a Latin caption in it draws the same pixels without
// borrowing glyphs from other faces.
void tst_UiLayer::designFacesAreTheFacesTheirNamesGive()
{
    QFETCH(int, face);
    QFETCH(QStringList, names);
    QFETCH(bool, bold);
    const QFont ours = ui::designFont(ui::Face(face), 8.25, bold);
    // The reference font: Qt itself goes through the names in order, with the style hint to guide
    // it if none of them is installed.
    QFont named;
    named.setFamilies(names);
    named.setStyleHint(ui::Face(face) == ui::Face::TimesNewRoman ? QFont::Serif : QFont::SansSerif);
    named.setPointSizeF(8.25);
    named.setBold(bold);
    const QFontInfo a(ours), b(named);
    QCOMPARE(a.family(), b.family());
    QCOMPARE(a.styleName(), b.styleName());
    QCOMPARE(a.pixelSize(), b.pixelSize());

    // Paints the same text at the same baseline on plain white, so two images are equal only if
    // the glyphs and their spacing are.
    auto drawn = [](const QFont &font) {
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(2, 15), QStringLiteral("Mixed color HEX value  WWW:#0A"));
        return image;
    };
    // The caption font is compared with the font that still has all its names, so a glyph that one
    // of them takes from another face would show up as different pixels.
    QCOMPARE(drawn(ui::latinCaptionFont(ours)), drawn(named));
}

void tst_UiLayer::keptCaptionGivesTheSamePixels()
{
    QFETCH(testsupport::CaptionCase, caption);
    bool kept = false;
    // Sets kept only after the caption has come out the same twice. Every row must match in
    // pixels, but only the title must also have been kept.
    QVERIFY(testsupport::keptCaptionMatchesDrawn(caption, &kept));
    // The title, repainted at every mix, must really be drawn from its kept glyphs.
    if (QByteArray(QTest::currentDataTag()) == "title over the picture")
        QVERIFY(kept);
}

void tst_UiLayer::changedReadoutGivesTheSamePixels()
{
    QFETCH(testsupport::CaptionCase, caption);
    QFETCH(QStringList, texts);
    int fromTable = 0;
    int fromKept = 0;
    QVERIFY(testsupport::changedCaptionMatchesDrawn(caption, texts, &fromTable, &fromKept));
    // The mixer's readouts, changed at every step, must really skip the layout.
    const QByteArray row = QTest::currentDataTag();
    // The other rows, such as the kerned pair and the too wide text, only have to give the right
    // pixels, by whichever way the label draws them.
    if (row == "channel readout" || row == "VB hex code" || row == "web hex code, transparent") {
        QCOMPARE(fromTable, texts.size());
        QCOMPARE(fromKept, texts.size());
    }
    // Of the texts "12 3", "#FF00", "x", "1:2" and "0", just the last may come from the table; the
    // others hold a character that sends them through the layout.
    if (row == "not a readout's characters")
        QCOMPARE(fromTable, 1);
}

void tst_UiLayer::scrollBarSteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("Right steps up") << int(Qt::Key_Right) << 5 << 6;
    QTest::newRow("Left steps down") << int(Qt::Key_Left) << 5 << 4;
    // The page keys follow the value and not the page: PageDown adds the page step, 5 + 10 = 15,
    // and PageUp takes it away.
    QTest::newRow("PageDown pages up") << int(Qt::Key_PageDown) << 5 << 15;
    QTest::newRow("PageUp pages down") << int(Qt::Key_PageUp) << 15 << 5;
    QTest::newRow("End goes to the top") << int(Qt::Key_End) << 5 << 255;
    QTest::newRow("Home goes to zero") << int(Qt::Key_Home) << 5 << 0;
    QTest::newRow("Left stops at zero") << int(Qt::Key_Left) << 0 << 0;
}

void tst_UiLayer::scrollBarSteps()
{
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(int, expected);
    QWidget window;
    ui::HScrollBar bar(QStringLiteral("farge"), &window, 255, 10);
    bar.setGeometry(0, 0, 193, 17);
    // Set before the spy exists, so the starting value is not counted as a change.
    bar.setValue(start);
    window.show();
    bar.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(bar.focusPolicy(), Qt::StrongFocus);

    QSignalSpy change(&bar, &ui::HScrollBar::Change);
    QTest::keyClick(&bar, Qt::Key(key));
    QCOMPARE(bar.value(), expected);
    // Left at zero is clamped to the value the bar already has, and then no Change may come.
    QCOMPARE(change.count(), expected == start ? 0 : 1);
}

void tst_UiLayer::scrollBarTrackClickClampsAtEnds()
{
    QWidget window;
    ui::HScrollBar bar(QStringLiteral("farge1"), &window, 255, 10);
    bar.setGeometry(0, 0, 193, 17);
    window.show();
    QSignalSpy change(&bar, &ui::HScrollBar::Change);

    bar.setValue(250);
    // Drops the Change from setValue(250), so that only the clicks are counted.
    change.clear();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, trackPoint(&bar, false));
    QCOMPARE(bar.value(), 240);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, trackPoint(&bar, true));
    // The values go 250, 240, 250, 255: the last page of 10 is cut to the 5 that are left, and
    // still counts as the third change.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, trackPoint(&bar, true));
    QCOMPARE(bar.value(), 255);
    QCOMPARE(change.count(), 3);
}

void tst_UiLayer::scrollBarDragCountsOnRelease()
{
    QWidget window;
    ui::HScrollBar bar(QStringLiteral("farge2"), &window, 255, 10);
    bar.setGeometry(0, 0, 193, 17);
    window.show();
    QSignalSpy change(&bar, &ui::HScrollBar::Change);

    const QPoint from = testsupport::sliderPart(&bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, from);
    // While the button is down only sliderPosition follows the mouse; value and Change wait for
    // the release.
    for (int dx = 10; dx <= 60; dx += 10)
        QTest::mouseMove(&bar, from + QPoint(dx, 0));
    QVERIFY(bar.sliderPosition() > 0);
    QCOMPARE(bar.value(), 0);
    QCOMPARE(change.count(), 0);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, from + QPoint(60, 0));
    QCOMPARE(change.count(), 1);
    // How far 60 pixels carry the thumb depends on the style's track and thumb lengths, so the
    // value is checked against the slider's own position and not a fixed number.
    QCOMPARE(bar.value(), bar.sliderPosition());
    QVERIFY(bar.value() > 0);
}

// The focused thumb carries a mark of at least 3:1 against the thumb's face and
// the track around it; an unfocused thumb carries none.
void tst_UiLayer::focusedScrollBarShowsAFocusRectangle()
{
    QWidget window;
    ui::HScrollBar bar(QStringLiteral("farge"), &window, 255, 10);
    // Takes the focus away from the first bar later on, so that the same thumb can be looked at
    // without it.
    ui::HScrollBar other(QStringLiteral("farge1"), &window, 255, 10);
    bar.setGeometry(0, 0, 193, 17);
    other.setGeometry(0, 40, 193, 17);
    bar.setValue(100);
    window.show();
    bar.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(bar.hasFocus());

    const QRect thumb = testsupport::sliderPart(&bar, QStyle::SC_ScrollBarSlider);
    const auto number = [](QColor c) { return core::colorNumber(c.red(), c.green(), c.blue()); };
    const core::ColorNumber face = number(bar.palette().color(QPalette::Button));
    const core::ColorNumber track = number(bar.palette().color(QPalette::Midlight));
    // Counts the pixels in the thumb that stand out by 3:1 from both the face and the track. A
    // pixel that contrasts with only one of them does not count.
    auto marked = [&](const QImage &shown) {
        int n = 0;
        // Inside the thumb's raised edges.
        const QRect inside = thumb.adjusted(2, 2, -2, -2);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const core::ColorNumber c = number(shown.pixelColor(x, y));
                n += core::contrastRatio(c, face) >= 3 && core::contrastRatio(c, track) >= 3;
            }
        }
        return n;
    };
    QVERIFY2(marked(bar.grab().toImage()) >= 16, "the focused thumb shows no plain mark");
    other.setFocus();
    QTRY_VERIFY(!bar.hasFocus());
    // The thumb has not moved, so the same area is counted again. Zero here shows that the pixels
    // found before came from the focus and not from the thumb's usual drawing.
    QCOMPARE(marked(bar.grab().toImage()), 0);
}

void tst_UiLayer::registryLoadsOnceAndUnloadsAfresh()
{
    QVERIFY(!ui::Forms::loaded<Sample>());
    Sample &first = ui::Forms::get<Sample>();
    QCOMPARE(&ui::Forms::get<Sample>(), &first);
    QVERIFY(!first.isVisible());
    QCOMPARE(&ui::Forms::show<Sample>(), &first);
    QVERIFY(first.isVisible());
    // Loaded but not shown; loadedWindows lists it all the same, as it asks which windows exist
    // and not which are visible.
    ui::Forms::get<Other>();
    QCOMPARE(testsupport::loadedWindows(), QStringList({QStringLiteral("Other"), QStringLiteral("Sample")}));

    // Turns null when the form is destroyed, which makes the two stages of unloading visible.
    QPointer<Sample> old(&first);
    // A mark on the old form: the next Sample must come without it, which proves that it was built
    // anew.
    first.setWindowTitle(QStringLiteral("changed at run time"));
    // Takes the form out of the registry and hides it at once, but the object lives on until its
    // deferred deletion is carried out. After that, first refers to nothing and only old may be
    // asked.
    first.unload();
    QVERIFY(!ui::Forms::loaded<Sample>());
    QVERIFY(!old->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    QVERIFY(ui::Forms::get<Sample>().windowTitle().isEmpty());
    QCOMPARE(testsupport::loadedWindows(), QStringList({QStringLiteral("Other"), QStringLiteral("Sample")}));
}

void tst_UiLayer::closeButtonUnloads()
{
    QPointer<Sample> form(&ui::Forms::show<Sample>());
    QVERIFY(form->close());
    QVERIFY(!ui::Forms::loaded<Sample>());
    // The deletion is deferred here too, so the event loop has to run before the pointer turns
    // null.
    QTRY_VERIFY(form.isNull());
}

void tst_UiLayer::accessKeyWithoutAltClicksAButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clicked");
    QTest::newRow("O alone") << int(Qt::Key_O) << int(Qt::NoModifier) << "ok";
    QTest::newRow("Alt+O") << int(Qt::Key_O) << int(Qt::AltModifier) << "ok";
    QTest::newRow("N alone") << int(Qt::Key_N) << int(Qt::NoModifier) << "no";
    QTest::newRow("a letter no button has") << int(Qt::Key_X) << int(Qt::NoModifier) << "";
    QTest::newRow("Ctrl+O is no access key") << int(Qt::Key_O) << int(Qt::ControlModifier) << "";
}

void tst_UiLayer::accessKeyWithoutAltClicksAButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clicked);
    Sample &form = ui::Forms::show<Sample>();
    QStringList seen;
    for (const char *caption : {"&OK", "&No"}) {
        auto *b = new QPushButton(QString::fromLatin1(caption), &form);
        // "&OK" becomes "ok" and "&No" becomes "no", the names used in the clicked column.
        b->setObjectName(QString::fromLatin1(caption).remove('&').toLower());
        // The form is already visible, and a child added to a visible parent stays hidden until it
        // is shown.
        b->show();
        connect(b, &QPushButton::clicked, &form, [&seen, b] { seen << b->objectName(); });
    }
    // With the focus on OK, the row for N shows that a letter reaches a button other than the
    // focused one.
    form.findChild<QPushButton *>(QStringLiteral("ok"))->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (clicked.isEmpty()) {
        // An access key presses its button at once and clicks it when the press animation ends.
        for (QPushButton *b : form.findChildren<QPushButton *>())
            QVERIFY(!b->isDown());
        QVERIFY(seen.isEmpty());
    } else {
        // Waits for the click, then compares the whole list, so a click on the other button as
        // well would fail.
        QTRY_COMPARE(seen, QStringList{clicked});
    }
}

QTEST_MAIN(tst_UiLayer)
#include "tst_uilayer.moc"
