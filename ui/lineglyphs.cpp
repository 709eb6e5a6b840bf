/*
 * Draws captions made of 0-9 and A-F from measured glyph positions instead of laying them out
 * again. forFont keeps one table per font and logical DPI; make fills it and checks it against
 * Qt's own layout and drawing, and a font that fails has no table. A caller has place turn its
 * text into a glyph run, then hands that run to drawKept, which blends it from coverage masks kept
 * in the table. Both return false where they do not apply, and the caller then draws another way.
 */
#include "ui/lineglyphs.h"

#include "ui/captioncache.h"

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ui {

namespace {

constexpr char16_t characters[] = u"0123456789ABCDEF";
constexpr int count = int(std::size(characters)) - 1;

// Every sequence of `order` characters exactly once: a de Bruijn sequence,
// by the standard recursive construction, opened into a line.
QString everySequence(int order)
{
    QString text;
    std::vector<int> a(size_t(order) + 1, 0);
    const auto visit = [&](auto &&self, int t, int p) -> void {
        if (t > order) {
            // Only words whose length divides the order are written. Order 2 gives 0, 01, 02 up to
            // 0F, then 1, 12 and so on: 256 characters that, read as a cycle, hold each pair once.
            if (order % p == 0)
                for (int j = 1; j <= p; ++j)
                    text += QChar(characters[a[size_t(j)]]);
            return;
        }
        a[size_t(t)] = a[size_t(t - p)];
        self(self, t + 1, p);
        for (int j = a[size_t(t - p)] + 1; j < count; ++j) {
            a[size_t(t)] = j;
            self(self, t + 1, t);
        }
    };
    visit(visit, 1, 1);
    text += text.left(order - 1); // the sequences that close the cycle
    return text;
}

QTextOption leftAligned()
{
    // Must match what Label::layout sets for a left-aligned caption, or the distances measured
    // with it would not hold there.
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    return option;
}

// The glyph runs of one line of text, laid out as a label's caption is.
QList<QGlyphRun> oneLine(const QString &text, const QFont &font, QPaintDevice *device, qreal *width = nullptr)
{
    QTextLayout layout(text, font, device);
    layout.setTextOption(leftAligned());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(1e6);
        line.setPosition(QPointF());
    }
    layout.endLayout();
    if (width && line.isValid())
        *width = line.naturalTextWidth();
    return line.isValid() && layout.lineCount() == 1 ? layout.glyphRuns() : QList<QGlyphRun>();
}

// Whole 64ths of a pixel compare exactly and add up without floating-point drift: 7.25 becomes
// 464.
int sixtyFourths(qreal v)
{
    return int(std::lround(v * 64));
}

// The glyphs and positions of a line, or false if it mixes fonts.
bool glyphsOf(const QList<QGlyphRun> &runs, const QRawFont &font, QList<quint32> &indexes, QList<QPointF> &positions)
{
    for (const QGlyphRun &run : runs) {
        // Qt splits a line into runs when a fallback font supplies some glyphs, and the table has
        // a single raw font. On false the lists may be partly filled.
        if (!(run.rawFont() == font))
            return false;
        indexes += run.glyphIndexes();
        positions += run.positions();
    }
    return true;
}

} // namespace

const LineGlyphs *LineGlyphs::forFont(const QFont &font, const QPaintDevice *device)
{
    static QHash<QString, std::shared_ptr<const LineGlyphs>> tables;
    static const bool cleared = [] {
        // The tables hold font engines: let them go with the application.
        qAddPostRoutine([] { tables.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    const QString key = font.key() + QLatin1Char('/') + QString::number(device->logicalDpiX()) + QLatin1Char('/')
                        + QString::number(device->logicalDpiY());
    const auto found = tables.constFind(key);
    if (found != tables.constEnd())
        return found->get();
    std::shared_ptr<LineGlyphs> table(new LineGlyphs);
    if (!table->make(font, const_cast<QPaintDevice *>(device)))
        table.reset();
    // A failed font is stored as null, so its measuring is not repeated. Only the post routine
    // removes entries, so a returned table stays valid until then.
    tables.insert(key, table);
    return table.get();
}

bool LineGlyphs::make(const QFont &font, QPaintDevice *device)
{
    // Each character alone: its glyph, its advance, and where a line starts.
    for (int i = 0; i < count; ++i) {
        const QString alone = QString(QChar(characters[i]));
        qreal width = 0;
        const QList<QGlyphRun> runs = oneLine(alone, font, device, &width);
        if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1)
            return false;
        const QPointF at = runs[0].positions().front();
        // The first character sets the font and the origin; the others must share them, since
        // place starts a line there whatever its first character is.
        if (i == 0) {
            m_font = runs[0].rawFont();
            m_originX = sixtyFourths(at.x());
            m_originY = sixtyFourths(at.y());
        } else if (!(runs[0].rawFont() == m_font) || sixtyFourths(at.x()) != m_originX
                   || sixtyFourths(at.y()) != m_originY) {
            return false;
        }
        Glyph &g = m_glyphs[size_t(characters[i] - first)];
        g.index = runs[0].glyphIndexes().front();
        g.advance = sixtyFourths(width);
        g.known = true;
    }

    // Every pair in one line gives the distance from each character to the
    // next; every three in one line must give the same distances, so that a
    // pair is laid out alike whatever comes before or after it.
    for (const int order : {2, 3}) {
        const QString line = everySequence(order);
        QList<quint32> indexes;
        QList<QPointF> positions;
        // With more or fewer glyphs than characters, as a ligature would give, index i would no
        // longer belong to character i.
        if (!glyphsOf(oneLine(line, font, device), m_font, indexes, positions) || indexes.size() != line.size()
            || positions.size() != line.size() || sixtyFourths(positions.front().x()) != m_originX)
            return false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            Glyph &g = m_glyphs[size_t(line[i].unicode() - first)];
            if (indexes[i] != g.index || sixtyFourths(positions[i].y()) != m_originY)
                return false;
            if (i + 1 == line.size())
                break;
            int &step = g.step[size_t(line[i + 1].unicode() - first)];
            const int distance = sixtyFourths(positions[i + 1].x()) - sixtyFourths(positions[i].x());
            // Pairs fill step, threes only compare with it. If 1 and 2 stood closer together after
            // a 7, the 712 in the second line would reject the font.
            if (order == 2)
                step = distance;
            else if (step != distance)
                return false;
        }
    }

    // The line of every pair drawn as a caption is drawn, and from the table.
    const QString pairs = everySequence(2);
    QGlyphRun placed;
    if (!place(pairs, leftAligned(), 1e6, placed))
        return false;
    const QRectF bounds = placed.boundingRect();
    const QSize size(int(std::ceil(bounds.right())) + 8, int(std::ceil(bounds.bottom())) + 8);
    if (size.width() > 32768 || size.height() > 4096)
        return false;
    QStaticText caption(pairs);
    caption.setTextFormat(Qt::PlainText);
    caption.setTextOption(leftAligned());
    QImage drawn = glyphCanvas(size, 1, device);
    QImage fromTable = glyphCanvas(size, 1, device);
    {
        QPainter p(&drawn);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawStaticText(QPointF(), caption);
    }
    {
        QPainter p(&fromTable);
        p.setPen(Qt::white);
        p.drawGlyphRun(QPointF(), placed);
    }
    // One differing pixel rejects the font: equal positions alone do not prove that both calls
    // render the glyphs alike.
    return drawn == fromTable;
}

bool LineGlyphs::place(QStringView text, const QTextOption &option, qreal width, QGlyphRun &run) const
{
    // The origin was measured at the left edge, so other alignments would start elsewhere. Empty
    // text must stop here because previous is read after the loop.
    if ((option.alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft || option.flags() != QTextOption::Flags()
        || option.textDirection() == Qt::RightToLeft || text.isEmpty())
        return false;
    QList<quint32> indexes(text.size());
    QList<QPointF> positions(text.size());
    int x = m_originX;
    const qreal y = m_originY / 64.0;
    const Glyph *previous = nullptr;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The range holds unmeasured codes too, such as ':' between '9' and 'A'. Spaces and line
        // separators are also refused, so an accepted caption is one unbroken line.
        if (c < first || c > last || !m_glyphs[size_t(c - first)].known)
            return false;
        if (previous)
            x += previous->step[size_t(c - first)];
        previous = &m_glyphs[size_t(c - first)];
        indexes[i] = previous->index;
        positions[i] = QPointF(x / 64.0, y);
    }
    x += previous->advance;
    // With origin 0 and a step and advance of 448, two characters stand at 0 and 7 and end at 896
    // / 64 = 14: a width of 14 is accepted, 13 is not.
    if ((x - m_originX) / 64.0 > width)
        return false; // Qt would wrap or cut the line otherwise
    run.setRawFont(m_font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return true;
}

const LineGlyphs::Mask &LineGlyphs::mask(quint32 index, int phaseX, int phaseY) const
{
    // Phases run from 0 to 63 and fit their 8 bits, so different glyphs or offsets get different
    // keys.
    const quint64 key = quint64(index) | quint64(phaseX) << 32 | quint64(phaseY) << 40;
    const auto found = m_masks.find(key);
    if (found != m_masks.end())
        return found->second;
    // drawKept holds pointers to entries while later calls add more, so m_masks must leave its
    // elements in place as it grows.
    Mask &m = m_masks[key];
    // The glyph alone, white on black, as Qt draws it at this offset within a pixel.
    const QRectF bounds = m_font.boundingRect(index);
    const QPoint origin(int(std::ceil(-bounds.left())) + 4, int(std::ceil(-bounds.top())) + 4);
    const QSize size(origin.x() + int(std::ceil(bounds.right())) + 4, origin.y() + int(std::ceil(bounds.bottom())) + 4);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QGlyphRun single;
        single.setRawFont(m_font);
        single.setGlyphIndexes({index});
        single.setPositions({QPointF(origin) + QPointF(phaseX / 64.0, phaseY / 64.0)});
        QPainter p(&canvas);
        p.setPen(Qt::white);
        p.drawGlyphRun(QPointF(), single);
    }
    m.coverage = inkCoverage(canvas, &m.box);
    m.box.translate(-origin);
    return m;
}

bool LineGlyphs::drawKept(QPainter &painter, QPoint corner, const QGlyphRun &run, const QColor &color, Line &line) const
{
    // Masks are made of whole device pixels, so they can only be shifted by whole pixels. With a
    // scaled, rotated or fractionally shifted painter nothing is drawn, and Label draws the glyph
    // run itself.
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || painter.worldTransform().type() != QTransform::TxNone
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || device.dx() != int(device.dx())
        || device.dy() != int(device.dy()) || !CaptionCache::coverageBlendsAsGlyphs(painter))
        return false;
    const QPoint shift = corner + QPoint(int(device.dx()), int(device.dy()));
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();

    // Where each glyph's coverage lies on the device; glyphs whose columns of
    // ink meet could share a pixel, which would blend twice.
    struct Placed
    {
        const Mask *mask;
        QPoint at;
    };
    std::array<Placed, 16> placed;
    if (indexes.size() > qsizetype(placed.size()))
        return false;
    QRect box;
    int inkEnd = std::numeric_limits<int>::min();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const int x = sixtyFourths(positions[i].x());
        const int y = sixtyFourths(positions[i].y());
        // The low six bits are the phase, the rest the pixel: 464 gives pixel 7, phase 16. This
        // holds left of zero too: -16 gives pixel -1, phase 48.
        const Mask &m = mask(indexes[i], x & 63, y & 63);
        const QPoint at = shift + QPoint(x >> 6, y >> 6);
        placed[size_t(i)] = {&m, at};
        if (m.box.isEmpty())
            continue;
        const QRect onDevice = m.box.translated(at);
        // After ink in columns 3 to 8, a glyph starting at 8 is refused and one at 9 accepted. The
        // copy below overwrites, so overlapping boxes would also erase ink.
        if (onDevice.left() <= inkEnd)
            return false;
        inkEnd = onDevice.right();
        box |= onDevice;
    }
    // A run without ink counts as drawn, so the caller does not draw it again.
    if (box.isEmpty())
        return true;

    // The line's coverage, then its pixels in the color.
    const size_t w = size_t(box.width());
    line.coverage.assign(w * size_t(box.height()), 0);
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const Mask &m = *placed[size_t(i)].mask;
        if (m.box.isEmpty())
            continue;
        const QPoint from = m.box.topLeft() + placed[size_t(i)].at - box.topLeft();
        for (int y = 0; y < m.box.height(); ++y)
            std::copy_n(m.coverage.data() + size_t(y) * size_t(m.box.width()), m.box.width(),
                        line.coverage.data() + size_t(from.y() + y) * w + size_t(from.x()));
    }
    const std::array<QRgb, 256> &shade = line.shades.of(qPremultiply(color.rgba()));
    // The image is reused at the same size without clearing, as the loop below writes each of its
    // pixels.
    if (line.image.size() != box.size())
        line.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < box.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(line.image.scanLine(y));
        const uchar *c = line.coverage.data() + size_t(y) * w;
        for (size_t x = 0; x < w; ++x)
            out[x] = shade[c[x]];
    }
    // The box is in device coordinates and the painter adds its translation again, so that is
    // taken off first.
    painter.drawImage(box.topLeft() - QPoint(int(device.dx()), int(device.dy())), line.image);
    return true;
}

} // namespace ui

