#pragma once

#include <QImage>
#include <QString>

// Test pictures and directories that the benchmarks make for themselves, the
// same bytes on every run.
namespace bench {

// A photograph's statistics without a photograph: broad smooth gradients with
// fine noise on top, so that JPEG compresses it about as well as a camera picture.
QImage photoLike(int width, int height, quint32 seed = 1);

bool writeJpeg(const QString &path, const QImage &image, int quality, bool progressive);

// A single-frame GIF89a with a 256-color palette, LZW-compressed.
bool writeGif(const QString &path, const QImage &image);
// The same for a picture too large to hold as an image here: smooth bands of
// color, made a row at a time, that compress well.
bool writeBandsGif(const QString &path, int width, int height);

// Fills an empty directory with `entries` empty files, `pictures` of them named
// .jpg or .gif in mixed letter case, the rest with other extensions.
bool makeDirectory(const QString &path, int entries, int pictures);

// Fills an empty directory with `count` empty subdirectories.
bool makeSubdirectories(const QString &path, int count);

} // namespace bench
