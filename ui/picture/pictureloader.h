#pragma once

#include "ui/picture/decoding.h"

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
    // The outcomes, the header and the limits are the decoders' own.
    using Outcome = picture::Outcome;
    using Result = picture::Result;
    using Header = picture::Header;
    static constexpr qint64 maxFileBytes = picture::maxFileBytes;
    static constexpr qint64 memoryBudgetBytes = picture::memoryBudgetBytes;
    static constexpr int maxScans = picture::maxScans;

    // Reads the file by its name as the file system spells it. Never blocks
    // on a FIFO or device: the file is opened without blocking and must be a
    // regular file by the open descriptor's own status.
    static Result loadFile(const QByteArray &path, QSize target);

    // The same checks and decoding for bytes already in memory.
    static Result loadBytes(const QByteArray &bytes, QSize target);

    static Header inspect(const QByteArray &bytes);

    // What decoding the picture the header declares may cost, in bytes.
    static qint64 decodingCost(const Header &header) { return picture::decodingCost(header); }
};

} // namespace ui
