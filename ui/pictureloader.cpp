#include "ui/pictureloader.h"

#include <QFile>
#include <QTransform>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace ui {

namespace {

using Header = PictureLoader::Header;
using Outcome = PictureLoader::Outcome;

// The bytes of a picture, a chunk at a time: a file read as it is decoded, or
// bytes already in memory. Nothing is kept once it has been handed on.
class Stream
{
public:
    explicit Stream(const QByteArray &bytes) : m_memory(&bytes) {}
    explicit Stream(int fd)
    {
        // Unbuffered: each read goes to the descriptor, and QFile reads on
        // until the chunk is full or the file ends.
        m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    }

    // Reads the first chunk without handing it on, so that the format can be
    // told from it; false when there is nothing at all.
    bool begin()
    {
        m_pending = fill();
        return m_pending;
    }
    const unsigned char *chunk() const { return m_chunk; }
    qsizetype chunkSize() const { return m_chunkSize; }

    // Hands on the next chunk; false at the end of the data or on a read error.
    bool next()
    {
        if (m_pending) {
            m_pending = false;
            return true;
        }
        return fill();
    }

    bool failed() const { return m_failed; }
    bool overCap() const { return m_total > PictureLoader::maxFileBytes; }
    // The data seen so far ends with a JPEG end-of-image marker.
    bool endsWithEndMarker() const { return m_last[0] == 0xFF && m_last[1] == 0xD9; }

private:
    static constexpr qsizetype chunkBytes = 64 * 1024;

    bool fill()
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

// Shrinks a picture to at most the target size by averaging areas, a row at a
// time and in any order of rows (an interlaced GIF sends its rows in four
// passes). Only the target rows that have begun and are not yet complete are
// held, beside the picture being made.
class Shrinker
{
public:
    // Rows of `from` become a picture of `from` bounded by `target`.
    Shrinker(QSize from, QSize target, bool alpha)
        : m_from(from),
          m_to(qMin(from.width(), target.width()), qMin(from.height(), target.height())),
          m_picture(m_to, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32),
          m_line(size_t(m_to.width()) * 4),
          m_fixed((from.height() + m_to.height() - 1) / qMax(m_to.height(), 1) + 1 <= 255),
          m_rows(m_fixed ? 0 : size_t(m_to.height())),
          m_fixedRows(m_fixed ? size_t(m_to.height()) : 0),
          m_remaining(size_t(m_to.height()), quint32(from.height()))
    {
    }

    bool isValid() const { return !m_picture.isNull(); }

    // One row of premultiplied ARGB pixels, from.width() of them; each row once.
    void addRow(int y, const QRgb *pixels)
    {
        const qint64 fromWidth = m_from.width();
        const qint64 toWidth = m_to.width();
        const float across = 1.0f / float(fromWidth);
        std::fill(m_line.begin(), m_line.end(), 0.0f);
        // Source pixel x covers [x·toWidth, (x+1)·toWidth), target pixel X covers
        // [X·fromWidth, (X+1)·fromWidth): each source pixel falls on one or two.
        qint64 target = 0;
        qint64 boundary = fromWidth;
        for (qint64 x = 0, start = 0; x < fromWidth; ++x, start += toWidth) {
            if (start >= boundary) {
                ++target;
                boundary += fromWidth;
            }
            const QRgb p = pixels[x];
            const float channel[4] = {float(qRed(p)), float(qGreen(p)), float(qBlue(p)), float(qAlpha(p))};
            const qint64 first = qMin(start + toWidth, boundary) - start;
            float *out = &m_line[size_t(target) * 4];
            const float w0 = float(first) * across;
            for (int c = 0; c < 4; ++c)
                out[c] += channel[c] * w0;
            if (first < toWidth) {
                const float w1 = float(toWidth - first) * across;
                for (int c = 0; c < 4; ++c)
                    out[4 + c] += channel[c] * w1;
            }
        }
        addLine(y);
    }

    // A row of one color alone, as a GIF's background is: it shrinks to itself.
    void addUniformRow(int y, QRgb color)
    {
        const float channel[4] = {float(qRed(color)), float(qGreen(color)), float(qBlue(color)), float(qAlpha(color))};
        for (size_t i = 0; i < m_line.size(); ++i)
            m_line[i] = channel[i % 4];
        addLine(y);
    }

    // The picture made; rows that never came stay black or transparent.
    QImage take()
    {
        for (int row = 0; row < m_to.height(); ++row) {
            if (m_remaining[size_t(row)] != 0)
                finish(row);
        }
        return std::move(m_picture);
    }

private:
    // The current row, shrunk across, goes to the one or two target rows it falls on.
    void addLine(int y)
    {
        const qint64 fromHeight = m_from.height();
        const qint64 toHeight = m_to.height();
        const qint64 start = qint64(y) * toHeight;
        const qint64 row = start / fromHeight;
        const qint64 boundary0 = (row + 1) * fromHeight;
        const qint64 first = qMin(start + toHeight, boundary0) - start;
        add(int(row), quint32(first));
        if (first < toHeight)
            add(int(row + 1), quint32(toHeight - first));
    }

    void add(int row, quint32 weight)
    {
        const size_t n = m_line.size();
        const float w = float(weight) / float(m_from.height());
        if (m_fixed) {
            auto &sum = m_fixedRows[size_t(row)];
            if (!sum)
                sum = std::make_unique<quint16[]>(n); // zeroed
            for (size_t i = 0; i < n; ++i)
                sum[i] = quint16(qMin(65535, int(sum[i]) + int(m_line[i] * w * 256.0f + 0.5f)));
        } else {
            auto &sum = m_rows[size_t(row)];
            if (!sum)
                sum = std::make_unique<float[]>(n); // zeroed
            for (size_t i = 0; i < n; ++i)
                sum[i] += m_line[i] * w;
        }
        m_remaining[size_t(row)] -= weight;
        if (m_remaining[size_t(row)] == 0)
            finish(row);
    }

    void finish(int row)
    {
        m_remaining[size_t(row)] = 0;
        auto *out = reinterpret_cast<QRgb *>(m_picture.scanLine(row));
        const bool open = m_fixed ? bool(m_fixedRows[size_t(row)]) : bool(m_rows[size_t(row)]);
        if (!open) {
            std::fill(out, out + m_to.width(), m_picture.hasAlphaChannel() ? QRgb(0) : qRgb(0, 0, 0));
            return;
        }
        auto level = [](float v) { return int(qBound(0.0f, v + 0.5f, 255.0f)); };
        auto value = [&](size_t i) {
            return m_fixed ? float(m_fixedRows[size_t(row)][i]) / 256.0f : m_rows[size_t(row)][i];
        };
        for (int x = 0; x < m_to.width(); ++x) {
            const size_t i = size_t(x) * 4;
            const int a = level(value(i + 3));
            // Premultiplied: no channel above its alpha.
            out[x] = qRgba(qMin(level(value(i)), a), qMin(level(value(i + 1)), a), qMin(level(value(i + 2)), a), a);
        }
        if (m_fixed)
            m_fixedRows[size_t(row)].reset();
        else
            m_rows[size_t(row)].reset();
    }

    QSize m_from;
    QSize m_to;
    QImage m_picture;
    std::vector<float> m_line; // the current row shrunk across
    // What each open target row has gathered. An interlaced GIF keeps them all
    // open at once, so they are held in 8.8 fixed point wherever few enough
    // source rows fall on one target row for its rounding to stay below half
    // a level, and in floating point only where many do.
    bool m_fixed;
    std::vector<std::unique_ptr<float[]>> m_rows;
    std::vector<std::unique_ptr<quint16[]>> m_fixedRows;
    std::vector<quint32> m_remaining;            // weight each target row still waits for
};

// The shrunk picture brought to the target size; a picture smaller than the
// target in either direction is enlarged smoothly there.
QImage toTarget(QImage picture, QSize target)
{
    if (picture.size() != target)
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// ---- JPEG, through libjpeg reading straight from the stream ----

struct JpegErrors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct JpegSource
{
    jpeg_source_mgr pub;
    Stream *stream;
    bool ended; // the data ran out; libjpeg was handed an end marker in its place
};

struct JpegProgress
{
    jpeg_progress_mgr pub;
    bool tooManyScans;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}

// libjpeg warns about damaged data and goes on; what counts is settled after.
void jpegEmitMessage(j_common_ptr, int) {}
void jpegOutputMessage(j_common_ptr) {}

const JOCTET jpegEnd[2] = {0xFF, 0xD9};

void jpegInitSource(j_decompress_ptr) {}
void jpegTermSource(j_decompress_ptr) {}

boolean jpegFillInput(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<JpegSource *>(cinfo->src);
    if (!src->ended && src->stream->next()) {
        src->pub.next_input_byte = src->stream->chunk();
        src->pub.bytes_in_buffer = size_t(src->stream->chunkSize());
        return TRUE;
    }
    src->ended = true;
    src->pub.next_input_byte = jpegEnd;
    src->pub.bytes_in_buffer = sizeof jpegEnd;
    return TRUE;
}

void jpegSkipInput(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<JpegSource *>(cinfo->src);
    if (count <= 0)
        return;
    size_t left = size_t(count);
    while (left > src->pub.bytes_in_buffer) {
        left -= src->pub.bytes_in_buffer;
        jpegFillInput(cinfo);
        if (src->ended)
            return; // the end marker handed in place of the data stays to be read
    }
    src->pub.next_input_byte += left;
    src->pub.bytes_in_buffer -= left;
}

int jpegByte(j_decompress_ptr cinfo)
{
    jpeg_source_mgr *src = cinfo->src;
    if (src->bytes_in_buffer == 0)
        src->fill_input_buffer(cinfo);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

// The EXIF orientation (1 to 8) in an APP1 segment's body, 0 if it has none.
int exifOrientation(const unsigned char *data, size_t size)
{
    if (size < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 0;
    const unsigned char *tiff = data + 6;
    const size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 0;
    auto u16 = [&](size_t at) { return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
    auto u32 = [&](size_t at) { return quint32(u16(little ? at + 2 : at)) << 16 | quint32(u16(little ? at : at + 2)); };
    const quint32 directory = u32(4);
    if (directory > n - 2)
        return 0;
    const int entries = u16(directory);
    for (int i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t(i) * 12;
        if (entry + 12 > n)
            return 0;
        if (u16(entry) == 0x0112) {
            const int value = u16(entry + 2) == 3 ? u16(entry + 8) : 0; // a SHORT, as the tag must be
            return value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

struct JpegJob
{
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    JpegSource source;
    JpegProgress progress;
    bool created = false;
    int orientation = 0;
    std::vector<unsigned char> segment; // the APP1 segment being read
    std::vector<JSAMPLE> samples;       // one decoded row
    std::vector<QRgb> row;              // that row as pixels
    std::optional<Shrinker> shrinker;

    JpegJob()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&errors, 0, sizeof errors);
        std::memset(&source, 0, sizeof source);
        std::memset(&progress, 0, sizeof progress);
    }
    ~JpegJob()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    JpegJob(const JpegJob &) = delete;
    JpegJob &operator=(const JpegJob &) = delete;
};

JpegJob &jobOf(j_common_ptr cinfo)
{
    return *static_cast<JpegJob *>(cinfo->client_data);
}

// Reads APP1 segments, keeping only the first EXIF orientation found.
boolean jpegReadApp1(j_decompress_ptr cinfo)
{
    JpegJob &job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    int length = jpegByte(cinfo) << 8;
    length |= jpegByte(cinfo);
    length -= 2;
    if (length <= 0)
        return TRUE;
    if (job.orientation != 0) {
        jpegSkipInput(cinfo, length);
        return TRUE;
    }
    job.segment.resize(size_t(length));
    for (int i = 0; i < length; ++i)
        job.segment[size_t(i)] = static_cast<unsigned char>(jpegByte(cinfo));
    job.orientation = exifOrientation(job.segment.data(), job.segment.size());
    job.segment = {};
    return TRUE;
}

void jpegProgress(j_common_ptr cinfo)
{
    auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > PictureLoader::maxScans) {
        jobOf(cinfo).progress.tooManyScans = true;
        jpegErrorExit(cinfo);
    }
}

enum class Step { Done, Failed, TooCostly };

// Everything libjpeg does happens in here, between setjmp and the end: its
// errors jump back to that point, so nothing in this function needs unwinding.
// With a null picture only the headers are read.
Step runJpeg(JpegJob &job, Stream &stream, Header &header, QSize target, QImage *picture)
{
    jpeg_decompress_struct &cinfo = job.cinfo;
    cinfo.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = jpegErrorExit;
    job.errors.pub.emit_message = jpegEmitMessage;
    job.errors.pub.output_message = jpegOutputMessage;
    if (setjmp(job.errors.jump))
        return Step::Failed;

    jpeg_create_decompress(&cinfo);
    job.created = true;
    cinfo.client_data = &job;
    cinfo.mem->max_memory_to_use = PictureLoader::memoryBudgetBytes;
    job.source.stream = &stream;
    job.source.pub.init_source = jpegInitSource;
    job.source.pub.fill_input_buffer = jpegFillInput;
    job.source.pub.skip_input_data = jpegSkipInput;
    job.source.pub.resync_to_restart = jpeg_resync_to_restart;
    job.source.pub.term_source = jpegTermSource;
    cinfo.src = &job.source.pub;
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, jpegReadApp1);

    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || job.source.ended)
        return Step::Failed;
    header.size = QSize(int(cinfo.image_width), int(cinfo.image_height));
    header.components = cinfo.num_components;
    header.progressive = cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    if (!picture)
        return Step::Done;
    if (header.size.isEmpty())
        return Step::Failed;
    if (PictureLoader::decodingCost(header) > PictureLoader::memoryBudgetBytes)
        return Step::TooCostly;

    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (gray)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB)
        cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    else
        return Step::Failed;

    // A picture turned a quarter by its EXIF orientation is decoded on its side.
    const bool quarterTurn = job.orientation >= 5;
    const QSize wanted = quarterTurn ? target.transposed() : target;
    // The strongest reduction libjpeg does fast that still leaves at least the
    // target's pixels in both directions; the rest is averaged down.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    for (unsigned denom : {8u, 4u, 2u}) {
        if ((cinfo.image_width + denom - 1) / denom >= unsigned(wanted.width())
            && (cinfo.image_height + denom - 1) / denom >= unsigned(wanted.height())) {
            cinfo.scale_denom = denom;
            break;
        }
    }
    // Reduced in the decoder and averaged down after, the colour samples need
    // no smooth upsampling of their own; the plain kind is faster.
    cinfo.do_fancy_upsampling = cinfo.scale_denom == 1;
    job.progress.pub.progress_monitor = jpegProgress;
    cinfo.progress = &job.progress.pub;

    jpeg_start_decompress(&cinfo);
    const QSize decoded(int(cinfo.output_width), int(cinfo.output_height));
    job.shrinker.emplace(decoded, wanted, false);
    if (!job.shrinker->isValid())
        return Step::Failed;
    job.samples.resize(size_t(decoded.width()) * size_t(cinfo.output_components));
    job.row.resize(size_t(decoded.width()));
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {gray || cmyk ? job.samples.data() : reinterpret_cast<JSAMPLE *>(job.row.data())};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            return Step::Failed;
        const JSAMPLE *s = job.samples.data();
        QRgb *p = job.row.data();
        if (gray) {
            for (int x = 0; x < decoded.width(); ++x)
                p[x] = qRgb(s[x], s[x], s[x]);
        } else if (cmyk) {
            // Stored inverted, as Adobe's programs write CMYK.
            for (int x = 0; x < decoded.width(); ++x, s += 4) {
                const int k = s[3];
                p[x] = qRgb(k * s[0] / 255, k * s[1] / 255, k * s[2] / 255);
            }
        } else {
            for (int x = 0; x < decoded.width(); ++x)
                p[x] |= 0xFF000000u;
        }
        job.shrinker->addRow(y, p);
    }
    // On to the end of the data, through whatever follows the last scan.
    jpeg_finish_decompress(&cinfo);
    *picture = job.shrinker->take();
    return Step::Done;
}

QImage oriented(const QImage &picture, int orientation)
{
    switch (orientation) {
    case 2:
        return picture.mirrored(true, false);
    case 3:
        return picture.transformed(QTransform().rotate(180));
    case 4:
        return picture.mirrored(false, true);
    case 5:
        return picture.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return picture.transformed(QTransform().rotate(90));
    case 7:
        return picture.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return picture.transformed(QTransform().rotate(270));
    default:
        return picture;
    }
}

// What went wrong, when the stream itself is the reason.
Outcome streamOutcome(const Stream &stream, Outcome otherwise)
{
    if (stream.failed())
        return Outcome::Unreadable;
    if (stream.overCap())
        return Outcome::TooLarge;
    return otherwise;
}

PictureLoader::Result loadJpeg(Stream &stream, QSize target)
{
    JpegJob job;
    Header header;
    header.format = Header::Format::Jpeg;
    QImage picture;
    const Step step = runJpeg(job, stream, header, target, &picture);
    if (step == Step::TooCostly)
        return {Outcome::TooLarge, {}};
    if (step == Step::Failed || job.progress.tooManyScans)
        return {streamOutcome(stream, Outcome::Damaged), {}};
    // The data ran out before libjpeg met an end marker: the file is cut short,
    // unless libjpeg was led past the file's own end marker by a stray segment
    // in damaged scan data, as it shows such files too.
    if (stream.failed() || stream.overCap() || (job.source.ended && !stream.endsWithEndMarker()))
        return {streamOutcome(stream, Outcome::Damaged), {}};
    picture = oriented(toTarget(std::move(picture), job.orientation >= 5 ? target.transposed() : target),
                       job.orientation);
    return {Outcome::Loaded, picture};
}

// ---- GIF, decoded here a row at a time ----
//
// Why not giflib (Debian 12's 5.2.1, read row by row with DGifOpen on this
// stream and DGifGetLine into the same canvas and shrinker): measured on the
// same files, it gives the same outcome for every hostile file, every loader
// test and every fuzz seed once its errors are mapped (D_GIF_ERR_IMAGE_DEFECT
// and D_GIF_ERR_EOF_TOO_SOON keep the rows so far; a read error is Damaged),
// and the same memory (0.72 against 0.71 MiB at the peak of a 4000 x 3000
// apply). But:
// - a frame whose minimum code size is 9 to 11 is refused at its image
//   descriptor (D_GIF_ERR_READ_FAILED), where this decoder shows it;
// - when the codes go wrong or stop in the middle of a row, DGifGetLine
//   fails without saying how much of the row it wrote, so that row's decoded
//   pixels are lost, where this decoder keeps them;
// - it is slower: 152 against 138 ms to apply the 4000 x 3000 GIF, 624
//   against 595 ms for the 8192 x 8192 one (bench "apply/photo.gif" and
//   "apply/huge.gif", medians of 7).

class GifReader
{
public:
    explicit GifReader(Stream &stream) : m_stream(stream) {}

    // The next byte, or -1 at the end of the data.
    int byte()
    {
        if (m_at == m_end && !refill())
            return -1;
        return *m_at++;
    }

    bool read(unsigned char *out, qsizetype n)
    {
        while (n > 0) {
            if (m_at == m_end && !refill())
                return false;
            const qsizetype part = qMin<qsizetype>(n, m_end - m_at);
            std::memcpy(out, m_at, size_t(part));
            out += part;
            m_at += part;
            n -= part;
        }
        return true;
    }

    bool skip(qsizetype n)
    {
        while (n > 0) {
            if (m_at == m_end && !refill())
                return false;
            const qsizetype part = qMin<qsizetype>(n, m_end - m_at);
            m_at += part;
            n -= part;
        }
        return true;
    }

    // Skips a chain of data sub-blocks; false when the data ends first.
    bool skipSubBlocks()
    {
        for (;;) {
            const int length = byte();
            if (length < 0)
                return false;
            if (length == 0)
                return true;
            if (!skip(length))
                return false;
        }
    }

private:
    bool refill()
    {
        if (!m_stream.next())
            return false;
        m_at = m_stream.chunk();
        m_end = m_at + m_stream.chunkSize();
        return true;
    }

    Stream &m_stream;
    const unsigned char *m_at = nullptr;
    const unsigned char *m_end = nullptr;
};

int le16(const unsigned char *p)
{
    return p[0] | p[1] << 8;
}

struct GifFrame
{
    QSize canvas;       // what the picture is made on
    QRect rect;         // the first frame on it
    bool interlaced = false;
    int transparent = -1;
    QRgb background = qRgb(0, 0, 0);
    std::array<QRgb, 256> colors{};
    int colorCount = 0;
};

enum class GifStep { Ok, Ended, Bad };

GifStep readColors(GifReader &reader, int flags, std::array<QRgb, 256> &colors, int &count)
{
    if (!(flags & 0x80))
        return GifStep::Ok;
    count = 2 << (flags & 7);
    unsigned char table[256 * 3];
    if (!reader.read(table, 3 * count))
        return GifStep::Ended;
    for (int i = 0; i < count; ++i)
        colors[size_t(i)] = qRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
    return GifStep::Ok;
}

// Reads the logical screen and what comes before the first frame's data,
// which is all the program shows.
GifStep readGifHeader(GifReader &reader, Header &header, GifFrame &frame)
{
    unsigned char screen[13];
    if (!reader.read(screen, sizeof screen))
        return GifStep::Ended;
    const QSize screenSize(le16(screen + 6), le16(screen + 8));
    std::array<QRgb, 256> global{};
    int globalCount = 0;
    if (readColors(reader, screen[10], global, globalCount) != GifStep::Ok)
        return GifStep::Ended;
    for (;;) {
        const int kind = reader.byte();
        if (kind < 0)
            return GifStep::Ended;
        if (kind == 0x21) {
            const int label = reader.byte();
            if (label < 0)
                return GifStep::Ended;
            if (label == 0xF9) {
                // Graphic control: the last one before the frame says what is transparent.
                const int length = reader.byte();
                if (length < 0)
                    return GifStep::Ended;
                unsigned char control[255];
                if (!reader.read(control, length))
                    return GifStep::Ended;
                if (length >= 4)
                    frame.transparent = (control[0] & 1) ? control[3] : -1;
                if (length == 0)
                    continue;
            }
            if (!reader.skipSubBlocks())
                return GifStep::Ended;
        } else if (kind == 0x2C) {
            unsigned char descriptor[9];
            if (!reader.read(descriptor, sizeof descriptor))
                return GifStep::Ended;
            frame.rect = QRect(le16(descriptor), le16(descriptor + 2), le16(descriptor + 4), le16(descriptor + 6));
            frame.interlaced = descriptor[8] & 0x40;
            // The picture is made on the screen, or on the frame's extent when
            // the screen declares none; the larger of both bounds the cost.
            const QSize extent(frame.rect.x() + frame.rect.width(), frame.rect.y() + frame.rect.height());
            header.size = screenSize.expandedTo(extent);
            frame.canvas = screenSize.isEmpty() ? extent : screenSize;
            if (header.size.isEmpty() || frame.canvas.isEmpty())
                return GifStep::Bad;
            if (screen[11] < globalCount)
                frame.background = global[screen[11]];
            frame.colors = global;
            frame.colorCount = globalCount;
            if (readColors(reader, descriptor[8], frame.colors, frame.colorCount) != GifStep::Ok)
                return GifStep::Ended;
            return GifStep::Ok;
        } else {
            return GifStep::Bad; // the trailer or garbage before any frame
        }
    }
}

// Makes canvas rows from the first frame's pixels as they are decoded and
// hands them to the shrinker.
class GifCanvas
{
public:
    GifCanvas(const GifFrame &frame, Shrinker &shrinker)
        : m_frame(frame),
          m_shrinker(shrinker),
          m_background(frame.transparent >= 0 ? QRgb(0) : frame.background),
          m_unwritten(frame.transparent >= 0 ? QRgb(0) : qRgb(0, 0, 0)),
          m_indices(size_t(frame.rect.width())),
          m_row(size_t(frame.canvas.width())),
          m_delivered(size_t(frame.rect.height()))
    {
        // The rows above and below the frame hold the background alone.
        for (int y = 0; y < frame.canvas.height(); ++y) {
            if (y < frame.rect.top() || y >= frame.rect.top() + frame.rect.height())
                m_shrinker.addUniformRow(y, m_background);
        }
        m_line = frame.rect.height() > 0 && frame.rect.width() > 0 ? 0 : -1;
    }

    bool full() const { return m_line < 0; }

    void put(unsigned char index)
    {
        m_indices[size_t(m_filled++)] = index;
        if (m_filled == m_frame.rect.width()) {
            deliver(m_line, m_filled);
            m_filled = 0;
            advance();
        }
    }

    // The rows the data did not reach keep the pixels written so far.
    void finish()
    {
        if (m_line >= 0 && m_filled > 0)
            deliver(m_line, m_filled);
        for (int line = 0; line < m_frame.rect.height(); ++line) {
            if (!m_delivered[size_t(line)])
                deliver(line, 0);
        }
    }

private:
    void advance()
    {
        if (!m_frame.interlaced) {
            m_line = m_line + 1 < m_frame.rect.height() ? m_line + 1 : -1;
            return;
        }
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        m_line += steps[m_pass];
        while (m_line >= m_frame.rect.height()) {
            if (++m_pass == 4) {
                m_line = -1;
                return;
            }
            m_line = starts[m_pass];
        }
    }

    void deliver(int line, int written)
    {
        if (m_delivered[size_t(line)])
            return;
        m_delivered[size_t(line)] = true;
        const int y = m_frame.rect.top() + line;
        if (y >= m_frame.canvas.height())
            return;
        const int left = m_frame.rect.left();
        if (left >= m_frame.canvas.width() || (written == 0 && m_unwritten == m_background)) {
            m_shrinker.addUniformRow(y, m_background);
            return;
        }
        std::fill(m_row.begin(), m_row.end(), m_background);
        const int right = qMin(m_frame.canvas.width(), left + m_frame.rect.width());
        for (int x = left; x < right; ++x) {
            const int i = x - left;
            if (i >= written) {
                m_row[size_t(x)] = m_unwritten;
                continue;
            }
            const int index = m_indices[size_t(i)];
            if (index == m_frame.transparent)
                m_row[size_t(x)] = 0;
            else
                m_row[size_t(x)] = index < m_frame.colorCount ? m_frame.colors[size_t(index)] : qRgb(0, 0, 0);
        }
        m_shrinker.addRow(y, m_row.data());
    }

    const GifFrame &m_frame;
    Shrinker &m_shrinker;
    QRgb m_background;
    QRgb m_unwritten;
    std::vector<unsigned char> m_indices; // the frame's line being decoded
    std::vector<QRgb> m_row;              // a canvas row
    std::vector<bool> m_delivered;        // the frame's lines handed on
    int m_line = 0;                       // the frame's line being decoded, -1 when all are
    int m_filled = 0;
    int m_pass = 0;
};

// Decodes the LZW data of the first frame into the canvas. Ended when the
// data stops before its sub-blocks do; a frame whose codes stop early or go
// wrong keeps what it has, as decoders show such frames.
GifStep decodeGifFrame(GifReader &reader, GifCanvas &canvas)
{
    const int minimum = reader.byte();
    if (minimum < 0)
        return GifStep::Ended;
    if (minimum < 1 || minimum > 11)
        return GifStep::Bad;

    int blockLeft = 0;
    bool blocksEnded = false; // the sub-blocks' terminator was read
    bool dataEnded = false;   // the file ended inside them
    auto nextByte = [&]() -> int {
        if (blockLeft == 0) {
            const int length = reader.byte();
            if (length <= 0) {
                (length == 0 ? blocksEnded : dataEnded) = true;
                return -1;
            }
            blockLeft = length;
        }
        const int b = reader.byte();
        if (b < 0) {
            dataEnded = true;
            return -1;
        }
        --blockLeft;
        return b;
    };

    constexpr int maxCodes = 4096;
    std::array<quint16, maxCodes> prefix{};
    std::array<unsigned char, maxCodes> suffix{};
    std::array<unsigned char, maxCodes> first{};
    std::array<unsigned char, maxCodes + 1> stack{};
    const int clear = 1 << minimum;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        suffix[size_t(i)] = static_cast<unsigned char>(i);
        first[size_t(i)] = static_cast<unsigned char>(i);
    }
    int width = minimum + 1;
    int next = end + 1;
    int previous = -1;
    quint32 bits = 0;
    int bitCount = 0;

    while (!canvas.full()) {
        while (bitCount < width) {
            const int b = nextByte();
            if (b < 0)
                break;
            bits |= quint32(b) << bitCount;
            bitCount += 8;
        }
        if (bitCount < width)
            break;
        const int code = int(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;
        if (code == clear) {
            width = minimum + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            if (code >= clear)
                break; // a code before any is defined
            canvas.put(static_cast<unsigned char>(code));
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= maxCodes))
            break; // a code not yet defined: the data goes wrong here
        // A code just being defined is the previous string and its first byte.
        const int known = code < next ? code : previous;
        int depth = 0;
        if (code == next)
            stack[size_t(depth++)] = first[size_t(previous)];
        for (int c = known;; c = prefix[size_t(c)]) {
            stack[size_t(depth++)] = suffix[size_t(c)];
            if (c < clear)
                break;
        }
        if (next < maxCodes) {
            prefix[size_t(next)] = static_cast<quint16>(previous);
            suffix[size_t(next)] = stack[size_t(depth - 1)];
            first[size_t(next)] = first[size_t(previous)];
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        while (depth > 0 && !canvas.full())
            canvas.put(stack[size_t(--depth)]);
        previous = code;
    }
    canvas.finish();
    if (dataEnded)
        return GifStep::Ended;
    // The rest of the frame's data must be there too, to its terminator.
    if (!blocksEnded && !(reader.skip(blockLeft) && reader.skipSubBlocks()))
        return GifStep::Ended;
    return GifStep::Ok;
}

PictureLoader::Result loadGif(Stream &stream, QSize target)
{
    GifReader reader(stream);
    Header header;
    header.format = Header::Format::Gif;
    GifFrame frame;
    const GifStep step = readGifHeader(reader, header, frame);
    if (step != GifStep::Ok)
        return {streamOutcome(stream, Outcome::Damaged), {}};
    if (PictureLoader::decodingCost(header) > PictureLoader::memoryBudgetBytes)
        return {Outcome::TooLarge, {}};
    Shrinker shrinker(frame.canvas, target, frame.transparent >= 0);
    if (!shrinker.isValid())
        return {Outcome::TooLarge, {}};
    GifCanvas canvas(frame, shrinker);
    if (decodeGifFrame(reader, canvas) != GifStep::Ok || stream.failed() || stream.overCap())
        return {streamOutcome(stream, Outcome::Damaged), {}};
    return {Outcome::Loaded, toTarget(shrinker.take(), target)};
}

Header::Format formatOf(const Stream &stream)
{
    const unsigned char *p = stream.chunk();
    const qsizetype n = stream.chunkSize();
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xD8)
        return Header::Format::Jpeg;
    if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return Header::Format::Gif;
    return Header::Format::Unknown;
}

PictureLoader::Result load(Stream &stream, QSize target)
{
    if (target.isEmpty())
        return {Outcome::TooLarge, {}};
    if (!stream.begin())
        return {streamOutcome(stream, Outcome::NotAPicture), {}};
    switch (formatOf(stream)) {
    case Header::Format::Jpeg:
        return loadJpeg(stream, target);
    case Header::Format::Gif:
        return loadGif(stream, target);
    case Header::Format::Unknown:
        break;
    }
    return {Outcome::NotAPicture, {}};
}

} // namespace

Header PictureLoader::inspect(const QByteArray &bytes)
{
    Stream stream(bytes);
    Header header;
    if (!stream.begin())
        return header;
    header.format = formatOf(stream);
    if (header.format == Header::Format::Jpeg) {
        JpegJob job;
        if (runJpeg(job, stream, header, {}, nullptr) != Step::Done)
            header.size = {};
    } else if (header.format == Header::Format::Gif) {
        GifReader reader(stream);
        GifFrame frame;
        if (readGifHeader(reader, header, frame) == GifStep::Ended)
            header.size = {};
    }
    return header;
}

qint64 PictureLoader::decodingCost(const Header &header)
{
    const qint64 width = header.size.width();
    const qint64 height = header.size.height();
    // Four bytes for every pixel declared. Rows are shrunk as they come, but the
    // time to decode follows the declared size, and this bounds it.
    qint64 cost = width * height * 4;
    if (header.format == Header::Format::Jpeg && header.progressive) {
        // Two bytes for every coefficient of every component, in whole 16 × 16 blocks.
        const qint64 paddedWidth = (width + 15) / 16 * 16;
        const qint64 paddedHeight = (height + 15) / 16 * 16;
        cost += paddedWidth * paddedHeight * qMax(header.components, 1) * 2;
    }
    return cost;
}

PictureLoader::Result PictureLoader::loadBytes(const QByteArray &bytes, QSize target)
{
    Stream stream(bytes);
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
    Stream stream(fd);
    return load(stream, target);
}

} // namespace ui
