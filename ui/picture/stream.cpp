#include "ui/picture/stream.h"

namespace ui::picture {

Stream::Stream(int fd)
{
    // Unbuffered: each read goes to the descriptor, and QFile reads on
    // until the chunk is full or the file ends.
    m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
}

bool Stream::begin()
{
    m_pending = fill();
    return m_pending;
}

bool Stream::next()
{
    if (m_pending) {
        m_pending = false;
        return true;
    }
    return fill();
}

bool Stream::fill()
{
    m_chunkSize = 0;
    if (m_memory) {
        if (m_memoryDone || m_memory->isEmpty())
            return false;
        m_memoryDone = true;
        m_chunk = reinterpret_cast<const unsigned char *>(m_memory->constData());
        m_chunkSize = m_memory->size();
    } else {
        if (m_failed || overCap())
            return false;
        if (!m_buffer)
            m_buffer = std::make_unique<unsigned char[]>(chunkBytes);
        // Whole chunks but at the end, so that the first holds any signature.
        const qint64 got = m_file.read(reinterpret_cast<char *>(m_buffer.get()), chunkBytes);
        if (got < 0) {
            m_failed = true;
            return false;
        }
        m_chunkSize = got;
        m_chunk = m_buffer.get();
    }
    m_total += m_chunkSize;
    if (m_chunkSize == 0 || overCap())
        return false;
    if (m_chunkSize >= 2) {
        m_last[0] = m_chunk[m_chunkSize - 2];
        m_last[1] = m_chunk[m_chunkSize - 1];
    } else {
        m_last[0] = m_last[1];
        m_last[1] = m_chunk[0];
    }
    return true;
}

Outcome streamOutcome(const Stream &stream, Outcome otherwise)
{
    if (stream.failed())
        return Outcome::Unreadable;
    if (stream.overCap())
        return Outcome::TooLarge;
    return otherwise;
}

} // namespace ui::picture
