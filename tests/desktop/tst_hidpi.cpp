// The mixer window at device pixel ratios 2, 1.5 and 1 (QT_SCALE_FACTOR, one
// run of this suite each): controls keep their logical rectangles and are drawn
// at the device's pixels, text, arrows and the background picture at device
// resolution, not enlarged from one logical pixel.

#include "../support/mixertest.h"
#include "../support/captionpixels.h"

#include "ui/picker/form7.h"
#include "ui/twips.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

using namespace mixertest;
using ui::twipsRect;

class TestHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { ui::Forms::unloadAll(); }

    void arrowsAreSharpAndCentred();
    void readoutsKeepTheirMargin();
    void keptCaptionGivesTheSamePixels_data() { testsupport::addCaptionRows(); }
    void keptCaptionGivesTheSamePixels();
    void changedReadoutGivesTheSamePixels_data() { testsupport::addChangingCaptionRows(); }
    void changedReadoutGivesTheSamePixels();

    void controlsStandAtTheirTwips_data();
    void controlsStandAtTheirTwips();
    void swatchShowsTheMixInDevicePixels();
    void textIsDrawnAtDeviceResolution();
    void pictureIsDecodedForDevicePixels();
};

namespace {

qreal ratio()
{
    return qApp->devicePixelRatio();
}

// The suite's first checks were written for twice the pixels.
#define AT_TWICE_ONLY()                                                                                                \
    if (ratio() != 2.0)                                                                                                \
    QSKIP("measured in doubled pixels")

// A logical rectangle's device pixels, its edges rounded as Qt fills them.
QRect devicePixels(QRect r)
{
    const int left = qRound(r.left() * ratio());
    const int top = qRound(r.top() * ratio());
    return QRect(left, top, qRound((r.right() + 1) * ratio()) - left, qRound((r.bottom() + 1) * ratio()) - top);
}

} // namespace

void TestHiDpi::initTestCase()
{
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    QCOMPARE(qApp->devicePixelRatio(), scale.isEmpty() ? 1.0 : scale.toDouble());
}

// Each column of an arrow is one device pixel wide and two rows shorter than
// the one before it (no two-pixel stairs), and the arrow stands in the middle
// of its button, to within the half pixel that an odd button leaves.
void TestHiDpi::arrowsAreSharpAndCentred()
{
    Form1 &form = showMixer();
    const QImage bar = form.farge->grab().toImage();
    for (const auto part : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRect button = devicePixels(sliderPart(form.farge, part));
        // Inside the raised edges, which are a logical pixel wide.
        const int edge = qCeil(ratio());
        const QRect inside = button.adjusted(edge, edge, -edge, -edge);
        QList<int> heights;
        int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            int rows = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                if (qGray(bar.pixel(x, y)) < 80) {
                    ++rows;
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
            if (rows)
                heights << rows;
        }
        QVERIFY2(heights.size() >= 3, qPrintable(QString::number(heights.size())));
        if (part == QStyle::SC_ScrollBarSubLine)
            std::reverse(heights.begin(), heights.end());
        for (qsizetype i = 1; i < heights.size(); ++i)
            QCOMPARE(heights[i - 1] - heights[i], 2);
        // Twice the offsets from the button's middle, in device pixels.
        const int dx = (left + right + 1) - (2 * button.left() + button.width());
        const int dy = (top + bottom + 1) - (2 * button.top() + button.height());
        QVERIFY2(qAbs(dx) <= 1 && qAbs(dy) <= 1, qPrintable(QStringLiteral("off by %1, %2 half pixels").arg(dx).arg(dy)));
    }
}

// Between a readout's border and the strokes of its digits lies at least one
// device pixel: no stroke (a pixel half-way or more from the back color to
// the text color) touches the border, at any scale.
void TestHiDpi::readoutsKeepTheirMargin()
{
    Form1 &form = showMixer();
    mix(form, 250, 25, 204);
    for (ui::Label *readout : {form.Label1, form.Label2, form.Label3}) {
        const QImage shown = readout->grab().toImage();
        const QColor back = readout->backColor().shown();
        const QColor text = readout->foreColor().shown();
        const auto stroke = [&](QColor c) {
            return 2 * qAbs(qGray(c.rgb()) - qGray(back.rgb())) >= qAbs(qGray(text.rgb()) - qGray(back.rgb()));
        };
        const int middle = shown.height() / 2;
        int border = 0;
        while (border < shown.width() && shown.pixelColor(border, middle) == QColor(Qt::black))
            ++border;
        QVERIFY(border >= 1);
        int firstInk = shown.width();
        for (int y = border; y < shown.height() - border; ++y) {
            for (int x = border; x < firstInk; ++x) {
                if (stroke(shown.pixelColor(x, y))) {
                    firstInk = x;
                    break;
                }
            }
        }
        QVERIFY2(firstInk < shown.width(), "no digits");
        QVERIFY2(firstInk - border >= 1, qPrintable(QStringLiteral("%1: digits at %2, border %3 wide")
                                                       .arg(readout->objectName()).arg(firstInk).arg(border)));
    }
}

void TestHiDpi::keptCaptionGivesTheSamePixels()
{
    QFETCH(testsupport::CaptionCase, caption);
    bool kept = false;
    QVERIFY(testsupport::keptCaptionMatchesDrawn(caption, &kept));
}

void TestHiDpi::changedReadoutGivesTheSamePixels()
{
    QFETCH(testsupport::CaptionCase, caption);
    QFETCH(QStringList, texts);
    int fromTable = 0;
    int fromKept = 0;
    QVERIFY(testsupport::changedCaptionMatchesDrawn(caption, texts, &fromTable, &fromKept));
    // At one device pixel a pixel, the readouts are drawn from kept coverage.
    if (qApp->devicePixelRatio() == 1 && QByteArray(QTest::currentDataTag()) == "channel readout")
        QCOMPARE(fromKept, texts.size());
}

void TestHiDpi::controlsStandAtTheirTwips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("blue slider") << "farge2" << twipsRect(120, 2160, 2895, 255);
    QTest::newRow("green slider") << "farge1" << twipsRect(120, 1560, 2895, 255);
    QTest::newRow("red slider") << "farge" << twipsRect(120, 960, 2895, 255);
    QTest::newRow("active background code") << "Label14" << twipsRect(4920, 3600, 1215, 255);
    QTest::newRow("active background caption") << "Label13" << twipsRect(2400, 3600, 2415, 255);
    QTest::newRow("VB Hex caption") << "Label12" << twipsRect(4080, 2640, 735, 255);
    QTest::newRow("web hex code") << "Label10" << twipsRect(4920, 3120, 1215, 255);
    QTest::newRow("swatch") << "bilde" << twipsRect(4800, 960, 1815, 1455);
    QTest::newRow("web hex caption") << "Label9" << twipsRect(2400, 3120, 2415, 255);
    QTest::newRow("BGR hex code") << "Label8" << twipsRect(4920, 2640, 1215, 255);
    QTest::newRow("title") << "Label7" << twipsRect(600, 120, 5415, 615);
    QTest::newRow("Blue") << "Label6" << twipsRect(3050, 2160, 615, 255);
    QTest::newRow("Green") << "Label5" << twipsRect(3050, 1560, 615, 255);
    QTest::newRow("Red") << "Label4" << twipsRect(3050, 960, 615, 255);
    QTest::newRow("blue readout") << "Label3" << twipsRect(3720, 2160, 855, 255);
    QTest::newRow("green readout") << "Label2" << twipsRect(3720, 1560, 855, 255);
    QTest::newRow("red readout") << "Label1" << twipsRect(3720, 960, 855, 255);
    QTest::newRow("credit line") << "Label11" << twipsRect(120, 3600, 2175, 255);
    QTest::newRow("background image") << "Image1" << twipsRect(0, 0, 6735, 4095);
}

void TestHiDpi::controlsStandAtTheirTwips()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    AT_TWICE_ONLY();
    Form1 &form = showMixer();
    auto *w = form.client()->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), rect);
    QCOMPARE(w->devicePixelRatioF(), 2.0);
    const QPixmap drawn = w->grab();
    QCOMPARE(drawn.devicePixelRatio(), 2.0);
    QCOMPARE(drawn.size(), rect.size() * 2);
}

void TestHiDpi::swatchShowsTheMixInDevicePixels()
{
    AT_TWICE_ONLY();
    Form1 &form = showMixer();
    const QColor mixed(200, 100, 50);
    mix(form, mixed.red(), mixed.green(), mixed.blue());

    const QImage client = form.client()->grab().toImage();
    QCOMPARE(client.size(), twipsRect(0, 0, 6705, 4050).size() * 2);
    // Inside the border, near each corner and in the middle, in device pixels.
    const QRect swatch = form.bilde->geometry();
    const QRect device(swatch.topLeft() * 2, swatch.size() * 2);
    for (const QPoint p : {device.center(), device.topLeft() + QPoint(4, 4), device.bottomRight() - QPoint(4, 4)})
        QCOMPARE(client.pixelColor(p), mixed);
    // The swatch ends where its logical rectangle ends, not half-way.
    QVERIFY(client.pixelColor(device.right() + 3, device.center().y()) != mixed);
}

// A picture drawn at ratio 1 and doubled would be made of 2 x 2 blocks of one
// color; glyphs rasterized at ratio 2 have edges that fall inside such blocks.
void TestHiDpi::textIsDrawnAtDeviceResolution()
{
    AT_TWICE_ONLY();
    Form1 &form = showMixer();
    const QImage title = form.Label4->grab().toImage();
    int splitBlocks = 0;
    for (int y = 0; y + 1 < title.height(); y += 2) {
        for (int x = 0; x + 1 < title.width(); x += 2) {
            const QRgb p = title.pixel(x, y);
            splitBlocks += title.pixel(x + 1, y) != p || title.pixel(x, y + 1) != p || title.pixel(x + 1, y + 1) != p;
        }
    }
    QVERIFY2(splitBlocks > 10, qPrintable(QString::number(splitBlocks)));
}

// Stripes one device pixel wide, in a picture exactly the size of the image
// control in device pixels, survive only if the picker decodes the picture
// for device pixels and the control paints it without scaling.
void TestHiDpi::pictureIsDecodedForDevicePixels()
{
    AT_TWICE_ONLY();
    Form1 &form = showMixer();
    const QSize device = form.Image1->devicePixelSize();
    QCOMPARE(device, form.Image1->size() * 2);

    QImage stripes(device, QImage::Format_Grayscale8);
    for (int y = 0; y < stripes.height(); ++y) {
        uchar *line = stripes.scanLine(y);
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = x % 2 ? 255 : 0;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stripes.jpg"));
    QVERIFY(stripes.save(path, "JPEG", 100));

    Form7 &picker = ui::Forms::show<Form7>();
    picker.Label2->setCaption(path);
    QTRY_VERIFY(form.Image1->hasPicture());
    QCOMPARE(form.Image1->picture().size(), device);
    QCOMPARE(form.Image1->picture().devicePixelRatio(), 2.0);

    // The top-left corner of the client area shows nothing but the picture.
    const QImage shown = form.client()->grab().toImage();
    for (int x = 0; x < 16; ++x) {
        const int gray = qGray(shown.pixel(x, 2));
        QVERIFY2(x % 2 ? gray > 200 : gray < 55, qPrintable(QStringLiteral("x %1 gray %2").arg(x).arg(gray)));
    }
}

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
