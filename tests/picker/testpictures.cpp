#include "testpictures.h"

#include <QBuffer>
#include <QImageWriter>

#include <fcntl.h>
#include <unistd.h>

namespace testpictures {

namespace {

void put16(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// LZW-coded pixels made of literal codes only. Nine-bit codes from a minimum
// code size of 8, with a clear code often enough that the decoder's table
// never grows past nine bits: large, but valid for every decoder.
QByteArray lzwLiterals(const QByteArray &indices)
{
    constexpr int clear = 256;
    constexpr int end = 257;
    constexpr int literalsPerClear = 250;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    auto emitCode = [&](int code) {
        bits |= static_cast<quint32>(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            packed.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = literalsPerClear;
    for (char index : indices) {
        if (sinceClear == literalsPerClear) {
            emitCode(clear);
            sinceClear = 0;
        }
        emitCode(static_cast<unsigned char>(index));
        ++sinceClear;
    }
    emitCode(end);
    if (bitCount > 0)
        packed.append(static_cast<char>(bits & 0xFF));

    QByteArray blocks;
    blocks.append(char(8));
    for (qsizetype i = 0; i < packed.size(); i += 255) {
        const QByteArray chunk = packed.mid(i, 255);
        blocks.append(static_cast<char>(chunk.size()));
        blocks.append(chunk);
    }
    blocks.append(char(0));
    return blocks;
}

QList<int> rowOrder(int height, bool interlaced)
{
    QList<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.append(y);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.append(y);
    }
    return rows;
}

} // namespace

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QImage halves(QSize size, QColor left, QColor right)
{
    QImage image = solid(size, left);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, right);
    }
    return image;
}

QByteArray jpeg(const QImage &image, JpegOptions options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(options.quality);
    writer.setProgressiveScanWrite(options.progressive);
    writer.write(options.grayscale ? image.convertToFormat(QImage::Format_Grayscale8) : image);
    return bytes;
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tiff("II*\0", 4);
    tiff.append(QByteArray("\x08\0\0\0", 4)); // first directory right after the header
    put16(tiff, 1);                           // one entry
    put16(tiff, 0x0112);                      // Orientation
    put16(tiff, 3);                           // SHORT
    tiff.append(QByteArray("\x01\0\0\0", 4)); // count 1
    put16(tiff, orientation);
    put16(tiff, 0);
    tiff.append(QByteArray(4, '\0')); // no next directory

    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const int length = static_cast<int>(payload.size()) + 2;
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xFF));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray declaringSize(const QByteArray &jpeg, QSize size)
{
    QByteArray out = jpeg;
    for (qsizetype pos = 2; pos + 9 < out.size();) {
        const auto marker = static_cast<unsigned char>(out[pos + 1]);
        const int length = static_cast<unsigned char>(out[pos + 2]) << 8 | static_cast<unsigned char>(out[pos + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            out[pos + 5] = static_cast<char>(size.height() >> 8);
            out[pos + 6] = static_cast<char>(size.height() & 0xFF);
            out[pos + 7] = static_cast<char>(size.width() >> 8);
            out[pos + 8] = static_cast<char>(size.width() & 0xFF);
            break;
        }
        pos += 2 + length;
    }
    return out;
}

QByteArray gif(const QList<QImage> &frames, GifOptions options)
{
    const QSize first = frames.isEmpty() ? QSize(1, 1) : frames.first().size();
    const QSize screen = options.screen.isEmpty() ? first : options.screen;
    QByteArray out(options.version87a ? "GIF87a" : "GIF89a");
    put16(out, screen.width());
    put16(out, screen.height());
    out.append(char(0x70)); // no global color table, 8 bits of color resolution
    out.append(char(0));    // background index
    out.append(char(0));    // square pixels

    if (!options.version87a && frames.size() > 1) {
        out.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16));
        put16(out, 0); // loop for ever
        out.append(char(0));
    }
    for (const QImage &frame : frames) {
        const QImage indexed = frame.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        if (!options.version87a) {
            out.append(QByteArray("\x21\xF9\x04", 3));
            out.append(options.transparentIndex >= 0 ? char(0x09) : char(0x08)); // restore to background
            put16(out, options.delayCentiseconds);
            out.append(static_cast<char>(qMax(options.transparentIndex, 0)));
            out.append(char(0));
        }
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, indexed.width());
        put16(out, indexed.height());
        out.append(static_cast<char>(0x80 | (options.interlaced ? 0x40 : 0) | 7)); // local table of 256
        const QList<QRgb> colors = indexed.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < colors.size() ? colors[i] : qRgb(0, 0, 0);
            out.append(static_cast<char>(qRed(c)));
            out.append(static_cast<char>(qGreen(c)));
            out.append(static_cast<char>(qBlue(c)));
        }
        QByteArray indices;
        indices.reserve(indexed.width() * indexed.height());
        for (int y : rowOrder(indexed.height(), options.interlaced))
            indices.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), indexed.width());
        out.append(lzwLiterals(indices));
    }
    out.append(char(0x3B));
    return out;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool write(const QByteArray &path, const QByteArray &bytes)
{
    // By its bytes, so that names that are not UTF-8 come out as given.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

} // namespace testpictures
