/*
 * Runs the contrast command in the test process and checks its status, messages and JSON. Some
 * expected figures are fixed numbers; others are worked out with the core functions or read from
 * ContrastWindow, so that command, library and window are held to the same answer. Statuses run
 * from 0 for all asked levels reached, over 1 for a level missed, to 2 for bad input. Pictures are
 * written into a temporary folder shared by the tests, and those of bandGif() have a known color
 * under the title.
 */
#include "../support/mixertest.h"

#include "app/commands/command.h"
#include "core/apca.h"
#include "core/colorparse.h"
#include "core/contrast.h"
#include "core/suggestion.h"
#include "gifwriter.h"
#include "ui/mixer/contrastwindow.h"
#include "ui/picture/pictureloader.h"
#include "ui/titlebackdrop.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Run
{
    int status;
    QString out;
    QString err;
};

Run run(const QStringList &args)
{
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = commands::runInProcess(QStringLiteral("contrast"), args, out, err);
    out.flush();
    err.flush();
    return r;
}

QString shownRatio(double ratio)
{
    // Cuts to two decimals instead of rounding, so a ratio just short of a level does not read as
    // reaching it: 4.478 gives 4.47, and 4.499 stays 4.49. The tiny addend keeps a product such as
    // 449.9999999 from being cut to 4.49 when 4.50 is meant.
    return QString::number(std::floor(ratio * 100 + 1e-6) / 100, 'f', 2);
}

// A GIF of the design's picture size: one color in the band where the title
// lies, another everywhere else.
QByteArray bandGif(QRgb band, QRgb rest)
{
    const QSize size = ui::TitleScene::designPictureSize();
    // The scene is built with no picture because just its offset and size, the title's rectangle,
    // are used.
    const ui::TitleScene scene = ui::TitleScene::ofDesign(QImage(), 0);
    const QRect title(scene.offset, scene.size);
    gifwriter::Frame frame;
    frame.rect = QRect(QPoint(), size);
    // Pixels go in row by row from the top left, as a GIF frame stores them; 0 picks the band
    // color and 1 the rest from the table below.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.indices.push_back(title.contains(x, y) ? 0 : 1);
    // GIF keeps table colors exactly, where JPEG would shift them, so tests can compare figures
    // with those of a flat color.
    return gifwriter::gif("89a", size, {band, rest}, {frame});
}

} // namespace

class tst_ContrastCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void exitStatus_data();
    void exitStatus();
    void badInput_data();
    void badInput();
    void json();
    void alphaLeftAside();
    void pictureBand_data();
    void pictureBand();
    void sameFiguresAsTheWindow();
    void help();

private:
    QTemporaryDir m_dir;
};

void tst_ContrastCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile notPicture(m_dir.filePath(QStringLiteral("notes.jpg")));
    QVERIFY(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("not a picture at all");
}

// Runs after each test even when a check failed half way, so an open window does not reach the
// next test.
void tst_ContrastCommand::cleanup()
{
    ui::Forms::unloadAll();
}

void tst_ContrastCommand::exitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("black on white reaches AA") << QStringList{"#000", "white"} << 0;
    // The ratio is about 4.48, just under the 4.5 that AA asks; AA-large asks 3.
    QTest::newRow("#777 on white fails AA, the default") << QStringList{"#777", "white"} << 1;
    QTest::newRow("#777 reaches AA-large") << QStringList{"#777", "white", "--level", "AA-large"} << 0;
    // The levels are joined by and: one miss is enough for status 1.
    QTest::newRow("one of two levels missed") << QStringList{"#777", "white", "--level", "AA-large", "--level", "AA"}
                                              << 1;
    // This pair has an Lc of about 71.1, between 60 and 75, so this row passes and the next one
    // fails.
    QTest::newRow("APCA levels") << QStringList{"#777", "white", "--level", "Lc60"} << 0;
    QTest::newRow("Lc75 missed") << QStringList{"#777", "white", "--level", "Lc75"} << 1;
    // Light text on a dark ground has a negative Lc, so the sign must be dropped before comparing
    // with 90.
    QTest::newRow("light on dark counts by |Lc|") << QStringList{"white", "black", "--level", "Lc90"} << 0;
    QTest::newRow("CSS notations as paste reads them")
        << QStringList{"oklch(20% 0 0)", "hsl(0 0% 100%)", "--level", "AAA"} << 0;
}

void tst_ContrastCommand::exitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const Run r = run(args);
    QCOMPARE(r.status, status);
    QVERIFY(r.err.isEmpty());
    QVERIFY(r.out.startsWith(QStringLiteral("Text #")));
}

void tst_ContrastCommand::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("text no color") << QStringList{"grape", "white"} << "TEXT 'grape': not a color";
    QTest::newRow("background no color") << QStringList{"black", "#12"} << "BACKGROUND '#12': not a color";
    QTest::newRow("refused with its reason") << QStringList{"currentcolor", "white"} << "TEXT 'currentcolor': ";
    QTest::newRow("unknown level") << QStringList{"black", "white", "--level", "A"} << "--level 'A': not a level";
    QTest::newRow("no background") << QStringList{"black"} << "give TEXT and BACKGROUND";
    QTest::newRow("picture and background") << QStringList{"black", "white", "--picture", "x.gif"}
                                            << "give TEXT and --picture FILE";
    QTest::newRow("unknown option") << QStringList{"black", "white", "--colour"} << "Unknown option 'colour'";
    // The name does not end in .jpg, so badInput() leaves it as a path relative to the working
    // directory.
    QTest::newRow("missing picture") << QStringList{"black", "--picture", "missing.gif"}
                                     << "--picture 'missing.gif': cannot be read";
    // The fragment starts in mid-path, since the temporary folder in front of the name differs
    // from run to run.
    QTest::newRow("not a picture") << QStringList{"black", "--picture", "notes.jpg"}
                                   << "notes.jpg': not a JPEG or GIF picture";
}

// One line on standard error that names the argument, nothing on standard output.
void tst_ContrastCommand::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    for (QString &a : args)
        if (a.endsWith(QLatin1String(".jpg")))
            a = m_dir.filePath(a);
    const Run r = run(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("tintorama contrast: ")), qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void tst_ContrastCommand::json()
{
    const Run r = run({"#777777", "#FFF", "--level", "AA", "--level", "AAA", "--json"});
    QCOMPARE(r.status, 1);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(doc.isObject());
    const QJsonObject o = doc.object();
    QCOMPARE(o["text"].toString(), QStringLiteral("#777777"));
    QCOMPARE(o["background"].toString(), QStringLiteral("#ffffff"));
    QCOMPARE(o["wcag"].toDouble(), 4.47);
    QCOMPARE(o["apca"].toDouble(), 71.1);
    const QJsonObject levels = o["levels"].toObject();
    // QJsonObject gives its keys sorted. All seven levels are reported although two were asked
    // for; the suggestions below cover just the two.
    QCOMPARE(levels.keys(), (QStringList{"AA", "AA-large", "AAA", "Lc45", "Lc60", "Lc75", "Lc90"}));
    QCOMPARE(levels["AA-large"].toBool(), true);
    QCOMPARE(levels["AA"].toBool(), false);
    QCOMPARE(levels["Lc60"].toBool(), true);
    QCOMPARE(levels["Lc75"].toBool(), false);
    const QJsonObject vision = o["vision"].toObject();
    QCOMPARE(vision.keys(), (QStringList{"achromatopsia", "deuteranopia", "protanopia", "tritanopia"}));
    for (const QString &key : vision.keys()) {
        const QJsonObject v = vision[key].toObject();
        // Greys look the same to everyone.
        QCOMPARE(v["text"].toString(), QStringLiteral("#777777"));
        QCOMPARE(v["background"].toString(), QStringLiteral("#ffffff"));
        QCOMPARE(v["wcag"].toDouble(), 4.47);
        QCOMPARE(v["apca"].toDouble(), 71.1);
    }
    const QJsonObject suggestions = o["suggestions"].toObject();
    QCOMPARE(suggestions.keys(), (QStringList{"AA", "AAA"}));
    const QJsonObject aa = suggestions["AA"].toObject();
    const auto expected = core::nearestText(core::Level::AA, core::Backdrop::flat(0xFFFFFF), 0x777777);
    QVERIFY(expected);
    QCOMPARE(aa["text"].toString(), QStringLiteral("#777676"));
    QCOMPARE(aa["wcag"].toDouble(), 4.52);
    QVERIFY(aa["deltaEOK"].toDouble() > 0 && aa["deltaEOK"].toDouble() < 0.01);
    QVERIFY(suggestions["AAA"].isObject());
    // And the reverse: the background nearest white on which #777 reaches each level.
    const QJsonObject backs = o["backgroundSuggestions"].toObject();
    QCOMPARE(backs.keys(), (QStringList{"AA", "AAA"}));
    // The arguments here are the text first and then the background to start from, the other way
    // round from nearestText().
    const auto back = core::nearestBackground(core::Level::AA, 0x777777, 0xFFFFFF);
    QVERIFY(back);
    // Color numbers hold red in the low byte, CSS notation puts it first, so the parts are put
    // together again and padded to six digits: 0x0080FF would become #ff8000.
    QCOMPARE(backs["AA"].toObject()["background"].toString(),
             QStringLiteral("#%1").arg(core::redOf(*back) << 16 | core::greenOf(*back) << 8 | core::blueOf(*back), 6,
                                       16, QLatin1Char('0')));
    QVERIFY(backs["AA"].toObject()["wcag"].toDouble() >= 4.5);

    // Where no color reaches the level, the suggestion is null.
    const Run none = run({"#808080", "#808080", "--level", "AAA", "--json"});
    QCOMPARE(none.status, 1);
    const QJsonObject n = QJsonDocument::fromJson(none.out.toUtf8()).object();
    QVERIFY(n["suggestions"].toObject().contains("AAA"));
    QVERIFY(n["suggestions"].toObject()["AAA"].isNull());
    QVERIFY(n["backgroundSuggestions"].toObject()["AAA"].isNull());
    // Without --level there are no suggestions.
    QVERIFY(!QJsonDocument::fromJson(run({"black", "white", "--json"}).out.toUtf8()).object().contains("suggestions"));
}

void tst_ContrastCommand::alphaLeftAside()
{
    const Run r = run({"rgb(0 0 0 / 50%)", "white", "--json"});
    QCOMPARE(r.status, 0);
    // The note goes to standard error, so the JSON on standard output can still be parsed, and the
    // status stays 0.
    QCOMPARE(r.err, QStringLiteral("tintorama contrast: TEXT: alpha 50 % left aside, the color taken as opaque\n"));
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object()["text"].toString(), QStringLiteral("#000000"));
}

void tst_ContrastCommand::pictureBand_data()
{
    QTest::addColumn<QRgb>("band");
    QTest::addColumn<QRgb>("rest");
    // The two rows swap light and dark, so measuring the whole picture or the wrong part would
    // give clearly different figures.
    QTest::newRow("dark band, light rest") << qRgb(32, 64, 128) << qRgb(250, 250, 250);
    QTest::newRow("light band, dark rest") << qRgb(250, 240, 200) << qRgb(0, 0, 0);
}

// Only the band under the title's letters counts: the figures are those of
// the text on the band's color, whatever the rest of the picture is.
void tst_ContrastCommand::pictureBand()
{
    QFETCH(QRgb, band);
    QFETCH(QRgb, rest);
    const QString file = m_dir.filePath(QStringLiteral("band.gif"));
    QFile gif(file);
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write(bandGif(band, rest));
    gif.close();

    const core::ColorNumber under = core::colorNumber(qRed(band), qGreen(band), qBlue(band));
    for (const char *text : {"#808080", "white", "black"}) {
        const Run r = run({text, "--picture", file, "--level", "AA", "--json"});
        // Whether AA is reached depends on the pair, so 0 and 1 are both right; 2 would mean the
        // input was refused.
        QVERIFY2(r.status == 0 || r.status == 1, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QVERIFY(!o.contains("background"));
        QVERIFY(!o.contains("backgroundSuggestions"));
        const core::ColorNumber t = *core::parseColor(text);
        QCOMPARE(o["wcag"].toDouble(), shownRatio(core::contrastRatio(t, under)).toDouble());
        QCOMPARE(o["apca"].toDouble(),
                 QString::fromStdString(core::apcaText(core::apcaContrast(t, under))).toDouble());
        // The band has one color throughout, so a flat backdrop has to lead to the same
        // suggestion.
        const auto expected = core::nearestText(core::Level::AA, core::Backdrop::flat(under), t);
        QVERIFY(expected);
        QCOMPARE(o["suggestions"].toObject()["AA"].toObject()["text"].toString(),
                 QString(QStringLiteral("#%1").arg(core::redOf(*expected) << 16 | core::greenOf(*expected) << 8 |
                                                       core::blueOf(*expected),
                                                   6, 16, QLatin1Char('0'))));
        QVERIFY(!o["vision"].toObject()["protanopia"].toObject().contains("background"));
    }
}

// The command and the mixer's window measure one picture alike.
void tst_ContrastCommand::sameFiguresAsTheWindow()
{
    // Left half black, right half white: the title's letters lie on both.
    const QSize size = ui::TitleScene::designPictureSize();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The dark part reaches three pixels past the middle. The temporary painter is destroyed at
    // the end of the statement, which ends painting before the picture is saved.
    QPainter(&picture).fillRect(0, 0, size.width() / 2 + 3, size.height(), QColor(20, 40, 60));
    const QString file = m_dir.filePath(QStringLiteral("halves.jpg"));
    QVERIFY(picture.save(file, "JPEG", 90));

    Form1 &form = mixertest::showMixer();
    mixertest::mix(form, 0x90, 0x70, 0x50);
    // The window gets its picture through the loader at the mixer's own size, while the command
    // below starts from the file itself, so the two ways to the figures are compared.
    const auto loaded = ui::PictureLoader::loadFile(QFile::encodeName(file), form.Image1->devicePixelSize());
    QCOMPARE(loaded.outcome, ui::PictureLoader::Outcome::Loaded);
    form.Image1->setPicture(loaded.picture);
    form.Image1->setVisible(true);
    QTest::keyClick(&form, Qt::Key_K, Qt::ControlModifier);
    auto *window = ui::Forms::loaded<ContrastWindow>();
    QVERIFY(window);

    const Run r = run({"#907050", "--picture", file, "--json"});
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // JSON drops trailing zeros, so a ratio of 4.5 is written out as 4.50 again before it is
    // compared with the label.
    QCOMPARE(window->wcagFigure->text(), QString::number(o["wcag"].toDouble(), 'f', 2) + ":1");
    QCOMPARE(window->apcaFigure->text(), QStringLiteral("Lc ") + QString::number(o["apca"].toDouble(), 'f', 1));
}

void tst_ContrastCommand::help()
{
    const Run r = run({"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("Usage: tintorama contrast TEXT BACKGROUND")));
    QVERIFY(r.out.contains(QStringLiteral("--picture FILE")));
    QVERIFY(commands::programHelp().contains(QStringLiteral("contrast")));
}

// A full QApplication is needed because one test opens the mixer and its contrast window.
QTEST_MAIN(tst_ContrastCommand)
#include "tst_contrastcommand.moc"
