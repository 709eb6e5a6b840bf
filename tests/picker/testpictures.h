#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

// Small JPEG and GIF files made in memory, for fixtures and fuzz seeds.
namespace testpictures {

QImage solid(QSize size, QColor color);
// Left half one color, right half another: shows which way a picture was turned.
QImage halves(QSize size, QColor left, QColor right);

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    bool grayscale = false;
};
QByteArray jpeg(const QImage &image, JpegOptions options);
inline QByteArray jpeg(const QImage &image) { return jpeg(image, JpegOptions{}); }

// A JPEG whose components each have a sequential scan of their own, as libjpeg
// writes it when asked (baseline, not interleaved).
QByteArray jpegWithSeparateScans(const QImage &image);

// The JPEG with bytes put into the middle of its first scan's entropy-coded
// data, or just before its end marker: the damage a stray marker or stray
// bytes do.
QByteArray insertedIntoScan(const QByteArray &jpeg, const QByteArray &bytes);
QByteArray insertedBeforeEnd(const QByteArray &jpeg, const QByteArray &bytes);

// The JPEG with bytes put just before the first marker of that kind (0xE0 for
// the JFIF header, 0xC0 for the frame header), where no segment holds them.
QByteArray insertedBeforeMarker(const QByteArray &jpeg, int marker, const QByteArray &bytes);
// The JPEG with a segment of that marker holding the text, right after its
// start; with a comment (0xFE) in the same place.
QByteArray withSegment(const QByteArray &jpeg, int marker, const QByteArray &body);
inline QByteArray withComment(const QByteArray &jpeg, const QByteArray &text) { return withSegment(jpeg, 0xFE, text); }
// The JPEG with its JFIF header saying it is of that revision.
QByteArray withJfifRevision(const QByteArray &jpeg, int major, int minor);

// Smooth gradients with a few sharp-edged shapes: shows how a picture was scaled.
QImage scene(QSize size);

// The JPEG with an EXIF segment that carries the given orientation (1 to 8).
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation);
// The JPEG with its frame header declaring another size; the data stays as it was.
QByteArray declaringSize(const QByteArray &jpeg, QSize size);

struct GifOptions {
    bool interlaced = false;
    bool version87a = false;   // no extensions at all
    int transparentIndex = -1; // a palette index drawn transparent
    QSize screen = {};         // the logical screen; empty means the first frame's size
    int delayCentiseconds = 10;
    QPoint offset = {};        // where the first frame lies on the screen
    QColor background = {};    // a global color table holding it, as the screen's background
    int pixels = -1;           // code only the first pixels of each frame; its data still ends properly
};
// One frame per image, each with its own color table; animated when there
// are several, looping for ever.
QByteArray gif(const QList<QImage> &frames, GifOptions options);
inline QByteArray gif(const QImage &image) { return gif({image}, GifOptions{}); }

QByteArray png(const QImage &image);

// Writes the bytes to a new file; false when it cannot.
bool write(const QByteArray &path, const QByteArray &bytes);

} // namespace testpictures
