// Writes the picture fuzzer's seed corpus: small pictures of every kind the
// loader meets, each also cut short, and headers that declare huge sizes.
// The same bytes on every run.
#include "testpictures.h"

#include <QDir>
#include <QCoreApplication>

#include <cstdio>

namespace tp = testpictures;

// Takes the seed directory as the first argument and makes each further one an empty directory if
// it is absent. The exit status is 2 without a seed directory, 1 when a directory can't be made or
// a seed isn't written, and 0 only when the full set is written.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED-DIR [EMPTY-DIR...]\n", argv[0]);
        return 2;
    }
    QDir seeds(QString::fromLocal8Bit(argv[1]));
    // The path "." stands for the seed directory itself; mkpath also makes its parents and
    // succeeds when it already exists, so a repeated run works.
    if (!seeds.mkpath(QStringLiteral(".")))
        return 1;
    // The scratch corpus and any other directory the run needs.
    for (int i = 2; i < argc; ++i) {
        if (!QDir().mkpath(QString::fromLocal8Bit(argv[i])))
            return 1;
    }

    const QImage halves = tp::halves({16, 12}, Qt::red, Qt::blue);
    const QImage square = tp::solid({8, 8}, Qt::green);
    const QList<std::pair<const char *, QByteArray>> pictures = {
        {"baseline.jpg", tp::jpeg(halves)},
        {"progressive.jpg", tp::jpeg(halves, {.quality = 75, .progressive = true})},
        {"grayscale.jpg", tp::jpeg(halves, {.grayscale = true})},
        {"onepixel.jpg", tp::jpeg(tp::solid({1, 1}, Qt::white))},
        {"exif-rotated.jpg", tp::withExifOrientation(tp::jpeg(halves), 6)},
        {"plain.gif", tp::gif(halves)},
        {"gif87a.gif", tp::gif({square}, {.version87a = true})},
        {"interlaced.gif", tp::gif({halves}, {.interlaced = true})},
        {"transparent.gif", tp::gif({square}, {.transparentIndex = 0})},
        {"animated.gif", tp::gif({square, tp::solid({8, 8}, Qt::red)}, {})},
        {"stray-marker.jpg", tp::insertedIntoScan(tp::jpeg(halves), QByteArray("\xFF\xE3\xFF\xF0", 4))},
        {"separate-scans.jpg", tp::jpegWithSeparateScans(halves)},
        {"offset-frame.gif",
         tp::gif({square}, {.screen = {20, 16}, .offset = {6, 4}, .background = QColor(Qt::cyan)})},
        {"short-data.gif", tp::gif({halves}, {.interlaced = true, .transparentIndex = 1, .pixels = 50})},
    };
    int written = 0;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        // A failed write doesn't stop the run; it only leaves the count short, which the return
        // value at the end reports.
        written += tp::write(QFile::encodeName(seeds.filePath(name)), bytes) ? 1 : 0;
    };
    for (const auto &[name, bytes] : pictures) {
        write(QString::fromLatin1(name), bytes);
        // The division rounds down, so a 255-byte picture cut to 50 percent keeps its first 127
        // bytes.
        for (int percent : {10, 50, 90})
            write(QStringLiteral("%1-cut%2").arg(QString::fromLatin1(name)).arg(percent), bytes.left(bytes.size() * percent / 100));
    }
    write(QStringLiteral("huge.jpg"), tp::declaringSize(tp::jpeg(square), {65000, 65000}));
    write(QStringLiteral("huge-progressive.jpg"),
          tp::declaringSize(tp::jpeg(square, {.quality = 50, .progressive = true}), {12000, 12000}));
    // 65535 is the largest side the 16-bit size fields of a GIF can hold.
    write(QStringLiteral("huge-screen.gif"), tp::gif({square}, {.screen = {65535, 65535}}));
    write(QStringLiteral("png-named.jpg"), tp::png(square));
    std::printf("%d seeds written\n", written);
    // Each table entry gives four files, the whole picture and three cuts, and the four single
    // writes above come on top: 14 entries make 14 * 4 + 4 = 60. Another single write, or another
    // cut percentage, must be matched here.
    return written == pictures.size() * 4 + 4 ? 0 : 1;
}
