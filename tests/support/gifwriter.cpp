/*
 * Builds GIF byte streams in memory. A file goes out strictly in order: header, color table,
 * optional loop extension, then for each frame its optional control extension, descriptor and
 * compressed pixels, and a trailer. Pixels pass through the LZW coder, whose string table lives
 * for one call, and its output is cut into length-prefixed blocks. Arguments are not validated, so
 * odd values reach the bytes as given, masked to their field's width.
 */
#include "gifwriter.h"

#include <QColor>

namespace gifwriter {

namespace {

// The string table as an open-addressed hash of (prefix, index) pairs.
class LzwTable
{
public:
    explicit LzwTable(int end) : m_first(end + 1) { reset(); }

    void reset()
    {
        m_keys.assign(hashSize, -1);
        m_codes.assign(hashSize, 0);
        m_next = m_first;
    }

    int next() const { return m_next; }

    int find(int prefix, int c) const
    {
        const int key = prefix << 8 | c;
        // Linear probing from the home slot. The loop ends because lzw stops adding at code 4096,
        // which leaves empty slots among the 8191.
        for (int s = slot(prefix, c);; s = (s + 1) % hashSize) {
            if (m_keys[size_t(s)] == key)
                return m_codes[size_t(s)];
            if (m_keys[size_t(s)] < 0)
                return -1;
        }
    }

    // The pair must be absent, as after a failed find; a duplicate would take a second slot and
    // use up a code. Nothing is removed singly, so a probe run never gets a gap that would hide
    // later keys.
    void add(int prefix, int c)
    {
        int s = slot(prefix, c);
        while (m_keys[size_t(s)] >= 0)
            s = (s + 1) % hashSize;
        m_keys[size_t(s)] = prefix << 8 | c;
        m_codes[size_t(s)] = m_next++;
    }

private:
    static constexpr int hashSize = 8191; // prime, twice the table

    static int slot(int prefix, int c) { return int((unsigned(prefix) << 8 ^ unsigned(c) * 40503u) % hashSize); }

    int m_first;
    std::vector<int> m_keys;
    std::vector<int> m_codes;
    int m_next = 0;
};

QByteArray subBlocks(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 255 + 2);
    // 600 bytes become blocks of 255, 255 and 90. Empty data gives just the zero-length
    // terminator.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray part = data.mid(at, 255);
        out.append(char(part.size()));
        out.append(part);
    }
    out.append('\0');
    return out;
}

void put8(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
}

void put16(QByteArray &out, int v)
{
    put8(out, v);
    put8(out, v >> 8);
}

} // namespace

QByteArray lzw(const std::vector<unsigned char> &indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    const int firstWidth = minCodeSize + 1;
    QByteArray out;
    quint32 acc = 0;
    int bits = 0;
    int width = firstWidth;
    // Fewer than 8 bits remain between calls, so with a 12-bit code at most 19 of the 32 are in
    // use.
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            out.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    LzwTable table(end);
    put(clear);
    // Without pixels only clear and end are written: at minCodeSize 2 these are 4 and 5 in 3 bits
    // each, packed as the byte 0x2C.
    if (!indices.empty()) {
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const int c = indices[i];
            const int found = table.find(prefix, c);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            put(prefix);
            if (table.next() < 4096) {
                table.add(prefix, c);
                // The decoder adds its entry one code later, so it widens its
                // codes once the entry before this one no longer fits.
                if (table.next() > (1 << width) && width < 12)
                    ++width;
            } else {
                // The clear code still goes out at the old width; the decoder returns to the first
                // width only after reading it.
                put(clear);
                table.reset();
                width = firstWidth;
            }
            prefix = c;
        }
        put(prefix);
    }
    put(end);
    if (bits > 0)
        out.append(char(acc & 0xFF));
    return out;
}

QByteArray gif(const char *version, QSize screen, const std::vector<QRgb> &palette, const std::vector<Frame> &frames,
               bool loop)
{
    // Smallest depth whose table holds the palette: 5 colors give depth 3 and 8 entries. A single
    // color still gets depth 1, the smallest table GIF can state.
    int depth = 1;
    while ((1 << depth) < int(palette.size()))
        ++depth;
    QByteArray out = QByteArray("GIF") + version;
    put16(out, screen.width());
    put16(out, screen.height());
    put8(out, 0x80 | ((depth - 1) << 4) | (depth - 1));
    put8(out, 0); // background index
    put8(out, 0); // square pixels
    for (int i = 0; i < (1 << depth); ++i) {
        const QRgb c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        put8(out, qRed(c));
        put8(out, qGreen(c));
        put8(out, qBlue(c));
    }
    if (loop) {
        out += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        put16(out, 0);
        put8(out, 0);
    }
    for (const Frame &f : frames) {
        if (qstrcmp(version, "89a") == 0 && (f.delay || f.transparent >= 0)) {
            out += QByteArray("\x21\xF9\x04", 3);
            // Bit 0 says that the transparent index counts. 0x08 is disposal method 2, which
            // restores the frame's area to the background before the next one.
            put8(out, (f.transparent >= 0 ? 1 : 0) | (frames.size() > 1 ? 0x08 : 0));
            put16(out, f.delay);
            put8(out, qMax(0, f.transparent));
            put8(out, 0);
        }
        put8(out, 0x2C);
        put16(out, f.rect.x());
        put16(out, f.rect.y());
        put16(out, f.rect.width());
        put16(out, f.rect.height());
        put8(out, f.interlaced ? 0x40 : 0);
        std::vector<unsigned char> rows;
        const int w = f.rect.width();
        if (f.interlaced) {
            // Interlaced rows are stored in four passes: a frame 8 rows high is sent as 0, 4, 2,
            // 6, 1, 3, 5, 7.
            const int starts[] = {0, 4, 2, 1};
            const int steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < f.rect.height(); y += steps[pass])
                    rows.insert(rows.end(), f.indices.begin() + y * w, f.indices.begin() + (y + 1) * w);
        }
        // GIF does not allow a code size below 2, so a two-color image also uses 2.
        const int minCodeSize = qMax(2, depth);
        put8(out, minCodeSize);
        out += subBlocks(lzw(f.interlaced ? rows : f.indices, minCodeSize));
    }
    put8(out, 0x3B);
    return out;
}

} // namespace gifwriter
