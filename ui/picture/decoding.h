#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace ui::picture {

// What every decoder of a picture gives and keeps to.

enum class Outcome {
    Loaded,
    Unreadable,   // missing, not a regular file, no permission, read error
    NotAPicture,  // neither JPEG nor GIF content, whatever the name says
    Damaged,      // JPEG or GIF content that does not decode completely
    TooLarge,     // the file or its decoding would pass the limits
};

struct Result {
    Outcome outcome = Outcome::Unreadable;
    QImage picture; // exactly the target size when loaded, else null
};

// What the headers of a JPEG (up to its first scan) or a GIF (up to its
// first frame's descriptor) declare, read without decoding.
struct Header {
    enum class Format { Unknown, Jpeg, Gif } format = Format::Unknown;
    QSize size;             // what the decoder will have to produce
    int components = 0;     // JPEG colour components
    // A JPEG decoded over several scans (progressive, or its components in
    // scans of their own): libjpeg keeps every coefficient of the picture.
    bool progressive = false;
};

// Files above this are not read at all: far beyond any photograph's JPEG.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// What decoding may cost at most. A progressive JPEG keeps every DCT
// coefficient of the whole picture in memory however small the output.
constexpr qint64 memoryBudgetBytes = 256 * 1024 * 1024;
// Far more scans than encoders write (libjpeg's progressive default has 10);
// each one walks the whole picture again, so they bound the decoding time.
constexpr int maxScans = 100;

// What decoding the picture the header declares may cost, in bytes.
qint64 decodingCost(const Header &header);

} // namespace ui::picture
