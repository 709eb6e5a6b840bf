#include "ui/picture/gif.h"

#include "ui/picture/shrinker.h"

#include <QRect>

#include <array>
#include <cstring>
#include <vector>

namespace ui::picture {

namespace {

// GIF, decoded here a row at a time.
//
// Why not giflib (Debian 12's 5.2.1, read row by row with DGifOpen on this
// stream and DGifGetLine into the same canvas and shrinker): measured on the
// same files, it gives the same outcome for every hostile file, every loader
// test and every fuzz seed once its errors are mapped (D_GIF_ERR_IMAGE_DEFECT
// and D_GIF_ERR_EOF_TOO_SOON keep the rows so far; a read error is Damaged),
// and the same memory (0.72 against 0.71 MiB at the peak of a 4000 x 3000
// apply). But:
// - a frame whose minimum code size is 9 to 11 is refused at its image
//   descriptor (D_GIF_ERR_READ_FAILED), where this decoder shows it;
// - when the codes go wrong or stop in the middle of a row, DGifGetLine
//   fails without saying how much of the row it wrote, so that row's decoded
//   pixels are lost, where this decoder keeps them;
// - it is slower: 152 against 138 ms to apply the 4000 x 3000 GIF, 624
//   against 595 ms for the 8192 x 8192 one (bench "apply/photo.gif" and
//   "apply/huge.gif", medians of 7).

class GifReader
{
public:
    explicit GifReader(Stream &stream) : m_stream(stream) {}

    // The next byte, or -1 at the end of the data.
    int byte()
    {
        if (m_at == m_end && !refill())
            return -1;
        return *m_at++;
    }

    bool read(unsigned char *out, qsizetype n)
    {
        while (n > 0) {
            if (m_at == m_end && !refill())
                return false;
            const qsizetype part = qMin<qsizetype>(n, m_end - m_at);
            std::memcpy(out, m_at, size_t(part));
            out += part;
            m_at += part;
            n -= part;
        }
        return true;
    }

    bool skip(qsizetype n)
    {
        while (n > 0) {
            if (m_at == m_end && !refill())
                return false;
            const qsizetype part = qMin<qsizetype>(n, m_end - m_at);
            m_at += part;
            n -= part;
        }
        return true;
    }

    // Skips a chain of data sub-blocks; false when the data ends first.
    bool skipSubBlocks()
    {
        for (;;) {
            const int length = byte();
            if (length < 0)
                return false;
            if (length == 0)
                return true;
            if (!skip(length))
                return false;
        }
    }

private:
    bool refill()
    {
        if (!m_stream.next())
            return false;
        m_at = m_stream.chunk();
        m_end = m_at + m_stream.chunkSize();
        return true;
    }

    Stream &m_stream;
    const unsigned char *m_at = nullptr;
    const unsigned char *m_end = nullptr;
};

int le16(const unsigned char *p)
{
    return p[0] | p[1] << 8;
}

struct GifFrame
{
    QSize canvas;       // what the picture is made on
    QRect rect;         // the first frame on it
    bool interlaced = false;
    int transparent = -1;
    QRgb background = qRgb(0, 0, 0);
    std::array<QRgb, 256> colors{};
    int colorCount = 0;
};

enum class GifStep { Ok, Ended, Bad };

GifStep readColors(GifReader &reader, int flags, std::array<QRgb, 256> &colors, int &count)
{
    if (!(flags & 0x80))
        return GifStep::Ok;
    count = 2 << (flags & 7);
    unsigned char table[256 * 3];
    if (!reader.read(table, 3 * count))
        return GifStep::Ended;
    for (int i = 0; i < count; ++i)
        colors[size_t(i)] = qRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
    return GifStep::Ok;
}

// Reads the logical screen and what comes before the first frame's data,
// which is all the program shows.
GifStep readGifHeader(GifReader &reader, Header &header, GifFrame &frame)
{
    unsigned char screen[13];
    if (!reader.read(screen, sizeof screen))
        return GifStep::Ended;
    const QSize screenSize(le16(screen + 6), le16(screen + 8));
    std::array<QRgb, 256> global{};
    int globalCount = 0;
    if (readColors(reader, screen[10], global, globalCount) != GifStep::Ok)
        return GifStep::Ended;
    for (;;) {
        const int kind = reader.byte();
        if (kind < 0)
            return GifStep::Ended;
        if (kind == 0x21) {
            const int label = reader.byte();
            if (label < 0)
                return GifStep::Ended;
            if (label == 0xF9) {
                // Graphic control: the last one before the frame says what is transparent.
                const int length = reader.byte();
                if (length < 0)
                    return GifStep::Ended;
                unsigned char control[255];
                if (!reader.read(control, length))
                    return GifStep::Ended;
                if (length >= 4)
                    frame.transparent = (control[0] & 1) ? control[3] : -1;
                if (length == 0)
                    continue;
            }
            if (!reader.skipSubBlocks())
                return GifStep::Ended;
        } else if (kind == 0x2C) {
            unsigned char descriptor[9];
            if (!reader.read(descriptor, sizeof descriptor))
                return GifStep::Ended;
            frame.rect = QRect(le16(descriptor), le16(descriptor + 2), le16(descriptor + 4), le16(descriptor + 6));
            frame.interlaced = descriptor[8] & 0x40;
            // The picture is made on the screen, or on the frame's extent when
            // the screen declares none; the larger of both bounds the cost.
            const QSize extent(frame.rect.x() + frame.rect.width(), frame.rect.y() + frame.rect.height());
            header.size = screenSize.expandedTo(extent);
            frame.canvas = screenSize.isEmpty() ? extent : screenSize;
            if (header.size.isEmpty() || frame.canvas.isEmpty())
                return GifStep::Bad;
            if (screen[11] < globalCount)
                frame.background = global[screen[11]];
            frame.colors = global;
            frame.colorCount = globalCount;
            if (readColors(reader, descriptor[8], frame.colors, frame.colorCount) != GifStep::Ok)
                return GifStep::Ended;
            return GifStep::Ok;
        } else {
            return GifStep::Bad; // the trailer or garbage before any frame
        }
    }
}

// Makes canvas rows from the first frame's pixels as they are decoded and
// hands them to the shrinker.
class GifCanvas
{
public:
    GifCanvas(const GifFrame &frame, Shrinker &shrinker)
        : m_frame(frame),
          m_shrinker(shrinker),
          m_background(frame.transparent >= 0 ? QRgb(0) : frame.background),
          m_unwritten(frame.transparent >= 0 ? QRgb(0) : qRgb(0, 0, 0)),
          m_indices(size_t(frame.rect.width())),
          m_row(size_t(frame.canvas.width())),
          m_delivered(size_t(frame.rect.height()))
    {
        // The rows above and below the frame hold the background alone.
        for (int y = 0; y < frame.canvas.height(); ++y) {
            if (y < frame.rect.top() || y >= frame.rect.top() + frame.rect.height())
                m_shrinker.addUniformRow(y, m_background);
        }
        m_line = frame.rect.height() > 0 && frame.rect.width() > 0 ? 0 : -1;
    }

    bool full() const { return m_line < 0; }

    void put(unsigned char index)
    {
        m_indices[size_t(m_filled++)] = index;
        if (m_filled == m_frame.rect.width()) {
            deliver(m_line, m_filled);
            m_filled = 0;
            advance();
        }
    }

    // The rows the data did not reach keep the pixels written so far.
    void finish()
    {
        if (m_line >= 0 && m_filled > 0)
            deliver(m_line, m_filled);
        for (int line = 0; line < m_frame.rect.height(); ++line) {
            if (!m_delivered[size_t(line)])
                deliver(line, 0);
        }
    }

private:
    void advance()
    {
        if (!m_frame.interlaced) {
            m_line = m_line + 1 < m_frame.rect.height() ? m_line + 1 : -1;
            return;
        }
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        m_line += steps[m_pass];
        while (m_line >= m_frame.rect.height()) {
            if (++m_pass == 4) {
                m_line = -1;
                return;
            }
            m_line = starts[m_pass];
        }
    }

    void deliver(int line, int written)
    {
        if (m_delivered[size_t(line)])
            return;
        m_delivered[size_t(line)] = true;
        const int y = m_frame.rect.top() + line;
        if (y >= m_frame.canvas.height())
            return;
        const int left = m_frame.rect.left();
        if (left >= m_frame.canvas.width() || (written == 0 && m_unwritten == m_background)) {
            m_shrinker.addUniformRow(y, m_background);
            return;
        }
        std::fill(m_row.begin(), m_row.end(), m_background);
        const int right = qMin(m_frame.canvas.width(), left + m_frame.rect.width());
        for (int x = left; x < right; ++x) {
            const int i = x - left;
            if (i >= written) {
                m_row[size_t(x)] = m_unwritten;
                continue;
            }
            const int index = m_indices[size_t(i)];
            if (index == m_frame.transparent)
                m_row[size_t(x)] = 0;
            else
                m_row[size_t(x)] = index < m_frame.colorCount ? m_frame.colors[size_t(index)] : qRgb(0, 0, 0);
        }
        m_shrinker.addRow(y, m_row.data());
    }

    const GifFrame &m_frame;
    Shrinker &m_shrinker;
    QRgb m_background;
    QRgb m_unwritten;
    std::vector<unsigned char> m_indices; // the frame's line being decoded
    std::vector<QRgb> m_row;              // a canvas row
    std::vector<bool> m_delivered;        // the frame's lines handed on
    int m_line = 0;                       // the frame's line being decoded, -1 when all are
    int m_filled = 0;
    int m_pass = 0;
};

// Decodes the LZW data of the first frame into the canvas. Ended when the
// data stops before its sub-blocks do; a frame whose codes stop early or go
// wrong keeps what it has, as decoders show such frames.
GifStep decodeGifFrame(GifReader &reader, GifCanvas &canvas)
{
    const int minimum = reader.byte();
    if (minimum < 0)
        return GifStep::Ended;
    if (minimum < 1 || minimum > 11)
        return GifStep::Bad;

    int blockLeft = 0;
    bool blocksEnded = false; // the sub-blocks' terminator was read
    bool dataEnded = false;   // the file ended inside them
    auto nextByte = [&]() -> int {
        if (blockLeft == 0) {
            const int length = reader.byte();
            if (length <= 0) {
                (length == 0 ? blocksEnded : dataEnded) = true;
                return -1;
            }
            blockLeft = length;
        }
        const int b = reader.byte();
        if (b < 0) {
            dataEnded = true;
            return -1;
        }
        --blockLeft;
        return b;
    };

    constexpr int maxCodes = 4096;
    std::array<quint16, maxCodes> prefix{};
    std::array<unsigned char, maxCodes> suffix{};
    std::array<unsigned char, maxCodes> first{};
    std::array<unsigned char, maxCodes + 1> stack{};
    const int clear = 1 << minimum;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        suffix[size_t(i)] = static_cast<unsigned char>(i);
        first[size_t(i)] = static_cast<unsigned char>(i);
    }
    int width = minimum + 1;
    int next = end + 1;
    int previous = -1;
    quint32 bits = 0;
    int bitCount = 0;

    while (!canvas.full()) {
        while (bitCount < width) {
            const int b = nextByte();
            if (b < 0)
                break;
            bits |= quint32(b) << bitCount;
            bitCount += 8;
        }
        if (bitCount < width)
            break;
        const int code = int(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;
        if (code == clear) {
            width = minimum + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            if (code >= clear)
                break; // a code before any is defined
            canvas.put(static_cast<unsigned char>(code));
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= maxCodes))
            break; // a code not yet defined: the data goes wrong here
        // A code just being defined is the previous string and its first byte.
        const int known = code < next ? code : previous;
        int depth = 0;
        if (code == next)
            stack[size_t(depth++)] = first[size_t(previous)];
        for (int c = known;; c = prefix[size_t(c)]) {
            stack[size_t(depth++)] = suffix[size_t(c)];
            if (c < clear)
                break;
        }
        if (next < maxCodes) {
            prefix[size_t(next)] = static_cast<quint16>(previous);
            suffix[size_t(next)] = stack[size_t(depth - 1)];
            first[size_t(next)] = first[size_t(previous)];
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        while (depth > 0 && !canvas.full())
            canvas.put(stack[size_t(--depth)]);
        previous = code;
    }
    canvas.finish();
    if (dataEnded)
        return GifStep::Ended;
    // The rest of the frame's data must be there too, to its terminator.
    if (!blocksEnded && !(reader.skip(blockLeft) && reader.skipSubBlocks()))
        return GifStep::Ended;
    return GifStep::Ok;
}

} // namespace

Result loadGif(Stream &stream, QSize target)
{
    GifReader reader(stream);
    Header header;
    header.format = Header::Format::Gif;
    GifFrame frame;
    const GifStep step = readGifHeader(reader, header, frame);
    if (step != GifStep::Ok)
        return {streamOutcome(stream, Outcome::Damaged), {}};
    if (decodingCost(header) > memoryBudgetBytes)
        return {Outcome::TooLarge, {}};
    Shrinker shrinker(frame.canvas, target, frame.transparent >= 0);
    if (!shrinker.isValid())
        return {Outcome::TooLarge, {}};
    GifCanvas canvas(frame, shrinker);
    if (decodeGifFrame(reader, canvas) != GifStep::Ok || stream.failed() || stream.overCap())
        return {streamOutcome(stream, Outcome::Damaged), {}};
    return {Outcome::Loaded, toTarget(shrinker.take(), target)};
}

void inspectGif(Stream &stream, Header &header)
{
    GifReader reader(stream);
    GifFrame frame;
    if (readGifHeader(reader, header, frame) == GifStep::Ended)
        header.size = {};
}

} // namespace ui::picture
