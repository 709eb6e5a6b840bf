/*
 * Feeds JPEG and GIF bytes, some well formed and some cut or altered, to the picture loader and
 * checks the outcome, size and pixels it returns. Helpers first build GIFs code by code, decode a
 * reference with Qt and measure how far two images differ. The tests then fall into groups:
 * outcome by input bytes, likeness to the reference, files against bytes, orientation, GIF
 * decoding, odd file kinds, and memory limits. In most groups a data slot fills a table and the
 * slot of the same name runs once for each row. Tests share no mutable state, so a row can be
 * added or run alone.
 */
#include "../support/nearcolor.h"

#include "hostilefiles.h"
#include "testpictures.h"

#include "ui/picture/pictureloader.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Outcome = ui::PictureLoader::Outcome;
using ui::PictureLoader;
namespace tp = testpictures;

// Lets QTest keep an Outcome in a table column and hand it back through QFETCH. The macro
// specializes a template of Qt, so it has to stand at global scope, before the first use.
Q_DECLARE_METATYPE(Outcome)

namespace {

using testsupport::near;

// The mixer's background picture at 96 dpi.
const QSize target(449, 273);

// The product is rounded down: 0.9 of 1005 bytes keeps 904. The fraction says nothing about which
// part of the file the cut hits, so a change to the encoded pictures can move it from scan data
// into the headers.
QByteArray cut(const QByteArray &bytes, double fraction)
{
    return bytes.left(static_cast<qsizetype>(bytes.size() * fraction));
}

// The picture as the mixer window shows it: laid over its back color.
QImage overBack(const QImage &picture, QColor back)
{
    // The opaque format leaves no alpha to compare: transparency has already been blended into the
    // color when the image is returned.
    QImage flat(picture.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialized memory, so without the fill the transparent parts would
    // show random pixels.
    flat.fill(back);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

// The plain way to show a picture: Qt's decoder at full size, turned upright
// by its EXIF orientation, then scaled smoothly.
QImage fullDecode(const QByteArray &bytes, const char *format, QSize size)
{
    // The order matters: setData has no effect on an open buffer, and the reader needs an open
    // one.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // QImageReader leaves the EXIF orientation alone by default. Without this the references for
    // orientations 2 to 8 would come out unturned.
    reader.setAutoTransform(true);
    // A failed read gives a null image, and scaling that gives null again, so the caller has to
    // check for it before comparing. The aspect ratio is ignored because the loader too is
    // expected to fill exactly the size asked for.
    return reader.read().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How far two images lie apart, in steps of one color channel from 0 to 255. The two numbers catch
// different faults, so the caller sets a limit for each.
struct Difference {
    // The worst single channel of any pixel; it shows a fault confined to a few pixels.
    int largest = 0;
    // The average over three channels of every pixel; it shows a small error spread over the whole
    // picture.
    double mean = 0;
};

// Walks both images row by row. Both must have 32 bits a pixel, since rows are read as QRgb, and b
// must be at least as large as a, whose size sets the loops. An empty a would divide by zero. Two
// pixels differing by 30 in one channel of one of them give a largest of 30 and a mean of 30 / 6 =
// 5.
Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // The shifts pick blue, green and red; alpha is left out, as the images compared are
            // already flattened.
            for (int shift : {0, 8, 16}) {
                // The shift binds tighter than the mask, so this reads one channel of 8 bits.
                // Converting to int before subtracting keeps a negative result from wrapping
                // around.
                const int delta = qAbs(int(p[x] >> shift & 0xFF) - int(q[x] >> shift & 0xFF));
                d.largest = qMax(d.largest, delta);
                sum += delta;
            }
        }
    }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

// A 4 x 4 GIF whose one frame holds the given LZW codes, packed at the widths
// a decoder reads them (one bit more once the next free code needs it), over
// a palette of red, green, blue and white.
QByteArray gifOfCodes(int minimumCodeSize, const std::vector<int> &codes)
{
    // The codes below this one are the palette entries themselves. For a size of 2, 0 to 3 are
    // colors, 4 clears the table, 5 ends the data and 6 is the first free code, which is why next
    // starts at clear + 2.
    const int clear = 1 << minimumCodeSize;
    int width = minimumCodeSize + 1;
    int next = clear + 2;
    bool afterClear = true;
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    for (const int code : codes) {
        // GIF packs codes from the lowest bit up. Codes 4 and 7 at 3 bits make 4 + 7 * 8 = 60, and
        // a third code 0 fills the first byte, 0x3C, leaving one bit over. At most 7 bits wait
        // here when 12 more arrive, so 32 bits are enough.
        bits |= quint32(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
        // The clear code itself is still written at the old width; only the codes after it go back
        // to the starting width.
        if (code == clear) {
            width = minimumCodeSize + 1;
            next = clear + 2;
            afterClear = true;
        } else if (afterClear) {
            // The first code after a clear adds no table entry, because an entry joins a code to
            // the one before it. Counting it would widen the codes one too early and put the rest
            // out of step with the decoder.
            afterClear = false;
        } else if (next < 4096 && ++next == (1 << width) && width < 12) {
            // With a minimum size of 2, the codes 4, 0, 0, 0 go out at 3 bits; the last of them
            // brings next from 7 to 8, so the following code takes 4 bits. Width stops at 12, the
            // most GIF allows, which a minimum size of 11 uses from the start.
            ++width;
        }
    }
    // The last bits go out in a byte of their own, with zeros above them.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // The length is given because the bytes contain zeros, which would end a plain C string. The
    // 35 bytes are 13 of signature and screen, 12 of palette and 10 of frame descriptor.
    QByteArray gif("GIF89a\x04\0\x04\0\x81\0\0"
                   "\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF"
                   ",\0\0\0\0\x04\0\x04\0\0",
                   35);
    gif.append(char(minimumCodeSize));
    // All the data goes into a single block whose length is one byte, so the codes passed in may
    // pack to 255 bytes at most. The longest list used here, 18 codes of 12 bits, takes 27.
    gif.append(char(data.size()));
    gif.append(data);
    gif.append(QByteArray("\0;", 2));
    return gif;
}

} // namespace

// QTest calls the private slots in the order they are declared and pairs each with the slot of the
// same name plus _data. Renaming one of a pair without the other leaves the test without its rows.
class tst_PictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void bytesGiveOutcome_data();
    void bytesGiveOutcome();

    void picturesMatchTheFullDecode_data();
    void picturesMatchTheFullDecode();
    void filesLoadAsTheirBytesDo_data();
    void filesLoadAsTheirBytesDo();

    void exifOrientationIsApplied_data();
    void exifOrientationIsApplied();

    void gifShowsItsFirstFrame();
    void gifCodesKeepWhatTheyDecoded_data();
    void gifCodesKeepWhatTheyDecoded();

    void filesThatAreNotRegularAreRefusedAtOnce_data();
    void filesThatAreNotRegularAreRefusedAtOnce();
    void fileLargerThanTheCapIsNotRead();
    void doubledSeparatorNamesTheFile();

    void hugeDeclarationsAreRefusedBeforeDecoding_data();
    void hugeDeclarationsAreRefusedBeforeDecoding();
    void budgetAdmitsPhotographs_data();
    void budgetAdmitsPhotographs();
    void largeCanvasWithinBudgetLoads();
};

// Each row pairs bytes with the outcome expected and, for Loaded, the color to be seen. Rows that
// fail carry an invalid color, which the test doesn't read.
void tst_PictureLoader::bytesGiveOutcome_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QColor>("color");

    const QImage green = tp::solid({64, 48}, Qt::green);
    const QImage blue = tp::solid({64, 48}, Qt::blue);
    const QByteArray baseline = tp::jpeg(green);
    const QByteArray progressive = tp::jpeg(green, {.quality = 90, .progressive = true});
    const QByteArray plainGif = tp::gif(blue);

    QTest::newRow("baseline jpeg") << baseline << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("progressive jpeg") << progressive << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("grayscale jpeg") << tp::jpeg(tp::solid({64, 48}, Qt::white), {.grayscale = true})
                                    << Outcome::Loaded << QColor(Qt::white);
    QTest::newRow("1x1 jpeg") << tp::jpeg(tp::solid({1, 1}, Qt::green)) << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("gif89a") << plainGif << Outcome::Loaded << QColor(Qt::blue);
    QTest::newRow("gif87a") << tp::gif({blue}, {.version87a = true}) << Outcome::Loaded << QColor(Qt::blue);
    QTest::newRow("interlaced gif") << tp::gif({blue}, {.interlaced = true}) << Outcome::Loaded << QColor(Qt::blue);

    // What lacks a JPEG or GIF signature is NotAPicture, even when it is a valid image of another
    // format such as this PNG.
    QTest::newRow("empty") << QByteArray() << Outcome::NotAPicture << QColor();
    QTest::newRow("png") << tp::png(green) << Outcome::NotAPicture << QColor();
    QTest::newRow("text") << QByteArray("not a picture\n") << Outcome::NotAPicture << QColor();
    QTest::newRow("bmp") << QByteArray("BM") + QByteArray(60, '\0') << Outcome::NotAPicture << QColor();

    // From here on the signature is right, so a failure counts as Damaged instead. Two bytes are
    // enough for that in a JPEG, and the six of the version string in a GIF.
    QTest::newRow("jpeg signature only") << baseline.left(2) << Outcome::Damaged << QColor();
    QTest::newRow("jpeg cut in its headers") << baseline.left(100) << Outcome::Damaged << QColor();
    // libjpeg would fill the missing rows with gray and only warn: the loader counts it damaged.
    QTest::newRow("jpeg cut in its data") << cut(baseline, 0.9) << Outcome::Damaged << QColor();
    QTest::newRow("progressive jpeg cut") << cut(progressive, 0.7) << Outcome::Damaged << QColor();
    // The two bytes taken off are the end marker, FF D9; all of the scan data is still there.
    QTest::newRow("jpeg without end marker") << baseline.chopped(2) << Outcome::Damaged << QColor();
    QTest::newRow("jpeg declaring no height") << tp::declaringSize(baseline, {64, 0}) << Outcome::Damaged << QColor();
    QTest::newRow("gif signature only") << plainGif.left(6) << Outcome::Damaged << QColor();
    QTest::newRow("gif cut in its frame") << cut(plainGif, 0.6) << Outcome::Damaged << QColor();
    // This takes off the trailer and the empty block that closes the frame data. The next row
    // takes off only the trailer and loads, so the two mark the boundary between damaged and
    // complete.
    QTest::newRow("gif cut before its data's terminator") << plainGif.chopped(2) << Outcome::Damaged << QColor();
    // The first frame is all there is to show; the trailer is not needed.
    QTest::newRow("gif without trailer") << plainGif.chopped(1) << Outcome::Loaded << QColor(Qt::blue);
    QTest::newRow("gif trailer without frame") << QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14) << Outcome::Damaged
                                               << QColor();

    QByteArray badHuffman = baseline;
    // The counts start 5 bytes after the marker: 2 for the marker, 2 for the length and 1 for the
    // table's class and number. Sixteen counts of 255 announce 4080 codes.
    const qsizetype dht = badHuffman.indexOf("\xFF\xC4");
    // Code counts that add up to more codes than the table's length holds.
    for (int i = 0; i < 16; ++i)
        badHuffman[dht + 5 + i] = char(0xFF);
    QTest::newRow("corrupt huffman table") << badHuffman << Outcome::Damaged << QColor();

    // The last scan repeated until the scans would take far too long to decode.
    QByteArray manyScans = progressive;
    // Inside scan data an FF byte is followed by a stuffed zero, so the last FF DA found is the
    // start of a scan and not coincidental data.
    const qsizetype lastScan = manyScans.lastIndexOf("\xFF\xDA");
    // Runs from the scan's marker up to the end marker, whose 2 bytes are left out so that each
    // copy can be inserted ahead of it.
    const QByteArray scan = manyScans.mid(lastScan, manyScans.size() - 2 - lastScan);
    // Adding as many copies as the limit, on top of the scans already there, takes the total past
    // it whatever number the encoder wrote.
    for (int i = 0; i < PictureLoader::maxScans; ++i)
        manyScans.insert(manyScans.size() - 2, scan);
    QTest::newRow("too many scans") << manyScans << Outcome::Damaged << QColor();

    // Damaged scan data that libjpeg shows, warning only: a marker inside the
    // data ends the scan, the rest of it decodes as no change, and the marker
    // is read as the next one.
    const QByteArray strayLong = tp::insertedIntoScan(baseline, QByteArray("\xFF\xE3\xFF\xF0", 4));
    QTest::newRow("stray segment in the scan, reaching past the end")
        << strayLong << Outcome::Loaded << QColor(Qt::green);
    // The length of 4 counts its own 2 bytes and the 2 letters. The literal is split because the
    // compiler would otherwise read a and b as further digits of the hex escape.
    QTest::newRow("stray short segment in the scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\xE3\x00\x04" "ab", 6)) << Outcome::Loaded
        << QColor(Qt::green);
    // A segment's length includes its own 2 bytes, so 1 is less than any valid one.
    QTest::newRow("stray segment of length 1 in the scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\xE3\x00\x01", 4)) << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("stray restart marker in the scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\xD3", 2)) << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("stray end marker in the scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\xD9", 2)) << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("stray marker in a progressive scan")
        << tp::insertedIntoScan(progressive, QByteArray("\xFF\xE3\xFF\xF0", 4)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("extraneous bytes before the end marker")
        << tp::insertedBeforeEnd(baseline, QByteArray("\x12\x34\xFF\x00\x56", 5)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("stray segment before the end marker, reaching past it")
        << tp::insertedBeforeEnd(baseline, QByteArray("\x12\xFF\xE5\x77\x77", 5)) << Outcome::Loaded
        << QColor(Qt::green);
    // Headers that libjpeg reads with a warning only: stray bytes between two
    // segments (before a comment, the JFIF header, an EXIF segment, another
    // application segment), a JFIF header of a revision it does not know.
    const QByteArray exif = tp::withExifOrientation(baseline, 1);
    const QByteArray commented = tp::withComment(baseline, "made by hand");
    QTest::newRow("stray bytes before the JFIF header")
        << tp::insertedBeforeMarker(baseline, 0xE0, QByteArray("\x00\x00\x7F", 3)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("stray bytes before an EXIF segment")
        << tp::insertedBeforeMarker(exif, 0xE1, QByteArray("\x12", 1)) << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("stray bytes before a comment")
        << tp::insertedBeforeMarker(commented, 0xFE, QByteArray("\xFF\x00\xAB\xCD", 4)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("stray bytes before another application segment")
        << tp::insertedBeforeMarker(tp::withSegment(baseline, 0xEC, "Ducky"), 0xEC, QByteArray("\x00", 1))
        << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("stray bytes before the frame header")
        << tp::insertedBeforeMarker(baseline, 0xC0, QByteArray("\x01\x02", 2)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("TEM marker in the scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\x01", 2)) << Outcome::Loaded << QColor(Qt::green);
    QTest::newRow("stray bytes around a TEM marker before the end marker")
        << tp::insertedBeforeEnd(baseline, QByteArray("\x05\xFF\x01\x07", 4)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("stray bytes before an application segment after the scan")
        << tp::insertedBeforeEnd(baseline, QByteArray("\x05\xFF\xEC\x00\x04" "ab", 6)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("stray bytes before an EXIF segment after the last progressive scan")
        << tp::insertedBeforeEnd(progressive, QByteArray("\x05\xFF\xE1\x00\x04" "ab", 6)) << Outcome::Loaded
        << QColor(Qt::green);
    QTest::newRow("JFIF revision 255.01, progressive") << tp::withJfifRevision(progressive, 255, 1) << Outcome::Loaded
                                                       << QColor(Qt::green);
    QTest::newRow("JFIF revision 255.01") << tp::withJfifRevision(baseline, 255, 1) << Outcome::Loaded
                                           << QColor(Qt::green);
    // A header that only draws a warning must not hide a real cut: this row and the next join the
    // two and expect Damaged.
    QTest::newRow("JFIF revision 255.01, cut in its data")
        << cut(tp::withJfifRevision(baseline, 255, 1), 0.9) << Outcome::Damaged << QColor();
    QTest::newRow("stray bytes before the JFIF header, cut in the data")
        << cut(tp::insertedBeforeMarker(baseline, 0xE0, QByteArray("\x00\x00\x7F", 3)), 0.9) << Outcome::Damaged
        << QColor();
    // What is truly cut short stays damaged, stray marker or not.
    QTest::newRow("stray segment in the scan, then cut") << strayLong.chopped(2) << Outcome::Damaged << QColor();
    QTest::newRow("stray segment in the scan, then cut in it")
        << cut(strayLong, 0.8) << Outcome::Damaged << QColor();
    // Markers that libjpeg itself refuses where they stand.
    QTest::newRow("reserved marker in the scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\x12", 2)) << Outcome::Damaged << QColor();
    // A complete frame header of 17 bytes after its marker, giving 8 bits, height 0x30 = 48, width
    // 0x40 = 64 and three components. The size agrees with the picture's own, so only its place in
    // the scan is wrong.
    QTest::newRow("second frame header in the scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\xC0\x00\x11\x08\x00\x30\x00\x40\x03\x01\x22"
                                                     "\x00\x02\x11\x01\x03\x11\x01", 19))
        << Outcome::Damaged << QColor();
}

// Loads each row at the target size. A loaded picture must fill that size exactly, whatever the
// shape of the source, and any other outcome must come with a null picture, so that callers never
// get half a result.
void tst_PictureLoader::bytesGiveOutcome()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Outcome, outcome);
    QFETCH(QColor, color);

    const PictureLoader::Result result = PictureLoader::loadBytes(bytes, target);
    QCOMPARE(result.outcome, outcome);
    if (outcome == Outcome::Loaded) {
        QCOMPARE(result.picture.size(), target);
        // Near the top: damaged scan data leaves what follows the damage gray.
        const QColor shown = result.picture.pixelColor(target.width() / 2, target.height() / 8);
        QVERIFY2(near(shown, color), qPrintable(shown.name()));
    } else {
        QVERIFY(result.picture.isNull());
    }
}

// Sources are chosen by how they scale to 449 x 273, since shrinking, enlarging and doing one of
// each may take different paths. An empty shownAt stands for the usual target.
void tst_PictureLoader::picturesMatchTheFullDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QSize>("shownAt");

    // A strong color that makes transparency visible: a pixel wrongly opaque or wrongly clear
    // differs plainly from the reference once both are laid over it.
    const QColor back(200, 0, 200);
    const QImage large = tp::scene({1800, 1100});
    const QImage wide = tp::scene({1200, 150}); // shrunk across, enlarged down
    const QImage small = tp::scene({160, 100});
    QTest::newRow("baseline jpeg, shrunk") << tp::jpeg(large) << QByteArray("jpeg") << back << QSize();
    // The source is about 8.9 times too wide. The eighth that libjpeg can decode to directly is
    // 500 x 300, still larger than the target, so some shrinking is left after it.
    QTest::newRow("baseline jpeg, an eighth and more") << tp::jpeg(tp::scene({4000, 2400})) << QByteArray("jpeg")
                                                       << back << QSize();
    QTest::newRow("progressive jpeg, shrunk") << tp::jpeg(large, {.quality = 90, .progressive = true})
                                              << QByteArray("jpeg") << back << QSize();
    QTest::newRow("grayscale jpeg, shrunk") << tp::jpeg(large, {.grayscale = true}) << QByteArray("jpeg") << back
                                            << QSize();
    QTest::newRow("jpeg with separate scans") << tp::jpegWithSeparateScans(large) << QByteArray("jpeg") << back
                                              << QSize();
    QTest::newRow("cmyk jpeg, enlarged") << hostile::cmykJpeg() << QByteArray("jpeg") << back << QSize();
    QTest::newRow("jpeg shrunk across, enlarged down") << tp::jpeg(wide) << QByteArray("jpeg") << back << QSize();
    QTest::newRow("jpeg, enlarged") << tp::jpeg(small) << QByteArray("jpeg") << back << QSize();
    // Orientation 1 is upright and covered by the plain rows. From 5 on, width and height change
    // places, so the 1800 x 1100 scene is shown as 1100 x 1800 before scaling.
    for (int orientation = 2; orientation <= 8; ++orientation) {
        QTest::addRow("jpeg with exif orientation %d", orientation)
            << tp::withExifOrientation(tp::jpeg(large), orientation) << QByteArray("jpeg") << back << QSize();
    }

    const QImage gifScene = tp::scene({900, 560});
    QTest::newRow("gif, shrunk") << tp::gif(gifScene) << QByteArray("gif") << back << QSize();
    QTest::newRow("interlaced gif, shrunk") << tp::gif({gifScene}, {.interlaced = true}) << QByteArray("gif") << back
                                            << QSize();
    QTest::newRow("interlaced gif, enlarged") << tp::gif({small}, {.interlaced = true}) << QByteArray("gif") << back
                                              << QSize();
    QTest::newRow("gif shrunk across, enlarged down") << tp::gif(wide) << QByteArray("gif") << back << QSize();
    QTest::newRow("transparent gif over the back color")
        << tp::gif({gifScene}, {.transparentIndex = 0}) << QByteArray("gif") << back << QSize();
    QTest::newRow("gif frame on a larger screen with a background")
        << tp::gif({small}, {.screen = {600, 400}, .offset = {300, 100}, .background = QColor(Qt::cyan)})
        << QByteArray("gif") << back << QSize();
    QTest::newRow("transparent gif frame on a larger screen")
        << tp::gif({small}, {.transparentIndex = 3, .screen = {600, 400}, .offset = {50, 250}}) << QByteArray("gif")
        << back << QSize();
    // The 900 x 560 frame starts at 500, 300 on a 1000 x 600 screen, so only its upper left 500 x
    // 300 pixels can be seen.
    QTest::newRow("gif frame spilling over its screen")
        << tp::gif({gifScene}, {.screen = {1000, 600}, .offset = {500, 300}, .background = QColor(Qt::red)})
        << QByteArray("gif") << back << QSize();
    // The data covers 200 of the 560 rows; the reference decides what the rest should look like.
    QTest::newRow("gif whose data ends before its pixels")
        << tp::gif({gifScene}, {.pixels = 900 * 200}) << QByteArray("gif") << back << QSize();
    // 300 rows arrive in interlaced order. The first three passes take 70 + 70 + 140 = 280 of the
    // 560 rows, and the last 20 begin the pass over the odd rows, so the gaps are spread through
    // the picture.
    QTest::newRow("interlaced transparent gif whose data ends early")
        << tp::gif({gifScene}, {.interlaced = true, .transparentIndex = 0, .pixels = 900 * 300}) << QByteArray("gif")
        << back << QSize();
    // The second frame is solid red and covers the first, so drawing it at all would show.
    QTest::newRow("animated gif") << tp::gif({gifScene, tp::solid({900, 560}, Qt::red)}, {}) << QByteArray("gif")
                                  << back << QSize();
    // Hundreds of rows on each row shown.
    QTest::newRow("interlaced gif, shown tiny") << tp::gif({gifScene}, {.interlaced = true}) << QByteArray("gif")
                                                << back << QSize(9, 2);
    // Each row shown stands for 800 rows of the source, and even at an eighth of the size for 100.
    QTest::newRow("jpeg, shown tiny") << tp::jpeg(tp::scene({4000, 2400})) << QByteArray("jpeg") << back << QSize(7, 3);
}

// What the loader shows is what decoding at full size and scaling would show,
// up to the rounding of scaling.
void tst_PictureLoader::picturesMatchTheFullDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QColor, back);
    QFETCH(QSize, shownAt);

    // The invalid size that most rows carry counts as empty, so they fall back to the target.
    const QSize size = shownAt.isEmpty() ? target : shownAt;
    const PictureLoader::Result result = PictureLoader::loadBytes(bytes, size);
    QCOMPARE(result.outcome, Outcome::Loaded);
    QCOMPARE(result.picture.size(), size);
    const QImage expected = fullDecode(bytes, format.constData(), size);
    // Stops here if Qt couldn't decode the bytes; difference needs two images of the same size.
    QVERIFY(!expected.isNull());
    const Difference d = difference(overBack(result.picture, back), overBack(expected, back));
    qInfo("largest difference %d, mean %.2f", d.largest, d.mean);
    // Both limits are needed. One wrong row among 273, off by 200 in every channel, gives a mean
    // of only about 0.73 and passes here, but fails the limit on the largest. A slight shift of
    // color everywhere does the opposite.
    QVERIFY2(d.mean < 1.5, qPrintable(QString::number(d.mean)));
    QVERIFY2(d.largest < 80, qPrintable(QString::number(d.largest)));
}

void tst_PictureLoader::filesLoadAsTheirBytesDo_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Noise keeps the files larger than one read of the file, so that markers,
    // segments and frame data fall across the reads.
    QImage noise(700, 500, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same files, on every run.
    quint32 state = 7;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits are used because the low bits of such a generator repeat after short
            // periods. The multiplication wraps at 32 bits by design, and the high byte is set to
            // make the pixel opaque.
            noise.setPixel(x, y, state >> 8 | 0xFF000000u);
        }
    }
    const QByteArray baseline = tp::jpeg(noise, {.quality = 95});
    const QByteArray progressive = tp::jpeg(noise, {.quality = 95, .progressive = true});
    // Guards the assumption above: if the encoder ever made the file smaller, the rows would still
    // pass but no longer test what they are for.
    QVERIFY(baseline.size() > 3 * 64 * 1024);
    QTest::newRow("baseline jpeg") << baseline;
    QTest::newRow("progressive jpeg") << progressive;
    QTest::newRow("progressive jpeg cut") << cut(progressive, 0.6);
    QTest::newRow("jpeg with a stray segment in its scan")
        << tp::insertedIntoScan(baseline, QByteArray("\xFF\xE3\xFF\xF0", 4));
    QTest::newRow("jpeg without end marker") << baseline.chopped(2);
    QTest::newRow("exif-turned jpeg") << tp::withExifOrientation(baseline, 6);
    const QByteArray gif = tp::gif(noise);
    QTest::newRow("gif") << gif;
    QTest::newRow("interlaced gif") << tp::gif({noise}, {.interlaced = true});
    QTest::newRow("gif cut") << cut(gif, 0.7);
}

// The result for the bytes in memory is the reference for the same bytes read from disk. Rows cut
// short count too: whatever outcome the bytes give, the file has to give as well. Pictures must be
// equal pixel for pixel, with no tolerance.
void tst_PictureLoader::filesLoadAsTheirBytesDo()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p")));
    QVERIFY(tp::write(path, bytes));
    const PictureLoader::Result fromFile = PictureLoader::loadFile(path, target);
    const PictureLoader::Result fromBytes = PictureLoader::loadBytes(bytes, target);
    QCOMPARE(fromFile.outcome, fromBytes.outcome);
    QCOMPARE(fromFile.picture, fromBytes.picture);
}

void tst_PictureLoader::exifOrientationIsApplied_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");

    // The stored picture is red on the left and blue on the right.
    QTest::newRow("upright") << 1 << QColor(Qt::red) << QColor(Qt::blue);
    // The half turn swaps left and right, so blue comes to the top left. Turned clockwise, the red
    // left side becomes the top; turned the other way it becomes the bottom and blue lies on top.
    QTest::newRow("half turn") << 3 << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("quarter turn clockwise") << 6 << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("quarter turn counter-clockwise") << 8 << QColor(Qt::blue) << QColor(Qt::red);
}

void tst_PictureLoader::exifOrientationIsApplied()
{
    QFETCH(int, orientation);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);

    const QByteArray bytes = tp::withExifOrientation(tp::jpeg(tp::halves({80, 40}, Qt::red, Qt::blue)), orientation);
    const PictureLoader::Result result = PictureLoader::loadBytes(bytes, target);
    QCOMPARE(result.outcome, Outcome::Loaded);
    QCOMPARE(result.picture.size(), target);
    // Ten pixels in from the corners stays clear of the blended edge where the two halves meet in
    // the middle.
    const QColor first = result.picture.pixelColor(10, 10);
    const QColor last = result.picture.pixelColor(target.width() - 10, target.height() - 10);
    QVERIFY2(near(first, topLeft), qPrintable(first.name()));
    QVERIFY2(near(last, bottomRight), qPrintable(last.name()));
    if (orientation == 6 || orientation == 8) {
        // Turned a quarter, the halves lie one above the other.
        QVERIFY(near(result.picture.pixelColor(target.width() - 10, 10), topLeft));
    } else {
        // Upright or turned by half, the halves stay side by side, so the whole left edge has one
        // color. This third corner tells that layout from a quarter turn, which the first two
        // corners cannot.
        QVERIFY(near(result.picture.pixelColor(10, target.height() - 10), topLeft));
    }
}

// Both frames fill the picture, so yellow can only be seen if the second frame was never drawn
// over the first.
void tst_PictureLoader::gifShowsItsFirstFrame()
{
    const QByteArray animated = tp::gif({tp::solid({32, 32}, Qt::yellow), tp::solid({32, 32}, Qt::red)}, {});
    const PictureLoader::Result result = PictureLoader::loadBytes(animated, target);
    QCOMPARE(result.outcome, Outcome::Loaded);
    QVERIFY(near(result.picture.pixelColor(100, 100), Qt::yellow));
}

// Codes that go wrong or stop keep every pixel decoded before them, to the
// middle of a row; the pixels never reached are black. Minimum code sizes
// above 8 decode as any other.
void tst_PictureLoader::gifCodesKeepWhatTheyDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("pixels"); // r, g, b, w for the palette, . for black
    // Code 4 clears, 5 ends, and 0 to 3 are the palette entries. Each pixel is sent as a single
    // color code, never as a table entry, yet the table still grows and the codes widen as in any
    // GIF.
    const std::vector<int> rows = {4, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 5};
    QTest::newRow("whole frame") << gifOfCodes(2, rows) << "rrrr gggg bbbb wwww";
    QTest::newRow("a code not yet defined in the middle of a row")
        << gifOfCodes(2, {4, 0, 0, 0, 0, 1, 1, 15, 3, 5}) << "rrrr gg.. .... ....";
    // Right after a clear only the four colors and the two control codes exist, so 7 means nothing
    // and decoding stops before the first pixel.
    QTest::newRow("a code before any is defined") << gifOfCodes(2, {4, 7, 0, 0, 5}) << ".... .... .... ....";
    QTest::newRow("an end code in the middle of a row") << gifOfCodes(2, {4, 0, 0, 0, 0, 1, 1, 5})
                                                        << "rrrr gg.. .... ....";
    QTest::newRow("codes that stop in the middle of a row") << gifOfCodes(2, {4, 0, 0, 0, 0, 1, 1})
                                                            << "rrrr gg.. .... ....";
    for (const int size : {9, 10, 11}) {
        // For size 9 this is 512, with 513 as the end code. The 16 codes between them, i / 4, give
        // four pixels of each palette color, so all three sizes expect the same picture as the
        // whole frame above.
        std::vector<int> codes{1 << size};
        for (int i = 0; i < 16; ++i)
            codes.push_back(i / 4);
        codes.push_back((1 << size) + 1);
        QTest::addRow("minimum code size %d", size) << gifOfCodes(size, codes) << "rrrr gggg bbbb wwww";
    }
}

void tst_PictureLoader::gifCodesKeepWhatTheyDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, pixels);
    // Asking for the picture's own 4 x 4 avoids any scaling, so the pixels can be compared
    // exactly.
    const PictureLoader::Result result = PictureLoader::loadBytes(bytes, {4, 4});
    QCOMPARE(result.outcome, Outcome::Loaded);
    const QHash<QChar, QRgb> colors = {{u'r', qRgb(255, 0, 0)},   {u'g', qRgb(0, 255, 0)}, {u'b', qRgb(0, 0, 255)},
                                       {u'w', qRgb(255, 255, 255)}, {u'.', qRgb(0, 0, 0)}};
    const QStringList rows = pixels.split(u' ');
    // Setting the alpha bits before comparing lets a pixel never reached count as black, whether
    // the loader leaves it clear or opaque.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            QCOMPARE(result.picture.pixel(x, y) | 0xFF000000u, colors.value(rows[y][x]));
    }
}

// The kinds are matched by name in the test; missing has no branch there, so nothing is created at
// the path.
void tst_PictureLoader::filesThatAreNotRegularAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("socket") << "socket";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("dangling link") << "dangling";
}

// Puts something other than a regular file at a path ending in .jpg and expects Unreadable with no
// picture. Links are judged by what they lead to: /dev/zero is a device that never runs out of
// bytes, and the dangling link leads nowhere.
void tst_PictureLoader::filesThatAreNotRegularAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("x.jpg")));
    int socketFd = -1;
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.jpg")));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QLatin1String("socket")) {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A path as long as the field would leave no room for its terminating zero, hence the >=
        // rather than >. The temporary directory depends on the machine, so a long one skips the
        // row instead of failing it.
        if (static_cast<size_t>(path.size()) >= sizeof address.sun_path)
            QSKIP("temporary path too long for a socket");
        qstrcpy(address.sun_path, path.constData());
        // Binding is what creates the socket's entry in the file system; nobody needs to listen on
        // it.
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    } else if (kind == QLatin1String("dangling")) {
        QCOMPARE(::symlink("nowhere.jpg", path.constData()), 0);
    }

    // A FIFO opened for reading the ordinary way would block here for ever.
    const PictureLoader::Result result = PictureLoader::loadFile(path, target);
    // Closed before the checks, because a failing QCOMPARE returns from the function at once.
    if (socketFd >= 0)
        ::close(socketFd);
    QCOMPARE(result.outcome, Outcome::Unreadable);
    QVERIFY(result.picture.isNull());
}

// The file begins as a valid small JPEG and is then stretched with zeros to one byte over the cap,
// so its size is the only reason to refuse it.
void tst_PictureLoader::fileLargerThanTheCapIsNotRead()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("big.jpg")));
    QVERIFY(tp::write(path, tp::jpeg(tp::solid({8, 8}, Qt::green))));
    // A sparse file: huge by its size, cheap on disk.
    QCOMPARE(::truncate(path.constData(), PictureLoader::maxFileBytes + 1), 0);
    QCOMPARE(PictureLoader::loadFile(path, target).outcome, Outcome::TooLarge);
}

// POSIX treats repeated slashes inside a path as one, so both spellings name the same file and the
// loader must accept either.
void tst_PictureLoader::doubledSeparatorNamesTheFile()
{
    QTemporaryDir dir;
    const QByteArray directory = QFile::encodeName(dir.path());
    QVERIFY(tp::write(directory + "/g.jpg", tp::jpeg(tp::solid({8, 8}, Qt::green))));
    QCOMPARE(PictureLoader::loadFile(directory + "//g.jpg", target).outcome, Outcome::Loaded);
}

void tst_PictureLoader::hugeDeclarationsAreRefusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QImage small = tp::solid({16, 16}, Qt::green);
    // That is 4,225,000,000 pixels, more than a signed 32-bit integer holds, so a cost worked out
    // in int would overflow instead of exceeding the budget.
    QTest::newRow("jpeg 65000 x 65000") << tp::declaringSize(tp::jpeg(small), {65000, 65000});
    QTest::newRow("progressive jpeg 12000 x 12000")
        << tp::declaringSize(tp::jpeg(small, {.quality = 50, .progressive = true}), {12000, 12000});
    QTest::newRow("gif screen 65535 x 65535") << tp::gif({small}, {.screen = {65535, 65535}});
    QByteArray hugeFrame = tp::gif(small);
    // The frame itself declares 65535 × 65535 on a 16 × 16 screen.
    const qsizetype descriptor = hugeFrame.indexOf(',');
    // The descriptor holds its comma, then left and top at offsets 1 to 4, then width and height
    // at 5 to 8, two bytes each. The search for the comma relies on no byte before it having the
    // same value.
    hugeFrame[descriptor + 5] = hugeFrame[descriptor + 6] = hugeFrame[descriptor + 7] = hugeFrame[descriptor + 8] =
        char(0xFF);
    QTest::newRow("gif frame 65535 x 65535") << hugeFrame;
    // Components in scans of their own keep every coefficient, as a progressive picture does.
    QTest::newRow("jpeg with separate scans 7000 x 7000")
        << tp::declaringSize(tp::jpegWithSeparateScans(small), {7000, 7000});
}

// The files stay under 4096 bytes, so the file size cap can't be what refuses them. The cost is
// computed from what inspect reads in the headers, and loadBytes has to reach the same verdict.
void tst_PictureLoader::hugeDeclarationsAreRefusedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() < 4096);
    QVERIFY(PictureLoader::decodingCost(PictureLoader::inspect(bytes)) > PictureLoader::memoryBudgetBytes);
    QCOMPARE(PictureLoader::loadBytes(bytes, target).outcome, Outcome::TooLarge);
}

// The counterpart of the huge declarations: sizes that must stay within the budget. A change to
// the cost formula or the budget has to satisfy both tables.
void tst_PictureLoader::budgetAdmitsPhotographs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    const QImage small = tp::solid({16, 16}, Qt::green);
    // A 24-megapixel camera picture, as cameras and as web tools write it.
    QTest::newRow("baseline 6000 x 4000") << tp::declaringSize(tp::jpeg(small), {6000, 4000}) << QSize(6000, 4000);
    QTest::newRow("progressive 6000 x 4000")
        << tp::declaringSize(tp::jpeg(small, {.quality = 90, .progressive = true}), {6000, 4000}) << QSize(6000, 4000);
    // The frame is only 16 x 16; the size expected from inspect is the screen's, since that is the
    // canvas shown.
    QTest::newRow("gif 4000 x 4000") << tp::gif({small}, {.screen = {4000, 4000}}) << QSize(4000, 4000);
    QTest::newRow("baseline 7000 x 7000") << tp::declaringSize(tp::jpeg(small), {7000, 7000}) << QSize(7000, 7000);
}

// Only headers are inspected, because the scan data still belongs to a 16 x 16 picture. The cost
// may equal the budget here, while the test above requires it to be strictly greater.
void tst_PictureLoader::budgetAdmitsPhotographs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const PictureLoader::Header header = PictureLoader::inspect(bytes);
    QCOMPARE(header.size, size);
    QVERIFY(PictureLoader::decodingCost(header) <= PictureLoader::memoryBudgetBytes);
}

// Qt's own cap on one image is lower than the budget by default; a GIF canvas
// between the two must still load rather than count as damaged.
void tst_PictureLoader::largeCanvasWithinBudgetLoads()
{
    const QByteArray bytes = tp::gif({tp::solid({4, 4}, Qt::blue)}, {.screen = {6000, 6000}});
    // At 4 bytes a pixel, 6000 x 6000 takes 144,000,000 bytes, just over the 134,217,728 compared
    // here. This check keeps the canvas above that line if the cost formula changes.
    QVERIFY(PictureLoader::decodingCost(PictureLoader::inspect(bytes)) > 128 * 1024 * 1024);
    const PictureLoader::Result result = PictureLoader::loadBytes(bytes, target);
    QCOMPARE(result.outcome, Outcome::Loaded);
    QCOMPARE(result.picture.size(), target);
}

// Runs without a GUI application, as QImage and painting onto one need no display. The moc output
// is included at the end because the class is declared in a source file and its generated code
// needs the full declaration first.
QTEST_GUILESS_MAIN(tst_PictureLoader)
#include "tst_pictureloader.moc"
