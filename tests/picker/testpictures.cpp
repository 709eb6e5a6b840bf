/*
 * Makes JPEG, GIF and PNG files in memory as byte arrays, from images drawn here or by the caller.
 * JPEG and PNG data come from Qt's writers or straight from libjpeg, while the GIF is put together
 * byte by byte, as Qt has no writer for it. The functions that alter a JPEG work on finished bytes
 * and hand back a changed copy, so several can be applied in turn. They find their place by the
 * layout of JPEG segments: a marker of two bytes, then a big-endian length that counts itself but
 * not the marker.
 */
#include "testpictures.h"

#include <QBuffer>
#include <QImageWriter>

#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace testpictures {

namespace {

// Low byte first, as GIF and the little-endian TIFF header below want it: 258 becomes 02 01. JPEG
// lengths are the other way round and are not written with this.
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
    // The first code after a clear adds no table entry and each later one adds one, so 250
    // literals fill 258 to 506, short of the 512 at which codes would need ten bits.
    constexpr int literalsPerClear = 250;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    // Codes are packed from the lowest bit up. At most 7 bits wait from before, so with 9 more 32
    // bits are ample. A clear code at the start gives the byte 00 and leaves a single 1 bit
    // waiting.
    auto emitCode = [&](int code) {
        bits |= static_cast<quint32>(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            packed.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // Starting as if the count were full makes the first code a clear.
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
    // The bits left over go out in a last byte whose upper bits are zero.
    if (bitCount > 0)
        packed.append(static_cast<char>(bits & 0xFF));

    // The code size comes first, then blocks of at most 255 bytes, each led by its length, then an
    // empty block as the end. 600 packed bytes make blocks of 255, 255 and 90.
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

// The order in which a GIF stores its rows. Interlaced, ten rows come as 0, 8, 4, 2, 6, 1, 3, 5,
// 7, 9, each row once.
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
        // With an odd width the right side gets the extra column: of 5 columns, 2 are left and 3
        // right.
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
    // From an 8-bit gray image Qt writes a JPEG with one component instead of three.
    writer.write(options.grayscale ? image.convertToFormat(QImage::Format_Grayscale8) : image);
    return bytes;
}

QByteArray jpegWithSeparateScans(const QImage &image)
{
    // Three bytes a pixel in the order red, green, blue, which is what JCS_RGB with three
    // components reads.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows this buffer itself; the caller has to free it.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input color space, so that is set first. They also clear any scan
    // script, so the script is set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_scan_info scans[3] = {};
    for (int i = 0; i < 3; ++i) {
        scans[i].comps_in_scan = 1;
        scans[i].component_index[0] = i;
        // Ss, Ah and Al stay zero from the initializer. Coefficients 0 to 63 in one go at full
        // precision make the scan sequential, not progressive.
        scans[i].Se = 63;
    }
    cinfo.scan_info = scans;
    cinfo.num_scans = 3;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // The later scans are written only here, so the script must live until now, and the buffer's
    // address and size are final only after this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QByteArray insertedIntoScan(const QByteArray &jpeg, const QByteArray &bytes)
{
    // The length's high byte comes first. A scan header of length 12 puts the data 14 bytes after
    // the marker.
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    const int length = static_cast<unsigned char>(jpeg[scan + 2]) << 8 | static_cast<unsigned char>(jpeg[scan + 3]);
    const qsizetype data = scan + 2 + length;
    qsizetype end = data;
    // The data runs on over a stuffed FF 00 and over the restart markers FF D0 to FF D7; another
    // marker ends it.
    while (end + 1 < jpeg.size()
           && !(jpeg[end] == char(0xFF) && jpeg[end + 1] != char(0) && (uchar(jpeg[end + 1]) & 0xF8) != 0xD0))
        ++end;
    qsizetype middle = data + (end - data) / 2;
    if (jpeg[middle - 1] == char(0xFF))
        ++middle; // not between a stuffed FF and its zero
    QByteArray out = jpeg;
    return out.insert(middle, bytes);
}

QByteArray insertedBeforeEnd(const QByteArray &jpeg, const QByteArray &bytes)
{
    // Takes the last two bytes to be the end marker, so nothing may follow it in the input.
    QByteArray out = jpeg;
    return out.insert(out.size() - 2, bytes);
}

QByteArray insertedBeforeMarker(const QByteArray &jpeg, int marker, const QByteArray &bytes)
{
    // Segment by segment from the start, so that no byte inside one is taken for a marker.
    qsizetype at = 2;
    // Needs all four bytes of marker and length to be there. A segment at 2 with length 16 leads
    // to the next at 20.
    while (at + 4 <= jpeg.size() && jpeg[at] == char(0xFF)) {
        if (uchar(jpeg[at + 1]) == marker)
            return QByteArray(jpeg).insert(at, bytes);
        // Entropy-coded data follows this header and has no length to step over. The test comes
        // after the comparison, so the scan marker itself can still be asked for.
        if (uchar(jpeg[at + 1]) == 0xDA)
            break;
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return {};
}

QByteArray withSegment(const QByteArray &jpeg, int marker, const QByteArray &body)
{
    // The length counts its own two bytes: a body of 5 gives 00 07. Sixteen bits leave room for a
    // body of at most 65533 bytes.
    const int length = int(body.size()) + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(body);
    return QByteArray(jpeg).insert(2, segment);
}

QByteArray withJfifRevision(const QByteArray &jpeg, int major, int minor)
{
    QByteArray out = jpeg;
    // The size is given so that the closing zero is part of the search. The two revision bytes
    // come right after these five; without a JFIF header the result is empty.
    const qsizetype jfif = out.indexOf(QByteArray("JFIF\0", 5));
    if (jfif < 0)
        return {};
    out[jfif + 5] = char(major);
    out[jfif + 6] = char(minor);
    return out;
}

QImage scene(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // RGB32 keeps each pixel in 32 bits, so a row can be filled as an array of QRgb. Red grows
        // to the right and blue downwards.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(255 * x / size.width(), 160, 255 * y / size.height());
    }
    QPainter painter(&image);
    painter.fillRect(QRect(size.width() / 8, size.height() / 6, size.width() / 3, size.height() / 3), Qt::black);
    painter.setBrush(Qt::yellow);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(size.width() / 2, size.height() / 2, size.width() / 3, size.height() / 3));
    return image;
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    // "II" makes all numbers in the block little-endian, and offsets count from here, so the
    // directory after this header is at 8.
    QByteArray tiff("II*\0", 4);
    tiff.append(QByteArray("\x08\0\0\0", 4)); // first directory right after the header
    put16(tiff, 1);                           // one entry
    put16(tiff, 0x0112);                      // Orientation
    put16(tiff, 3);                           // SHORT
    tiff.append(QByteArray("\x01\0\0\0", 4)); // count 1
    // A SHORT takes the first two bytes of the four-byte value field; the zero after it fills the
    // rest.
    put16(tiff, orientation);
    put16(tiff, 0);
    tiff.append(QByteArray(4, '\0')); // no next directory

    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // 6 bytes of name and 26 of TIFF data, with the length's own 2, make 34.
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
            // Marker, length and one byte of precision come first, then height before width, high
            // byte first. 300 by 200 is written 00 C8 01 2C. Without such a frame header the bytes
            // come back unchanged.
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
    // With a background, the first frame's colors and the background (last)
    // form the global color table, and that frame has no table of its own.
    const bool global = options.background.isValid() && !frames.isEmpty();
    QImage firstIndexed;
    if (global)
        firstIndexed = frames.first().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    out.append(global ? char(0xF7) : char(0x70)); // a global table of 256 colors, or none; 8 bits of resolution
    out.append(global ? char(255) : char(0));     // background index
    out.append(char(0));                          // square pixels
    if (global) {
        const QList<QRgb> colors = firstIndexed.colorTable();
        // The table always has 256 entries, filled up with black. The last belongs to the
        // background, so a first frame needing all 256 colors would lose one.
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i == 255 ? options.background.rgb() : (i < colors.size() ? colors[i] : qRgb(0, 0, 0));
            out.append(static_cast<char>(qRed(c)));
            out.append(static_cast<char>(qGreen(c)));
            out.append(static_cast<char>(qBlue(c)));
        }
    }

    // Extension blocks belong to GIF89a, so a GIF87a gets neither this loop block nor the delays
    // below.
    if (!options.version87a && frames.size() > 1) {
        out.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16));
        put16(out, 0); // loop for ever
        out.append(char(0));
    }
    for (const QImage &frame : frames) {
        // Compared by address, so a later frame equal to the first still gets a table of its own.
        const bool own = !global || &frame != &frames.first();
        const QImage indexed =
            own ? frame.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither) : firstIndexed;
        if (!options.version87a) {
            out.append(QByteArray("\x21\xF9\x04", 3));
            // Disposal method 2 shifted left by two is 08; the lowest bit says that the
            // transparent index counts.
            out.append(options.transparentIndex >= 0 ? char(0x09) : char(0x08)); // restore to background
            put16(out, options.delayCentiseconds);
            out.append(static_cast<char>(qMax(options.transparentIndex, 0)));
            out.append(char(0));
        }
        out.append(char(0x2C));
        put16(out, options.offset.x());
        put16(out, options.offset.y());
        put16(out, indexed.width());
        put16(out, indexed.height());
        out.append(static_cast<char>((own ? 0x87 : 0) | (options.interlaced ? 0x40 : 0))); // local table of 256
        const QList<QRgb> colors = indexed.colorTable();
        for (int i = 0; own && i < 256; ++i) {
            const QRgb c = i < colors.size() ? colors[i] : qRgb(0, 0, 0);
            out.append(static_cast<char>(qRed(c)));
            out.append(static_cast<char>(qGreen(c)));
            out.append(static_cast<char>(qBlue(c)));
        }
        QByteArray indices;
        indices.reserve(indexed.width() * indexed.height());
        // Row by row and only the width, as QImage pads its rows to four bytes: a row of 5 pixels
        // takes 8. The order must agree with the interlace flag above.
        for (int y : rowOrder(indexed.height(), options.interlaced))
            indices.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), indexed.width());
        // Cut before coding, so the end code and the closing block still follow.
        if (options.pixels >= 0)
            indices.truncate(options.pixels);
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
    // A write that stores only part of the bytes counts as failed.
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    // The close comes first in the test, so the file is closed even after a failed write.
    return ::close(fd) == 0 && written;
}

} // namespace testpictures
