#include "ui/captioncache.h"

#include <QPixmap>
#include <QFont>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

namespace ui {

namespace {

// What a screen shows of glyphs drawn in a widget: Qt draws them in grey
// levels or, on screens that ask for it, in colored subpixels, which a
// coverage mask cannot give. The first caption drawn on a screen is compared
// with its blend from the mask; until then, and if they differ, the labels
// draw their glyphs themselves.
enum class ScreenText { Unknown, Grey, Other };
ScreenText g_screenText = ScreenText::Unknown;

// The pixels the painter draws on, read back; null if they cannot be read.
QImage readBack(const QPainter &painter, const QRect &rect)
{
    const QPaintDevice *target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!target)
        return {};
    if (target->devType() == QInternal::Image)
        return static_cast<const QImage *>(target)->copy(rect).convertToFormat(QImage::Format_RGB32);
    if (target->devType() == QInternal::Pixmap)
        return static_cast<const QPixmap *>(target)->copy(rect).toImage().convertToFormat(QImage::Format_RGB32);
    return {};
}

} // namespace

QImage glyphCanvas(QSize size, qreal ratio, const QPaintDevice *device)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    // Fonts are sized for the device's logical dpi, as on the label itself.
    canvas.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    canvas.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    canvas.fill(Qt::black);
    return canvas;
}

bool CaptionCache::coverageBlendsAsGlyphs(const QPainter &painter)
{
    return painter.device()->devType() != QInternal::Widget || g_screenText == ScreenText::Grey;
}

QRect CaptionCache::changedByColor(const QRect &area, quint64 generation) const
{
    if (!holds(generation) || m_ink.isEmpty())
        return holds(generation) ? QRect() : area;
    // Device pixels back to logical ones, rounded outwards, and a pixel more
    // for a caption drawn elsewhere on a finer grid.
    const qreal r = m_key.ratio;
    const int left = int(std::floor((m_ink.left() - m_key.phase.x()) / r));
    const int top = int(std::floor((m_ink.top() - m_key.phase.y()) / r));
    const int right = int(std::ceil((m_ink.right() + 1 - m_key.phase.x()) / r));
    const int bottom = int(std::ceil((m_ink.bottom() + 1 - m_key.phase.y()) / r));
    return QRect(QPoint(left, top) + area.topLeft(), QPoint(right - 1, bottom - 1) + area.topLeft()).adjusted(-1, -1, 1, 1)
           & area;
}

bool CaptionCache::draw(QPainter &painter, const Caption &caption, const QColor &color)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0
        || painter.worldTransform().type() != QTransform::TxNone
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // Into a widget Qt draws glyphs as its screen asks; elsewhere in grey levels.
    const bool widget = painter.device()->devType() == QInternal::Widget;
    if (widget && g_screenText == ScreenText::Other)
        return false;

    const qreal ratio = device.m11();
    const QPointF origin = device.map(QPointF(caption.area.topLeft()));
    const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
    const Key key{caption.generation, ratio, origin - QPointF(whole)};
    if (!(key == m_key)) {
        m_usable = false;
        if (!(key == m_wanted)) {
            // Drawn once unchanged is no sign of a caption that stays: draw it as always.
            m_wanted = key;
            return false;
        }
        build(key, caption, painter.device());
        m_key = key;
    }
    if (!m_usable)
        return false;
    if (m_ink.isEmpty())
        return true;

    const QRgb rgb = qPremultiply(color.rgba());
    if (rgb != m_coloredWith || m_colored.isNull())
        fill(rgb);

    const QPoint at = whole + m_ink.topLeft();
    const QRect inkOnDevice(at, m_ink.size());
    if (widget && g_screenText == ScreenText::Unknown) {
        // The first caption drawn whole into a widget: draw its glyphs and
        // compare them with the mask blended over what lay beneath.
        const QRegion dirty = painter.paintEngine()->systemClip();
        if (!dirty.isEmpty() && !(QRegion(inkOnDevice) - dirty).isEmpty())
            return false;
        const QImage before = readBack(painter, inkOnDevice);
        if (before.size() != inkOnDevice.size())
            return false;
        painter.save();
        painter.setClipRect(caption.area);
        painter.setPen(color);
        painter.drawStaticText(caption.area.topLeft(), caption.layout);
        painter.restore();
        const QImage drawn = readBack(painter, inkOnDevice);
        if (drawn.size() != inkOnDevice.size())
            return true;
        bool same = true;
        for (int y = 0; y < before.height() && same; ++y) {
            const auto *b = reinterpret_cast<const QRgb *>(before.constScanLine(y));
            const auto *c = reinterpret_cast<const QRgb *>(m_colored.constScanLine(y));
            const auto *d = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
            for (int x = 0; x < before.width(); ++x) {
                const QRgb blended = c[x] + byteMul(b[x], qAlpha(~c[x]));
                if ((blended | 0xff000000) != (d[x] | 0xff000000)) {
                    same = false;
                    break;
                }
            }
        }
        g_screenText = same ? ScreenText::Grey : ScreenText::Other;
        return true;
    }

    // One pixel of the mask a device pixel: undo the device's scale.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QPointF(at) - QPointF(device.dx(), device.dy()), m_colored);
    painter.setWorldTransform(QTransform());
    return true;
}

void CaptionCache::build(const Key &key, const Caption &caption, const QPaintDevice *device)
{
    m_coverage.clear();
    m_runs.clear();
    m_colored = QImage();
    m_ink = QRect();
    const QSize size(int(std::ceil(key.phase.x() + caption.area.width() * key.ratio)),
                     int(std::ceil(key.phase.y() + caption.area.height() * key.ratio)));
    if (size.isEmpty())
        return;
    const QTransform shift = QTransform::fromTranslate(key.phase.x() / key.ratio, key.phase.y() / key.ratio);
    const QRect clip(QPoint(), caption.area.size());

    // The caption as the label draws it, in white on black: each pixel's
    // coverage.
    QImage mask = glyphCanvas(size, key.ratio, device);
    {
        QPainter p(&mask);
        p.setWorldTransform(shift);
        p.setClipRect(clip);
        p.setFont(caption.font);
        p.setPen(Qt::white);
        p.drawStaticText(QPointF(), caption.layout);
    }

    // The same caption glyph by glyph: it must come out the same, and no pixel
    // may be touched by two glyphs, or the mask would blend differently.
    QTextLayout lines(caption.text, caption.font, &mask);
    lines.setTextOption(caption.option);
    lines.beginLayout();
    qreal y = 0;
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(caption.area.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    lines.endLayout();
    QImage sum = glyphCanvas(size, key.ratio, device);
    QImage one = glyphCanvas(size, key.ratio, device);
    std::vector<uchar> touched(size_t(size.width()) * size_t(size.height()), 0);
    const QList<QGlyphRun> runs = lines.glyphRuns();
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            QGlyphRun single;
            single.setRawFont(run.rawFont());
            single.setGlyphIndexes({glyphs[i]});
            single.setPositions({positions[i]});
            one.fill(Qt::black);
            for (QImage *target : {&one, &sum}) {
                QPainter p(target);
                p.setWorldTransform(shift);
                p.setClipRect(clip);
                p.setPen(Qt::white);
                p.drawGlyphRun(QPointF(), single);
            }
            for (int py = 0; py < size.height(); ++py) {
                const auto *line = reinterpret_cast<const QRgb *>(one.constScanLine(py));
                uchar *t = touched.data() + size_t(py) * size_t(size.width());
                for (int px = 0; px < size.width(); ++px) {
                    if (qRed(line[px]) == 0)
                        continue;
                    if (t[px])
                        return; // two glyphs share this pixel
                    t[px] = 1;
                }
            }
        }
    }
    if (sum != mask)
        return;

    // Keep the ink's bounding box only.
    m_usable = true;
    m_coverage = inkCoverage(mask, &m_ink);
    for (int py = 0; py < m_ink.height(); ++py) {
        const uchar *c = m_coverage.data() + size_t(py) * size_t(m_ink.width());
        for (int px = 0; px < m_ink.width();) {
            while (px < m_ink.width() && c[px] == 0)
                ++px;
            const int first = px;
            while (px < m_ink.width() && c[px] != 0)
                ++px;
            if (px > first)
                m_runs.push_back({py, first, px});
        }
    }
}

std::vector<uchar> inkCoverage(const QImage &whiteOnBlack, QRect *box)
{
    int left = whiteOnBlack.width(), top = whiteOnBlack.height(), right = -1, bottom = -1;
    for (int y = 0; y < whiteOnBlack.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(whiteOnBlack.constScanLine(y));
        for (int x = 0; x < whiteOnBlack.width(); ++x) {
            if (qRed(row[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    std::vector<uchar> coverage;
    if (right < 0) {
        *box = QRect();
        return coverage;
    }
    *box = QRect(QPoint(left, top), QPoint(right, bottom));
    coverage.resize(size_t(box->width()) * size_t(box->height()));
    for (int y = 0; y < box->height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(whiteOnBlack.constScanLine(top + y)) + left;
        for (int x = 0; x < box->width(); ++x)
            coverage[size_t(y) * size_t(box->width()) + size_t(x)] = uchar(qRed(row[x]));
    }
    return coverage;
}

void CaptionCache::fill(QRgb color)
{
    const std::array<QRgb, 256> &shade = m_shades.of(color);
    if (m_colored.size() != m_ink.size()) {
        m_colored = QImage(m_ink.size(), QImage::Format_ARGB32_Premultiplied);
        m_colored.fill(Qt::transparent);
    }
    // Only covered pixels take the color; the others stay transparent.
    const int w = m_ink.width();
    uchar *bits = m_colored.bits();
    const qsizetype stride = m_colored.bytesPerLine();
    for (const Run &run : m_runs) {
        const uchar *c = m_coverage.data() + size_t(run.row) * size_t(w);
        auto *out = reinterpret_cast<QRgb *>(bits + run.row * stride);
        for (int px = run.first; px < run.end; ++px)
            out[px] = shade[c[px]];
    }
    m_coloredWith = color;
}

} // namespace ui
