/*
 * Builds good pictures and damaged variants of them in memory, then stores each one under a
 * telling name and records what the picker may do with it. Plain JPEGs come from Qt's image
 * writer, GIFs from gifwriter, and the CMYK and oversized JPEGs from a small encoder that
 * assembles segments and Huffman-coded flat blocks by hand. writeAll passes all of them through
 * one Writer, whose entries list becomes the result. A fixture that cannot be built ends the
 * process, while a file that cannot be stored is only warned about and gets no entry.
 */
#include "hostilefiles.h"

#include "gifwriter.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QtDebug>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace hostile {

namespace {

// ---- Pictures Qt can write itself ----------------------------------------

// Colored quadrants over a gradient: any wrong decoding shows.
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // A side of 1 gives 0 >= 0, so the only pixel of a 1 x 1 picture counts as right and
            // lower and is (230, 200, 220).
            const bool right = x >= size.width() / 2;
            const bool lower = y >= size.height() / 2;
            // Runs from 0 in the first column to 255 in the last: in a 64 pixel wide picture x = 4
            // gives 255 * 4 / 63 = 16. The qMax keeps a one pixel wide picture from dividing by
            // zero.
            const int ramp = 255 * x / qMax(1, size.width() - 1);
            image.setPixel(x, y, qRgb(right ? 230 : ramp, lower ? 200 : 40, right == lower ? 220 : 30));
        }
    }
    return image;
}

// Encodes the image in memory. A failure is fatal, since no later step could do anything useful
// with a missing fixture.
QByteArray written(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("cannot write the %s fixture: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// ---- A small JPEG writer, for what Qt does not write -----------------------
// Every 8 x 8 block is flat, so only DC coefficients are coded and each
// block's AC part is a lone end-of-block code.

struct BitWriter
{
    QByteArray out;
    unsigned acc = 0;
    int bits = 0;

    // Appends the lowest length bits of code, highest first. Bits above that are ignored, and a
    // length of 0 writes nothing.
    void put(unsigned code, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            acc = (acc << 1) | ((code >> i) & 1u);
            if (++bits == 8)
                flushByte();
        }
    }
    void flushByte()
    {
        const auto byte = static_cast<char>(acc & 0xFF);
        out.append(byte);
        if (static_cast<unsigned char>(byte) == 0xFF)
            out.append('\0'); // a coded 0xFF is stuffed, so that it is no marker
        acc = 0;
        bits = 0;
    }
    // Fills the last byte with one bits, as JPEG wants it. flushByte sets bits back to 0, which
    // ends the loop; output that already ends on a whole byte gets no padding.
    void finish()
    {
        while (bits != 0)
            put(1, 1);
    }
};

// The luminance DC table of the JPEG standard's annex K, and an AC table that
// holds only the end-of-block symbol.
const unsigned char dcBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const unsigned char dcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const unsigned char acBits[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// With the single count above, end-of-block gets the one-bit code 0.
const unsigned char acValues[1] = {0x00};

struct Code
{
    unsigned bits;
    int length;
};

// The canonical codes a table's counts give, by symbol.
std::map<int, Code> canonicalCodes(const unsigned char (&counts)[16], const unsigned char *values)
{
    // Codes of one length count upwards, and the step to the next length appends a zero bit. For
    // dcBits, symbol 0 gets 00, symbols 1 to 5 get 010 to 110, then 7 is doubled to 14 and symbol
    // 6 gets 1110. The values must be listed in order of code length, because k just walks through
    // them.
    std::map<int, Code> codes;
    unsigned code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i)
            codes[values[k++]] = {code++, length};
        code <<= 1;
    }
    return codes;
}

// Appends one marker segment. The big-endian length counts its own two bytes but not the marker:
// the 18 byte body of the AC table is stored with length 20. A body may therefore hold at most
// 65533 bytes.
void segment(QByteArray &jpeg, unsigned char marker, const QByteArray &body)
{
    jpeg.append(char(0xFF));
    jpeg.append(char(marker));
    const int length = int(body.size()) + 2;
    jpeg.append(char(length >> 8));
    jpeg.append(char(length & 0xFF));
    jpeg.append(body);
}

// Keeps the low eight bits of each value, so callers split wider numbers into bytes themselves.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The table's class goes into the high half of the first byte (0 for DC, 1 for AC) and its number,
// here 0, into the low half. The sum of the counts says how many values are copied, so values must
// hold at least that many; for the DC table that is 12.
QByteArray huffmanTable(int tableClass, const unsigned char (&counts)[16], const unsigned char *values)
{
    QByteArray body;
    body.append(char(tableClass << 4));
    int n = 0;
    for (unsigned char c : counts) {
        body.append(char(c));
        n += c;
    }
    body.append(reinterpret_cast<const char *>(values), n);
    return body;
}

// Callers fill this by position, as in {{64, 48}, 4, false, true}, so the order of the fields
// matters. Each side is stored in 16 bits and may be at most 65535.
struct JpegHeader
{
    QSize size;
    int components = 3;
    bool progressive = false;
    bool adobe = false; // an Adobe segment: four components are CMYK
};

// Everything up to and including the start of the one scan.
QByteArray jpegHead(const JpegHeader &h)
{
    QByteArray jpeg = bytes({0xFF, 0xD8});
    // The last byte, the color transform, is 0: the four components are stored as plain CMYK and
    // not as YCCK.
    if (h.adobe)
        segment(jpeg, 0xEE, QByteArray("Adobe", 5) + bytes({0, 100, 0, 0, 0, 0, 0}));
    // Steps of 1 let the coded coefficients pass through dequantization unchanged, so
    // flatBlockJpeg can write them directly.
    segment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1')); // every step 1
    // Eight bits per sample, then the height before the width, both big-endian.
    QByteArray frame = bytes({8, h.size.height() >> 8, h.size.height() & 0xFF, h.size.width() >> 8,
                              h.size.width() & 0xFF, h.components});
    // Every component is sampled 1 x 1 and uses quantization table 0. Without subsampling the scan
    // holds one block of each component in turn, which is the order flatBlockJpeg writes.
    for (int c = 0; c < h.components; ++c)
        frame += bytes({c + 1, 0x11, 0});
    segment(jpeg, h.progressive ? 0xC2 : 0xC0, frame);
    segment(jpeg, 0xC4, huffmanTable(0, dcBits, dcValues));
    segment(jpeg, 0xC4, huffmanTable(1, acBits, acValues));
    QByteArray scan = bytes({h.components});
    // Each component takes DC table 0 and AC table 0, the two defined just above.
    for (int c = 0; c < h.components; ++c)
        scan += bytes({c + 1, 0x00});
    // Spectral selection 0..63 for a baseline scan, the DC coefficients alone for a progressive one.
    scan += bytes({0, h.progressive ? 0 : 63, 0});
    segment(jpeg, 0xDA, scan);
    return jpeg;
}

// A baseline JPEG whose every block takes, per component, the value that
// sample(component, blockX, blockY) gives (0..255).
template <class Sample>
QByteArray flatBlockJpeg(const JpegHeader &h, Sample sample)
{
    // The header must be a baseline one: every block is written with its end-of-block code, which
    // the DC scan of a progressive picture does not have.
    QByteArray jpeg = jpegHead(h);
    const std::map<int, Code> dc = canonicalCodes(dcBits, dcValues);
    const Code endOfBlock = canonicalCodes(acBits, acValues).at(0);
    BitWriter bits;
    std::vector<int> previous(size_t(h.components), 0);
    // Rounded up, so that a partly covered block at the right or lower edge is coded too: 64 x 48
    // gives 8 x 6 blocks, and a 1 x 1 picture still gives one.
    const int blocksX = (h.size.width() + 7) / 8;
    const int blocksY = (h.size.height() + 7) / 8;
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            for (int c = 0; c < h.components; ++c) {
                // A flat block's DC coefficient is 8 times its level-shifted value.
                const int coefficient = 8 * (sample(c, bx, by) - 128);
                // JPEG codes each DC value as the difference from the previous block of the same
                // component, starting from 0, so every component keeps its own predecessor.
                const int diff = coefficient - previous[size_t(c)];
                previous[size_t(c)] = coefficient;
                int magnitude = diff < 0 ? -diff : diff;
                // The category is the number of bits in the magnitude. Samples from 0 to 255
                // differ by at most 8 * 255 = 2040, which is category 11, the largest symbol the
                // table has; a wider sample could make at() throw.
                int category = 0;
                while (magnitude) {
                    ++category;
                    magnitude >>= 1;
                }
                const Code &code = dc.at(category);
                bits.put(code.bits, code.length);
                // A negative difference is stored as diff + 2^category - 1. Going from sample 255
                // to 0 gives -2040, category 11, and so 7 in eleven bits: 00000000111. The leading
                // 0 tells the decoder that the number is negative. Category 0 needs no further
                // bits.
                if (category)
                    bits.put(unsigned(diff < 0 ? diff + (1 << category) - 1 : diff), category);
                bits.put(endOfBlock.bits, endOfBlock.length);
            }
        }
    }
    // Must come before the output is copied, or the bits of an unfinished last byte would be lost.
    bits.finish();
    jpeg += bits.out;
    jpeg += bytes({0xFF, 0xD9});
    return jpeg;
}

// An EXIF segment whose only entry is the orientation.
QByteArray exifOrientation(int orientation)
{
    // The lengths are passed explicitly because the strings contain zero bytes, at which
    // QByteArray would otherwise stop. The offset 8 counts from the "MM", not from the "Exif" put
    // in front below. A SHORT sits in the first two bytes of the four byte value field, hence the
    // two zeros behind the orientation.
    QByteArray tiff = QByteArray("MM\0*", 4) + bytes({0, 0, 0, 8}) // big-endian, first directory at 8
                      + bytes({0, 1})                               // one entry
                      + bytes({0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0}) // Orientation, SHORT
                      + bytes({0, 0, 0, 0});                         // no further directory
    return QByteArray("Exif\0\0", 6) + tiff;
}

// ---- GIFs ---------------------------------------------------------------

using GifFrame = gifwriter::Frame;
using gifwriter::gif;

// GIF stores its numbers low byte first, unlike the JPEG and EXIF fields above.
QByteArray le16(int v)
{
    return bytes({v & 0xFF, (v >> 8) & 0xFF});
}

// gifFrame uses only the indices 1 to 7, which leaves index 0 free to mark transparent pixels.
const std::vector<QRgb> gifPalette = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(220, 30, 30), qRgb(30, 160, 60),
                                      qRgb(40, 60, 220), qRgb(240, 200, 20),  qRgb(150, 60, 170), qRgb(20, 200, 200)};

// Stripes and checks in the palette's colors, different for every frame.
GifFrame gifFrame(QSize size, int frame)
{
    // The indices are stored row by row, and transparentGif relies on that. In frame 0 the pixel
    // (39, 29) gives 7 + 9 = 16, 16 % 7 = 2 and so index 3; the next frame shifts every index by
    // one, wrapping from 7 to 1.
    GifFrame f;
    f.rect = QRect(QPoint(0, 0), size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            f.indices.push_back(static_cast<unsigned char>(((x / 5 + y / 3 + frame) % 7) + 1));
    return f;
}

QByteArray randomBytes(int n, unsigned seed)
{
    // The C++ standard fixes the output of mt19937 for a given seed, so the bytes are the same
    // with every library. A distribution class would not promise that.
    std::mt19937 random(seed);
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(random() & 0xFF));
    return b;
}

// The first Huffman table made impossible: three codes of length 1. The
// table's segment keeps its length, so it still parses; building the codes fails.
QByteArray corruptHuffman(QByteArray jpeg)
{
    const qsizetype dht = jpeg.indexOf(QByteArray("\xFF\xC4", 2));
    if (dht < 0)
        qFatal("no Huffman table in the baseline fixture");
    // Skips the marker (2 bytes), the segment length (2) and the table's class and number (1) to
    // reach the sixteen counts.
    char *counts = jpeg.data() + dht + 5;
    // Three codes move from a longer length to length 1, where only two can exist. The sum of the
    // counts stays the same, so the number of symbols still fits the segment. Index 0 is left out
    // of the search because it is the destination.
    for (int i = 15; i > 0; --i) {
        if (static_cast<unsigned char>(counts[i]) >= 3) {
            counts[i] = char(counts[i] - 3);
            counts[0] = char(counts[0] + 3);
            return jpeg;
        }
    }
    qFatal("the baseline fixture's first Huffman table has no length with three codes");
}

// ---- Writing into the directory ---------------------------------------------

class Writer
{
public:
    Writer(QByteArray dir, bool regularOnly) : m_dir(std::move(dir)), m_regularOnly(regularOnly) {}

    // Holds only what was really made, in the order of the calls.
    QList<Entry> entries;

    // Works on the name's raw bytes through open(), so that a name which is no valid UTF-8 reaches
    // the file system unchanged. An existing file is overwritten, and a short write counts as a
    // failure.
    void file(const QByteArray &name, const QString &what, unsigned allowed, const QByteArray &content)
    {
        const QByteArray path = pathOf(name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size()) {
            qWarning("cannot write %s: %s", path.constData(), strerror(errno));
            if (fd >= 0)
                ::close(fd);
            return;
        }
        ::close(fd);
        entries.append({name, what, allowed, true});
    }

    // Everything that is no regular file of its own.
    void special(const QByteArray &name, const QString &what, unsigned allowed, bool (*make)(const QByteArray &))
    {
        if (m_regularOnly)
            return;
        // make must leave the reason in errno when it returns false, because the warning prints
        // it. The makers here fail when the name is already taken, so unlike file() they need a
        // directory without leftovers.
        if (!make(pathOf(name))) {
            qWarning("cannot make %s (%s): %s", pathOf(name).constData(), qPrintable(what), strerror(errno));
            return;
        }
        entries.append({name, what, allowed, false});
    }

    // The good picture, and the same cut short: inside its header, after a
    // quarter, after half, and without its last two bytes and its last byte.
    void withTruncations(const QByteArray &name, const QString &what, const QByteArray &content)
    {
        file(name, what, Shown, content);
        const qsizetype n = content.size();
        const qsizetype cuts[] = {1, 2, 10, n / 4, n / 2, n - 2, n - 1};
        // The cut goes in front of the extension, so baseline.jpg cut at 10 becomes
        // baseline-cut-10.jpg and still looks like a picture to a filter that goes by names.
        const qsizetype dot = name.lastIndexOf('.');
        for (qsizetype cut : cuts) {
            // Both outcomes are allowed, since a decoder may show the part it could read or give
            // up.
            file(name.left(dot) + "-cut-" + QByteArray::number(cut) + name.mid(dot),
                 what + QStringLiteral(" cut to %1 of %2 bytes").arg(cut).arg(n), Shown | Refused, content.left(cut));
        }
    }

private:
    QByteArray pathOf(const QByteArray &name) const { return m_dir + '/' + name; }

    QByteArray m_dir;
    bool m_regularOnly;
};

bool makeDirectory(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

bool makeFifo(const QByteArray &path)
{
    return ::mkfifo(path.constData(), 0644) == 0;
}

bool makeSocket(const QByteArray &path)
{
    // Zeroed first, so that the path copied below ends in a zero byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the field is turned away too, because the closing zero needs a place.
    // errno is set by hand here since no system call has failed, and special() reports it.
    if (size_t(path.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket file stays when the socket closes; nobody will ever listen on it.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Reading through this link never comes to an end, so a loader that reads to the end of the file
// would not return.
bool linkToDevZero(const QByteArray &path)
{
    return ::symlink("/dev/zero", path.constData()) == 0;
}

// The target is relative, so it is looked up beside the link, where writeAll puts no file of that
// name.
bool danglingLink(const QByteArray &path)
{
    return ::symlink("no-such-picture.gif", path.constData()) == 0;
}

} // namespace

QByteArray baselineJpeg()
{
    return written(pattern({64, 48}), "jpg");
}

QByteArray progressiveJpeg()
{
    return written(pattern({64, 48}), "jpg", true);
}

// Qt writes an 8-bit grayscale image as a JPEG with a single component.
QByteArray grayscaleJpeg()
{
    return written(pattern({64, 48}).convertToFormat(QImage::Format_Grayscale8), "jpg");
}

QByteArray cmykJpeg()
{
    // Adobe's CMYK JPEGs hold inverted inks: 255 is no ink. Cyan on the left,
    // yellow on the right, no black.
    return flatBlockJpeg({{64, 48}, 4, false, true}, [](int component, int bx, int) {
        // The 64 pixels make 8 blocks across, so block 4 starts in the middle, at x = 32.
        const bool left = bx < 4;
        switch (component) {
        case 0: return left ? 0 : 255;
        case 2: return left ? 255 : 0;
        default: return 255;
        }
    });
}

QByteArray onePixelJpeg()
{
    return written(pattern({1, 1}), "jpg");
}

QByteArray exifRotatedJpeg()
{
    // Orientation 6: the stored 64 x 32 picture is shown turned a quarter clockwise.
    QByteArray jpeg = written(pattern({64, 32}), "jpg");
    QByteArray app1;
    segment(app1, 0xE1, exifOrientation(6));
    // Offset 2 is right behind the start marker, ahead of every other segment.
    return jpeg.insert(2, app1);
}

QByteArray animatedGif()
{
    std::vector<GifFrame> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(gifFrame({40, 30}, i));
        frames.back().delay = 20;
    }
    return gif("89a", {40, 30}, gifPalette, frames, true);
}

QByteArray interlacedGif()
{
    // The same frame as in gif87a, so the two files must decode to the same picture although their
    // rows are stored in a different order.
    GifFrame f = gifFrame({40, 30}, 0);
    f.interlaced = true;
    return gif("89a", {40, 30}, gifPalette, {f}, false);
}

QByteArray transparentGif()
{
    GifFrame f = gifFrame({40, 30}, 0);
    // Cuts a hole of 20 x 10 pixels; the 40 is the width of the frame. Since gifFrame never uses
    // index 0, nothing outside the hole turns transparent.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            f.indices[size_t(y * 40 + x)] = 0;
    f.transparent = 0;
    return gif("89a", {40, 30}, gifPalette, {f}, false);
}

QByteArray gif87a()
{
    return gif("87a", {40, 30}, gifPalette, {gifFrame({40, 30}, 0)}, false);
}

QList<Entry> writeAll(const QByteArray &dir, bool regularOnly)
{
    Writer w(dir, regularOnly);

    w.withTruncations("baseline.jpg", QStringLiteral("baseline JPEG"), baselineJpeg());
    w.withTruncations("progressive.jpg", QStringLiteral("progressive JPEG"), progressiveJpeg());
    w.withTruncations("grayscale.jpg", QStringLiteral("grayscale JPEG"), grayscaleJpeg());
    w.withTruncations("cmyk.jpg", QStringLiteral("CMYK JPEG"), cmykJpeg());
    w.withTruncations("one-pixel.jpg", QStringLiteral("1 x 1 JPEG"), onePixelJpeg());
    w.withTruncations("exif-rotated.jpg", QStringLiteral("EXIF-rotated JPEG"), exifRotatedJpeg());
    w.withTruncations("animated.gif", QStringLiteral("animated GIF"), animatedGif());
    w.withTruncations("interlaced.gif", QStringLiteral("interlaced GIF"), interlacedGif());
    w.withTruncations("transparent.gif", QStringLiteral("transparent GIF"), transparentGif());
    w.withTruncations("gif87a.gif", QStringLiteral("GIF87a"), gif87a());

    w.file("empty.jpg", QStringLiteral("zero-byte .jpg"), Refused, {});
    w.file("empty.gif", QStringLiteral("zero-byte .gif"), Refused, {});
    w.file("random-1.jpg", QStringLiteral("1 random byte"), Refused, randomBytes(1, 1));
    w.file("random-4096.jpg", QStringLiteral("4096 random bytes as .jpg"), Refused, randomBytes(4096, 2));
    w.file("random-4096.gif", QStringLiteral("4096 random bytes as .gif"), Refused, randomBytes(4096, 3));
    w.file("jpeg-start-then-random.jpg", QStringLiteral("a JPEG's first marker, then random bytes"), Refused,
           QByteArray("\xFF\xD8\xFF", 3) + randomBytes(4096, 4));
    w.file("gif-header-then-random.gif", QStringLiteral("a GIF signature, then random bytes"), Refused,
           QByteArray("GIF89a") + randomBytes(4096, 5));

    // The name says JPEG or GIF, the bytes say otherwise.
    const QImage picture = pattern({64, 48});
    w.file("png-named.jpg", QStringLiteral("PNG named .jpg"), Shown | Refused, written(picture, "png"));
    w.file("bmp-named.jpg", QStringLiteral("BMP named .jpg"), Shown | Refused, written(picture, "bmp"));
    // Indexed8 limits the picture to 256 colors, which keeps the color table of the XPM short.
    w.file("xpm-named.jpg", QStringLiteral("XPM named .jpg"), Shown | Refused,
           written(picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "xpm"));
    w.file("gif-named.jpg", QStringLiteral("GIF named .jpg"), Shown | Refused, gif87a());
    w.file("jpeg-named.gif", QStringLiteral("JPEG named .gif"), Shown | Refused, baselineJpeg());

    // Headers that declare far more than any screen, with next to no data behind them.
    {
        // At one byte per pixel the declared picture would take about 4.2 GB.
        QByteArray huge = jpegHead({{65000, 65000}, 1, false, false}) + QByteArray(64, '\0') + bytes({0xFF, 0xD9});
        w.file("huge-65000x65000.jpg", QStringLiteral("JPEG declaring 65000 x 65000"), Refused, huge);
        // A progressive picture's coefficients are kept until its last scan. With two bytes for
        // each, 12000 x 12000 pixels in three components need about 864 MB, asked for by less than
        // 1 KiB of file.
        QByteArray bomb = jpegHead({{12000, 12000}, 3, true, false}) + QByteArray(256, '\0') + bytes({0xFF, 0xD9});
        Q_ASSERT(bomb.size() < 1024);
        w.file("progressive-12000x12000.jpg",
               QStringLiteral("progressive JPEG declaring 12000 x 12000 in %1 bytes").arg(bomb.size()), Refused,
               bomb);
        // A valid frame of one pixel, so that only the declared screen is out of proportion.
        GifFrame pixel;
        pixel.rect = QRect(0, 0, 1, 1);
        pixel.indices = {2};
        w.file("huge-screen-65535x65535.gif", QStringLiteral("GIF screen of 65535 x 65535"), Refused,
               gif("89a", {65535, 65535}, gifPalette, {pixel}, false));
        GifFrame vast = gifFrame({4, 4}, 0);
        QByteArray frame = gif("89a", {65535, 65535}, gifPalette, {vast}, false);
        // The frame itself declares the whole screen, its data holds 16 pixels.
        const qsizetype descriptor = frame.indexOf(char(0x2C), 13 + 3 * 8);
        // The search for the image separator 0x2C starts behind the 13 header bytes and the 24
        // palette bytes. Width and height follow the separator and two 16-bit positions, hence the
        // 5. Four bytes replace four, so nothing behind them moves.
        frame.replace(descriptor + 5, 4, le16(65535) + le16(65535));
        w.file("huge-frame-65535x65535.gif", QStringLiteral("GIF frame of 65535 x 65535"), Refused, frame);
    }
    w.file("corrupt-huffman.jpg", QStringLiteral("JPEG with an impossible Huffman table"), Refused,
           corruptHuffman(baselineJpeg()));

    w.special("directory.jpg", QStringLiteral("directory named .jpg"), NotListed | Refused, makeDirectory);
    w.special("fifo.jpg", QStringLiteral("FIFO named .jpg"), NotListed | Refused, makeFifo);
    w.special("socket.jpg", QStringLiteral("socket named .jpg"), NotListed | Refused, makeSocket);
    w.special("dev-zero.jpg", QStringLiteral("link to /dev/zero named .jpg"), NotListed | Refused, linkToDevZero);
    w.special("dangling.gif", QStringLiteral("dangling link named .gif"), NotListed | Refused, danglingLink);

    // Good pictures under names that trip careless code.
    const QByteArray jpeg = baselineJpeg();
    // A lone E9 byte is no valid UTF-8, so a program that turns the name into text and back may
    // fail to find the file.
    w.file("caf\xe9.jpg", QStringLiteral("name with the Latin-1 byte E9"), Shown, jpeg);
    w.file("with  two spaces .jpg", QStringLiteral("name with spaces"), Shown, jpeg);
    w.file("f\xc3\xa4rger \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xa8.jpg", QStringLiteral("unicode name"), Shown,
           jpeg);
    w.file("-rf.jpg", QStringLiteral("name with a leading dash"), Shown, jpeg);
    w.file("two\nlines.gif", QStringLiteral("name with a newline"), Shown, gif87a());

    return w.entries;
}

} // namespace hostile
