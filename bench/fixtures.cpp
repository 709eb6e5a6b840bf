#include "fixtures.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImageWriter>

#include <array>
#include <cmath>
#include <fcntl.h>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// xorshift32: fast and the same everywhere.
struct Noise
{
    quint32 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

int clamp8(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

QImage photoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Separable gradients: one table per axis and channel keeps 24 megapixels quick.
    std::vector<std::array<int, 3>> across(width), down(height);
    const double pi = std::numbers::pi;
    for (int x = 0; x < width; ++x) {
        const double u = double(x) / width;
        across[x] = {int(70 * std::sin(2 * pi * u * 1.3)), int(55 * std::cos(2 * pi * u * 0.7 + 1)),
                     int(40 * std::sin(2 * pi * u * 2.1 + 2))};
    }
    for (int y = 0; y < height; ++y) {
        const double v = double(y) / height;
        down[y] = {int(40 * std::cos(2 * pi * v * 0.9)), int(50 * std::sin(2 * pi * v * 1.7 + 0.5)),
                   int(60 * std::cos(2 * pi * v * 1.1 + 3))};
    }
    Noise noise{seed * 2654435761u + 12345u};
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 n = noise.next();
            // Grain of up to +-32 levels per channel, as sensor noise and texture give;
            // it brings a 24-megapixel picture at quality 90 to about 11 MB.
            const int r = 128 + across[x][0] + down[y][0] + int(n & 63) - 32;
            const int g = 128 + across[x][1] + down[y][1] + int((n >> 6) & 63) - 32;
            const int b = 128 + across[x][2] + down[y][2] + int((n >> 12) & 63) - 32;
            line[x] = qRgb(clamp8(r), clamp8(g), clamp8(b));
        }
    }
    return image;
}

bool writeJpeg(const QString &path, const QImage &image, int quality, bool progressive)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image);
}

namespace {

// LZW as GIF uses it: variable code width from 9 to 12 bits, a clear code
// whenever the table is full, bits packed least significant first.
class LzwWriter
{
public:
    explicit LzwWriter(std::vector<uchar> &out) : m_out(out) { reset(); }

    void encode(const std::vector<uchar> &pixels)
    {
        put(clearCode);
        if (pixels.empty()) {
            put(endCode);
            flush();
            return;
        }
        int prefix = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            const int c = pixels[i];
            const int found = lookup(prefix, c);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            put(prefix);
            if (m_next < 4096) {
                insert(prefix, c, m_next++);
                // The decoder widens one code later than the encoder adds it.
                if (m_next > (1 << m_width) && m_width < 12)
                    ++m_width;
            } else {
                put(clearCode);
                reset();
            }
            prefix = c;
        }
        put(prefix);
        put(endCode);
        flush();
    }

private:
    static constexpr int clearCode = 256;
    static constexpr int endCode = 257;
    static constexpr int hashSize = 8191; // prime, twice the table

    void reset()
    {
        m_keys.assign(hashSize, -1);
        m_codes.assign(hashSize, 0);
        m_next = 258;
        m_width = 9;
    }

    int slot(int prefix, int c) const { return int((unsigned(prefix) << 8 ^ unsigned(c) * 40503u) % hashSize); }

    int lookup(int prefix, int c) const
    {
        const int key = prefix << 8 | c;
        for (int s = slot(prefix, c);; s = (s + 1) % hashSize) {
            if (m_keys[s] == key)
                return m_codes[s];
            if (m_keys[s] < 0)
                return -1;
        }
    }

    void insert(int prefix, int c, int code)
    {
        int s = slot(prefix, c);
        while (m_keys[s] >= 0)
            s = (s + 1) % hashSize;
        m_keys[s] = prefix << 8 | c;
        m_codes[s] = code;
    }

    void put(int code)
    {
        m_bits |= quint32(code) << m_count;
        m_count += m_width;
        while (m_count >= 8) {
            m_out.push_back(uchar(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }

    void flush()
    {
        if (m_count > 0)
            m_out.push_back(uchar(m_bits & 0xff));
        m_bits = 0;
        m_count = 0;
    }

    std::vector<uchar> &m_out;
    std::vector<int> m_keys;
    std::vector<int> m_codes;
    int m_next = 258;
    int m_width = 9;
    quint32 m_bits = 0;
    int m_count = 0;
};

void put16(std::vector<uchar> &out, int v)
{
    out.push_back(uchar(v & 0xff));
    out.push_back(uchar(v >> 8 & 0xff));
}

} // namespace

namespace {

// The palette is a 6 x 7 x 6 color cube (252 entries) and four grays.
uchar cubeIndex(int r, int g, int b)
{
    return uchar((r + 25) / 51 * 42 + (g * 6 + 127) / 255 * 6 + (b + 25) / 51);
}

bool writeGifIndices(const QString &path, int w, int h, const std::vector<uchar> &pixels)
{
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return false;
    std::vector<uchar> out;
    const char magic[] = "GIF89a";
    out.insert(out.end(), magic, magic + 6);
    put16(out, w);
    put16(out, h);
    out.push_back(0xF7); // global color table of 256 entries, 8 bits per primary
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        if (i < 252) {
            out.push_back(uchar(i / 42 * 51));
            out.push_back(uchar(i / 6 % 7 * 255 / 6));
            out.push_back(uchar(i % 6 * 51));
        } else {
            const uchar g = uchar((i - 252) * 64 + 32);
            out.insert(out.end(), {g, g, g});
        }
    }
    out.push_back(0x2C); // image descriptor
    put16(out, 0);
    put16(out, 0);
    put16(out, w);
    put16(out, h);
    out.push_back(0);
    out.push_back(8); // minimum code size

    std::vector<uchar> codes;
    LzwWriter(codes).encode(pixels);
    for (size_t i = 0; i < codes.size(); i += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - i);
        out.push_back(uchar(n));
        out.insert(out.end(), codes.begin() + long(i), codes.begin() + long(i + n));
    }
    out.push_back(0); // end of the image data
    out.push_back(0x3B);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(reinterpret_cast<const char *>(out.data()), qint64(out.size())) == qint64(out.size());
}

} // namespace

bool writeGif(const QString &path, const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<uchar> pixels;
    pixels.reserve(size_t(w) * size_t(h));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            pixels.push_back(cubeIndex(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
    return writeGifIndices(path, w, h, pixels);
}

bool writeBandsGif(const QString &path, int width, int height)
{
    std::vector<uchar> pixels;
    pixels.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(cubeIndex(255 * x / width, 255 * y / height, (x + y) / 97 % 2 * 255));
    }
    return writeGifIndices(path, width, height, pixels);
}

bool makeDirectory(const QString &path, int entries, int pictures)
{
    if (!QDir().mkpath(path))
        return false;
    static const char *const pictureExt[] = {".jpg", ".GIF", ".Jpg", ".gif", ".JPG", ".gIf"};
    static const char *const otherExt[] = {".txt", ".jpeg", ".png", ".bmp", ".html", ".c", ".gifx", ""};
    const QByteArray dir = QFile::encodeName(path);
    // Spread the pictures among the other names, as they would lie in a real directory.
    const int every = pictures > 0 ? entries / pictures : entries + 1;
    int madePictures = 0;
    for (int i = 0; i < entries; ++i) {
        const bool picture = madePictures < pictures && i % every == 0;
        const char *ext = picture ? pictureExt[madePictures % 6] : otherExt[i % 8];
        madePictures += picture ? 1 : 0;
        const QByteArray name = dir + "/entry" + QByteArray::number(i).rightJustified(6, '0') + ext;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return madePictures == pictures;
}

bool makeSubdirectories(const QString &path, int count)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray dir = QFile::encodeName(path);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = dir + "/folder" + QByteArray::number(i).rightJustified(6, '0');
        if (::mkdir(name.constData(), 0755) != 0)
            return false;
    }
    return true;
}

} // namespace bench
