#include "ui/pictureloader.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

using Header = PictureLoader::Header;
using Outcome = PictureLoader::Outcome;

class Bytes
{
public:
    explicit Bytes(const QByteArray &b) : m_data(reinterpret_cast<const unsigned char *>(b.constData())), m_size(b.size()) {}

    qsizetype size() const { return m_size; }
    bool has(qsizetype pos, qsizetype n = 1) const { return pos >= 0 && n >= 0 && pos <= m_size - n; }
    int at(qsizetype pos) const { return m_data[pos]; }
    int be16(qsizetype pos) const { return m_data[pos] << 8 | m_data[pos + 1]; }
    int le16(qsizetype pos) const { return m_data[pos] | m_data[pos + 1] << 8; }

private:
    const unsigned char *m_data;
    qsizetype m_size;
};

bool isStartOfFrame(int marker)
{
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the JPEG's segments and entropy-coded data up to the end-of-image
// marker; it never decodes. A file cut short has no end marker.
Header inspectJpeg(const Bytes &b)
{
    Header h;
    h.format = Header::Format::Jpeg;
    qsizetype pos = 2;
    bool sawFrame = false;
    while (b.has(pos)) {
        if (b.at(pos) != 0xFF) {
            ++pos; // stray bytes between segments; the decoder skips them too
            continue;
        }
        while (b.has(pos + 1) && b.at(pos + 1) == 0xFF)
            ++pos; // fill bytes before a marker
        if (!b.has(pos + 1))
            break;
        const int marker = b.at(pos + 1);
        if (marker == 0xD9) {
            h.complete = true;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00) {
            pos += 2;
            continue;
        }
        if (!b.has(pos + 2, 2))
            break;
        const int length = b.be16(pos + 2);
        if (length < 2 || !b.has(pos + 2, length))
            break;
        if (isStartOfFrame(marker) && !sawFrame && length >= 8) {
            sawFrame = true;
            h.size = QSize(b.be16(pos + 7), b.be16(pos + 5));
            h.components = b.at(pos + 9);
            h.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        }
        pos += 2 + length;
        if (marker == 0xDA) {
            ++h.scans;
            // Entropy-coded data runs to the next marker that is neither a
            // stuffed zero nor a restart marker.
            while (b.has(pos + 1)) {
                if (b.at(pos) != 0xFF) {
                    ++pos;
                    continue;
                }
                const int next = b.at(pos + 1);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                    pos += 2;
                else if (next == 0xFF)
                    ++pos;
                else
                    break;
            }
            if (!b.has(pos + 1))
                break;
        }
    }
    return h;
}

// Skips a chain of GIF data sub-blocks; false when the data ends first.
bool skipSubBlocks(const Bytes &b, qsizetype &pos)
{
    while (b.has(pos)) {
        const int length = b.at(pos);
        ++pos;
        if (length == 0)
            return true;
        pos += length;
    }
    return false;
}

// Reads the logical screen and walks to the end of the first frame, which is
// all the program shows.
Header inspectGif(const Bytes &b)
{
    Header h;
    h.format = Header::Format::Gif;
    if (!b.has(0, 13))
        return h;
    const int screenWidth = b.le16(6);
    const int screenHeight = b.le16(8);
    const int flags = b.at(10);
    qsizetype pos = 13;
    if (flags & 0x80)
        pos += 3 * (2 << (flags & 7));
    while (b.has(pos)) {
        const int kind = b.at(pos);
        if (kind == 0x21) {
            pos += 2;
            if (!skipSubBlocks(b, pos))
                return h;
        } else if (kind == 0x2C) {
            if (!b.has(pos, 10))
                return h;
            const int right = b.le16(pos + 1) + b.le16(pos + 5);
            const int bottom = b.le16(pos + 3) + b.le16(pos + 7);
            const int frameFlags = b.at(pos + 9);
            pos += 10;
            if (frameFlags & 0x80)
                pos += 3 * (2 << (frameFlags & 7));
            // The decoder paints frames on a canvas of the screen's size, or
            // of the frame's extent when the screen declares none; take the
            // larger of both, whatever it does with a frame that spills over.
            h.size = QSize(qMax(screenWidth, right), qMax(screenHeight, bottom));
            if (h.size.isEmpty() || !b.has(pos))
                return h;
            ++pos; // LZW minimum code size
            h.complete = skipSubBlocks(b, pos);
            return h;
        } else {
            return h; // the trailer or garbage before any frame
        }
    }
    return h;
}

bool isGifSignature(const QByteArray &bytes)
{
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

} // namespace

Header PictureLoader::inspect(const QByteArray &bytes)
{
    const Bytes b(bytes);
    if (b.has(0, 2) && b.at(0) == 0xFF && b.at(1) == 0xD8)
        return inspectJpeg(b);
    if (isGifSignature(bytes))
        return inspectGif(b);
    return {};
}

qint64 PictureLoader::decodingCost(const Header &header)
{
    const qint64 width = header.size.width();
    const qint64 height = header.size.height();
    // One full-size frame, which the decoder may build before it scales.
    qint64 cost = width * height * 4;
    if (header.format == Header::Format::Jpeg && header.progressive) {
        // Two bytes for every coefficient of every component, in whole 16 × 16 blocks.
        const qint64 paddedWidth = (width + 15) / 16 * 16;
        const qint64 paddedHeight = (height + 15) / 16 * 16;
        cost += paddedWidth * paddedHeight * qMax(header.components, 1) * 2;
    }
    return cost;
}

PictureLoader::Result PictureLoader::loadBytes(const QByteArray &bytes, QSize target)
{
    if (target.isEmpty())
        return {Outcome::TooLarge, {}};
    const Header header = inspect(bytes);
    if (header.format == Header::Format::Unknown)
        return {Outcome::NotAPicture, {}};
    if (header.size.isEmpty() || !header.complete)
        return {Outcome::Damaged, {}};
    if (decodingCost(header) > memoryBudgetBytes)
        return {Outcome::TooLarge, {}};
    if (header.scans > maxScans)
        return {Outcome::Damaged, {}};

    // Qt's own cap on one image defaults to less than the budget allows.
    const int budgetMegabytes = static_cast<int>(memoryBudgetBytes / (1024 * 1024));
    if (QImageReader::allocationLimit() < budgetMegabytes)
        QImageReader::setAllocationLimit(budgetMegabytes);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only the decoder the content asks for: no other plugin sees these bytes.
    QImageReader reader(&buffer, header.format == Header::Format::Jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("gif"));
    reader.setAutoDetectImageFormat(false);
    // A picture turned a quarter by its EXIF orientation is decoded on its side,
    // so ask for the target turned too; turned upright it fills the target.
    const bool quarterTurn = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    reader.setAutoTransform(true);
    reader.setScaledSize(quarterTurn ? target.transposed() : target);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {Outcome::Damaged, {}};
    if (picture.size() != target)
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {Outcome::Loaded, picture};
}

PictureLoader::Result PictureLoader::loadFile(const QByteArray &path, QSize target)
{
    // Non-blocking, so that a FIFO or a device swapped in under the name cannot
    // hang the program; the descriptor's own status then settles what it is.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {Outcome::Unreadable, {}};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return {Outcome::Unreadable, {}};
    if (status.st_size > maxFileBytes)
        return {Outcome::TooLarge, {}};

    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(status.st_size));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxFileBytes)
                return {Outcome::TooLarge, {}};
            // The file may have grown since fstat; read on to its real end.
            bytes.resize(qMin<qsizetype>(bytes.size() + 64 * 1024, maxFileBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {Outcome::Unreadable, {}};
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return loadBytes(bytes, target);
}

} // namespace ui
