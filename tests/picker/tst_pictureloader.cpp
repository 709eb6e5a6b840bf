#include "testpictures.h"

#include "ui/pictureloader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Outcome = ui::PictureLoader::Outcome;
using ui::PictureLoader;
namespace tp = testpictures;

Q_DECLARE_METATYPE(Outcome)

namespace {

// The mixer's background picture at 96 dpi.
const QSize target(449, 273);

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

QByteArray cut(const QByteArray &bytes, double fraction)
{
    return bytes.left(static_cast<qsizetype>(bytes.size() * fraction));
}

} // namespace

class tst_PictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void bytesGiveOutcome_data();
    void bytesGiveOutcome();

    void exifOrientationIsApplied_data();
    void exifOrientationIsApplied();

    void gifShowsItsFirstFrame();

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

    QTest::newRow("empty") << QByteArray() << Outcome::NotAPicture << QColor();
    QTest::newRow("png") << tp::png(green) << Outcome::NotAPicture << QColor();
    QTest::newRow("text") << QByteArray("not a picture\n") << Outcome::NotAPicture << QColor();
    QTest::newRow("bmp") << QByteArray("BM") + QByteArray(60, '\0') << Outcome::NotAPicture << QColor();

    QTest::newRow("jpeg signature only") << baseline.left(2) << Outcome::Damaged << QColor();
    QTest::newRow("jpeg cut in its headers") << baseline.left(100) << Outcome::Damaged << QColor();
    // libjpeg would fill the missing rows with gray and only warn: the loader counts it damaged.
    QTest::newRow("jpeg cut in its data") << cut(baseline, 0.9) << Outcome::Damaged << QColor();
    QTest::newRow("progressive jpeg cut") << cut(progressive, 0.7) << Outcome::Damaged << QColor();
    QTest::newRow("jpeg without end marker") << baseline.chopped(2) << Outcome::Damaged << QColor();
    QTest::newRow("jpeg declaring no height") << tp::declaringSize(baseline, {64, 0}) << Outcome::Damaged << QColor();
    QTest::newRow("gif signature only") << plainGif.left(6) << Outcome::Damaged << QColor();
    QTest::newRow("gif cut in its frame") << cut(plainGif, 0.6) << Outcome::Damaged << QColor();
    QTest::newRow("gif trailer without frame") << QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14) << Outcome::Damaged
                                               << QColor();

    QByteArray badHuffman = baseline;
    const qsizetype dht = badHuffman.indexOf("\xFF\xC4");
    // Code counts that add up to more codes than the table's length holds.
    for (int i = 0; i < 16; ++i)
        badHuffman[dht + 5 + i] = char(0xFF);
    QTest::newRow("corrupt huffman table") << badHuffman << Outcome::Damaged << QColor();

    // The last scan repeated until the scans would take far too long to decode.
    QByteArray manyScans = progressive;
    const qsizetype lastScan = manyScans.lastIndexOf("\xFF\xDA");
    const QByteArray scan = manyScans.mid(lastScan, manyScans.size() - 2 - lastScan);
    for (int i = 0; i < PictureLoader::maxScans; ++i)
        manyScans.insert(manyScans.size() - 2, scan);
    QTest::newRow("too many scans") << manyScans << Outcome::Damaged << QColor();
}

void tst_PictureLoader::bytesGiveOutcome()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Outcome, outcome);
    QFETCH(QColor, color);

    const PictureLoader::Result result = PictureLoader::loadBytes(bytes, target);
    QCOMPARE(result.outcome, outcome);
    if (outcome == Outcome::Loaded) {
        QCOMPARE(result.picture.size(), target);
        QVERIFY2(near(result.picture.pixelColor(target.width() / 2, target.height() / 2), color),
                 qPrintable(result.picture.pixelColor(target.width() / 2, target.height() / 2).name()));
    } else {
        QVERIFY(result.picture.isNull());
    }
}

void tst_PictureLoader::exifOrientationIsApplied_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");

    // The stored picture is red on the left and blue on the right.
    QTest::newRow("upright") << 1 << QColor(Qt::red) << QColor(Qt::blue);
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
    const QColor first = result.picture.pixelColor(10, 10);
    const QColor last = result.picture.pixelColor(target.width() - 10, target.height() - 10);
    QVERIFY2(near(first, topLeft), qPrintable(first.name()));
    QVERIFY2(near(last, bottomRight), qPrintable(last.name()));
    if (orientation == 6 || orientation == 8) {
        // Turned a quarter, the halves lie one above the other.
        QVERIFY(near(result.picture.pixelColor(target.width() - 10, 10), topLeft));
    } else {
        QVERIFY(near(result.picture.pixelColor(10, target.height() - 10), topLeft));
    }
}

void tst_PictureLoader::gifShowsItsFirstFrame()
{
    const QByteArray animated = tp::gif({tp::solid({32, 32}, Qt::yellow), tp::solid({32, 32}, Qt::red)}, {});
    const PictureLoader::Result result = PictureLoader::loadBytes(animated, target);
    QCOMPARE(result.outcome, Outcome::Loaded);
    QVERIFY(near(result.picture.pixelColor(100, 100), Qt::yellow));
}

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
        if (static_cast<size_t>(path.size()) >= sizeof address.sun_path)
            QSKIP("temporary path too long for a socket");
        qstrcpy(address.sun_path, path.constData());
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == QLatin1String("zero")) {
        QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
    } else if (kind == QLatin1String("dangling")) {
        QCOMPARE(::symlink("nowhere.jpg", path.constData()), 0);
    }

    // A FIFO opened for reading the ordinary way would block here for ever.
    const PictureLoader::Result result = PictureLoader::loadFile(path, target);
    if (socketFd >= 0)
        ::close(socketFd);
    QCOMPARE(result.outcome, Outcome::Unreadable);
    QVERIFY(result.picture.isNull());
}

void tst_PictureLoader::fileLargerThanTheCapIsNotRead()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("big.jpg")));
    QVERIFY(tp::write(path, tp::jpeg(tp::solid({8, 8}, Qt::green))));
    // A sparse file: huge by its size, cheap on disk.
    QCOMPARE(::truncate(path.constData(), PictureLoader::maxFileBytes + 1), 0);
    QCOMPARE(PictureLoader::loadFile(path, target).outcome, Outcome::TooLarge);
}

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
    QTest::newRow("jpeg 65000 x 65000") << tp::declaringSize(tp::jpeg(small), {65000, 65000});
    QTest::newRow("progressive jpeg 12000 x 12000")
        << tp::declaringSize(tp::jpeg(small, {.quality = 50, .progressive = true}), {12000, 12000});
    QTest::newRow("gif screen 65535 x 65535") << tp::gif({small}, {.screen = {65535, 65535}});
    QByteArray hugeFrame = tp::gif(small);
    // The frame itself declares 65535 × 65535 on a 16 × 16 screen.
    const qsizetype descriptor = hugeFrame.indexOf(',');
    hugeFrame[descriptor + 5] = hugeFrame[descriptor + 6] = hugeFrame[descriptor + 7] = hugeFrame[descriptor + 8] =
        char(0xFF);
    QTest::newRow("gif frame 65535 x 65535") << hugeFrame;
}

void tst_PictureLoader::hugeDeclarationsAreRefusedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() < 4096);
    QVERIFY(PictureLoader::decodingCost(PictureLoader::inspect(bytes)) > PictureLoader::memoryBudgetBytes);
    QCOMPARE(PictureLoader::loadBytes(bytes, target).outcome, Outcome::TooLarge);
}

void tst_PictureLoader::budgetAdmitsPhotographs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    const QImage small = tp::solid({16, 16}, Qt::green);
    // A 24-megapixel camera picture, as cameras and as web tools write it.
    QTest::newRow("baseline 6000 x 4000") << tp::declaringSize(tp::jpeg(small), {6000, 4000}) << QSize(6000, 4000);
    QTest::newRow("progressive 6000 x 4000")
        << tp::declaringSize(tp::jpeg(small, {.quality = 90, .progressive = true}), {6000, 4000}) << QSize(6000, 4000);
    QTest::newRow("gif 4000 x 4000") << tp::gif({small}, {.screen = {4000, 4000}}) << QSize(4000, 4000);
}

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
    QVERIFY(PictureLoader::decodingCost(PictureLoader::inspect(bytes)) > 128 * 1024 * 1024);
    const PictureLoader::Result result = PictureLoader::loadBytes(bytes, target);
    QCOMPARE(result.outcome, Outcome::Loaded);
    QCOMPARE(result.picture.size(), target);
}

QTEST_GUILESS_MAIN(tst_PictureLoader)
#include "tst_pictureloader.moc"
