/*
 * Averages picture rows down to a smaller size, on four premultiplied channels. Each row is shrunk
 * across into m_line, then addLine shares it by height between one or two target rows and add
 * weighs it into their sums. finish writes a target row once its full weight is in, and take
 * closes those still waiting. toTarget then enlarges whatever is still short of the target.
 */
#include "ui/picture/shrinker.h"

#include <algorithm>

namespace ui::picture {

// Each target row waits for from.height() units of weight, and each source row brings
// m_to.height() of them. Fixed point is taken when at most 255 source rows can touch a target row:
// each addition rounds by at most 1/512 of a level, so 255 stay under a half. qMax keeps an empty
// height from dividing by zero.
Shrinker::Shrinker(QSize from, QSize target, bool alpha)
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

void Shrinker::addRow(int y, const QRgb *pixels)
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
        // One step is enough, as toWidth never exceeds fromWidth. Shrinking 3 pixels to 2, pixel 1
        // starts at 2 with the boundary at 3, so it gives 1/3 to each target.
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
        // The last source pixel ends exactly on the last boundary, so this never writes past
        // m_line.
        if (first < toWidth) {
            const float w1 = float(toWidth - first) * across;
            for (int c = 0; c < 4; ++c)
                out[4 + c] += channel[c] * w1;
        }
    }
    addLine(y);
}

void Shrinker::addUniformRow(int y, QRgb color)
{
    const float channel[4] = {float(qRed(color)), float(qGreen(color)), float(qBlue(color)), float(qAlpha(color))};
    for (size_t i = 0; i < m_line.size(); ++i)
        m_line[i] = channel[i % 4];
    addLine(y);
}

QImage Shrinker::take()
{
    for (int row = 0; row < m_to.height(); ++row) {
        if (m_remaining[size_t(row)] != 0)
            finish(row);
    }
    return std::move(m_picture);
}

void Shrinker::addLine(int y)
{
    const qint64 fromHeight = m_from.height();
    const qint64 toHeight = m_to.height();
    // Worked out afresh for each row, not stepped as in addRow, because rows may come in any
    // order.
    const qint64 start = qint64(y) * toHeight;
    const qint64 row = start / fromHeight;
    const qint64 boundary0 = (row + 1) * fromHeight;
    const qint64 first = qMin(start + toHeight, boundary0) - start;
    add(int(row), quint32(first));
    if (first < toHeight)
        add(int(row + 1), quint32(toHeight - first));
}

void Shrinker::add(int row, quint32 weight)
{
    const size_t n = m_line.size();
    const float w = float(weight) / float(m_from.height());
    if (m_fixed) {
        auto &sum = m_fixedRows[size_t(row)];
        if (!sum)
            sum = std::make_unique<quint16[]>(n); // zeroed
        // Full level is 255 × 256 = 65280, which leaves rounding 255 units of room below the
        // clamp.
        for (size_t i = 0; i < n; ++i)
            sum[i] = quint16(qMin(65535, int(sum[i]) + int(m_line[i] * w * 256.0f + 0.5f)));
    } else {
        auto &sum = m_rows[size_t(row)];
        if (!sum)
            sum = std::make_unique<float[]>(n); // zeroed
        for (size_t i = 0; i < n; ++i)
            sum[i] += m_line[i] * w;
    }
    // Whole-number weights reach zero exactly, which float sums would not promise.
    m_remaining[size_t(row)] -= weight;
    if (m_remaining[size_t(row)] == 0)
        finish(row);
}

void Shrinker::finish(int row)
{
    m_remaining[size_t(row)] = 0;
    auto *out = reinterpret_cast<QRgb *>(m_picture.scanLine(row));
    // Without a buffer no source row reached this one, and QImage leaves new pixels uninitialized,
    // so they are filled here.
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

QImage toTarget(QImage picture, QSize target)
{
    // A 100 × 50 source with an 80 × 80 target arrives as 80 × 50 and is stretched in height
    // alone.
    if (picture.size() != target)
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace ui::picture
