#include "ui/picture/jpeg.h"

#include "ui/picture/shrinker.h"

#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <jpeglib.h>

namespace ui::picture {

namespace {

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
    if (d->input_scan_number > maxScans) {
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
    cinfo.mem->max_memory_to_use = memoryBudgetBytes;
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
    if (decodingCost(header) > memoryBudgetBytes)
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

} // namespace

Result loadJpeg(Stream &stream, QSize target)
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

void inspectJpeg(Stream &stream, Header &header)
{
    JpegJob job;
    if (runJpeg(job, stream, header, {}, nullptr) != Step::Done)
        header.size = {};
}

} // namespace ui::picture
