#pragma once

#include "ui/picture/decoding.h"

#include <QByteArray>
#include <QFile>

#include <memory>

namespace ui::picture {

// The bytes of a picture, a chunk at a time: a file read as it is decoded, or
// bytes already in memory. Nothing is kept once it has been handed on.
class Stream
{
public:
    explicit Stream(const QByteArray &bytes) : m_memory(&bytes) {}
    explicit Stream(int fd);

    // Reads the first chunk without handing it on, so that the format can be
    // told from it; false when there is nothing at all.
    bool begin();
    const unsigned char *chunk() const { return m_chunk; }
    qsizetype chunkSize() const { return m_chunkSize; }

    // Hands on the next chunk; false at the end of the data or on a read error.
    bool next();

    bool failed() const { return m_failed; }
    bool overCap() const { return m_total > maxFileBytes; }
    // The data seen so far ends with a JPEG end-of-image marker.
    bool endsWithEndMarker() const { return m_last[0] == 0xFF && m_last[1] == 0xD9; }

private:
    static constexpr qsizetype chunkBytes = 64 * 1024;

    bool fill();

    const QByteArray *m_memory = nullptr;
    bool m_memoryDone = false;
    QFile m_file;
    std::unique_ptr<unsigned char[]> m_buffer;
    const unsigned char *m_chunk = nullptr;
    qsizetype m_chunkSize = 0;
    bool m_pending = false;
    bool m_failed = false;
    qint64 m_total = 0;
    unsigned char m_last[2] = {0, 0};
};

// What went wrong, when the stream itself is the reason.
Outcome streamOutcome(const Stream &stream, Outcome otherwise);

} // namespace ui::picture
