/*
 * Makes the benchmarks' pictures and directories from arithmetic alone, so that equal arguments
 * give equal pixels and names. photoLike fills an image from sine and cosine tables plus seeded
 * noise, and writeJpeg encodes what it is given. Both GIF writers turn colors into palette indices
 * with cubeIndex and hand them to writeGifIndices, whose palette has to match that numbering. The
 * directory makers stop at the first failure and leave behind what they had created.
 */
#include "fixtures.h"

#include "gifwriter.h"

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
    // Must not start at zero, since shifts and xors of zero stay zero.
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
            // One number serves all three channels: bits 0 to 5, 6 to 11 and 12 to 17 each give a
            // grain of -32 to 31. The draws follow row order, so changing the loops changes the
            // picture.
            const quint32 n = noise.next();
            // Grain of up to +-32 levels per channel, as sensor noise and texture give;
            // it brings a 24-megapixel picture at quality 90 to about 11 MB.
            const int r = 128 + across[x][0] + down[y][0] + int(n & 63) - 32;
            const int g = 128 + across[x][1] + down[y][1] + int((n >> 6) & 63) - 32;
            const int b = 128 + across[x][2] + down[y][2] + int((n >> 12) & 63) - 32;
            // The sums can leave the byte range: red is bounded only by 128 - 70 - 40 - 32 = -14
            // and 128 + 70 + 40 + 31 = 269.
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

// The palette is a 6 x 7 x 6 color cube (252 entries) and four grays.
uchar cubeIndex(int r, int g, int b)
{
    // Rounds each channel to its nearest level and numbers the cube with red weighing 42, green 6
    // and blue 1. For (200, 100, 50) the levels are 4, 2 and 1, so the index is 168 + 12 + 1 =
    // 181, which cubePalette holds as (204, 85, 51). White gives 251, so the four grays are never
    // chosen.
    return uchar((r + 25) / 51 * 42 + (g * 6 + 127) / 255 * 6 + (b + 25) / 51);
}

const std::vector<QRgb> &cubePalette()
{
    static const std::vector<QRgb> palette = [] {
        std::vector<QRgb> colors;
        for (int i = 0; i < 252; ++i)
            colors.push_back(qRgb(i / 42 * 51, i / 6 % 7 * 255 / 6, i % 6 * 51));
        for (int i = 252; i < 256; ++i) {
            const int g = (i - 252) * 64 + 32;
            colors.push_back(qRgb(g, g, g));
        }
        return colors;
    }();
    return palette;
}

bool writeGifIndices(const QString &path, int w, int h, std::vector<uchar> pixels)
{
    // A GIF stores its width and height in 16 bits each.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return false;
    gifwriter::Frame frame;
    frame.rect = QRect(0, 0, w, h);
    frame.indices = std::move(pixels);
    const QByteArray out = gifwriter::gif("89a", {w, h}, cubePalette(), {frame});

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(out) == out.size();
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
    return writeGifIndices(path, w, h, std::move(pixels));
}

bool writeBandsGif(const QString &path, int width, int height)
{
    std::vector<uchar> pixels;
    // One byte a pixel is held: 8192 x 8192 takes 64 MiB, against 256 MiB as a 32-bit image.
    pixels.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(cubeIndex(255 * x / width, 255 * y / height, (x + y) / 97 % 2 * 255));
    }
    return writeGifIndices(path, width, height, std::move(pixels));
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
        // The count is tested too because the division rounds down: 10 entries with 3 pictures
        // give a step of 3, and entry 9 would otherwise be a fourth picture.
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
        // mkdir fails on a name that exists, so a repeated call for a filled directory returns
        // false.
        if (::mkdir(name.constData(), 0755) != 0)
            return false;
    }
    return true;
}

} // namespace bench
