#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace ui {

// Loads a JPEG or GIF picture stretched to a given size, within a bounded
// amount of time and memory, whatever the file holds. The picture file is the
// program's only outside input, so nothing in it is trusted: the format is
// decided from the content, and the size the header declares is checked
// against the memory budget before any decoding starts.
//
// The file is decoded as it is read, never held whole: rows are shrunk into
// the picture shown as they come, so the memory used follows the target size,
// not the size stored in the file.
class PictureLoader
{
public:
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
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
    // What decoding may cost at most. A progressive JPEG keeps every DCT
    // coefficient of the whole picture in memory however small the output.
    static constexpr qint64 memoryBudgetBytes = 256 * 1024 * 1024;
    // Far more scans than encoders write (libjpeg's progressive default has 10);
    // each one walks the whole picture again, so they bound the decoding time.
    static constexpr int maxScans = 100;

    // Reads the file by its name as the file system spells it. Never blocks
    // on a FIFO or device: the file is opened without blocking and must be a
    // regular file by the open descriptor's own status.
    static Result loadFile(const QByteArray &path, QSize target);

    // The same checks and decoding for bytes already in memory.
    static Result loadBytes(const QByteArray &bytes, QSize target);

    static Header inspect(const QByteArray &bytes);

    // What decoding the picture the header declares may cost, in bytes.
    static qint64 decodingCost(const Header &header);
};

} // namespace ui
