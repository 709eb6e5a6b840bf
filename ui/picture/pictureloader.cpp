#include "ui/picture/pictureloader.h"

#include "ui/picture/gif.h"
#include "ui/picture/jpeg.h"
#include "ui/picture/stream.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

using Header = PictureLoader::Header;
using Outcome = PictureLoader::Outcome;

Header::Format formatOf(const picture::Stream &stream)
{
    const unsigned char *p = stream.chunk();
    const qsizetype n = stream.chunkSize();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xD8)
        return Header::Format::Jpeg;
    if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return Header::Format::Gif;
    return Header::Format::Unknown;
}

PictureLoader::Result load(picture::Stream &stream, QSize target)
{
    if (target.isEmpty())
        return {Outcome::TooLarge, {}};
    if (!stream.begin())
        return {picture::streamOutcome(stream, Outcome::NotAPicture), {}};
    switch (formatOf(stream)) {
    case Header::Format::Jpeg:
        return picture::loadJpeg(stream, target);
    case Header::Format::Gif:
        return picture::loadGif(stream, target);
    case Header::Format::Unknown:
        break;
    }
    return {Outcome::NotAPicture, {}};
}

} // namespace

Header PictureLoader::inspect(const QByteArray &bytes)
{
    picture::Stream stream(bytes);
    Header header;
    if (!stream.begin())
        return header;
    header.format = formatOf(stream);
    if (header.format == Header::Format::Jpeg)
        picture::inspectJpeg(stream, header);
    else if (header.format == Header::Format::Gif)
        picture::inspectGif(stream, header);
    return header;
}

PictureLoader::Result PictureLoader::loadBytes(const QByteArray &bytes, QSize target)
{
    picture::Stream stream(bytes);
    return load(stream, target);
}

PictureLoader::Result PictureLoader::loadFile(const QByteArray &path, QSize target)
{
    // Non-blocking, so that a FIFO or a device swapped in under the name cannot
    // hang the program; the descriptor's own status then settles what it is.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {Outcome::Unreadable, {}};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return {Outcome::Unreadable, {}};
    if (status.st_size > maxFileBytes)
        return {Outcome::TooLarge, {}};
    // The file is read on as it is decoded, to its real end if it has grown
    // since; the stream stops at the cap.
    picture::Stream stream(fd);
    return load(stream, target);
}

} // namespace ui
