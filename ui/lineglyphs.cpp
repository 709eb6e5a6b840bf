#include "ui/lineglyphs.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <cmath>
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

int sixtyFourths(qreal v)
{
    return int(std::lround(v * 64));
}

QImage canvas(QSize size, const QPaintDevice *device)
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    image.fill(Qt::black);
    return image;
}

} // namespace

const LineGlyphs *LineGlyphs::forFont(const QFont &font, const QPaintDevice *device)
{
    static QHash<QString, std::shared_ptr<const LineGlyphs>> tables;
    const QString key = font.key() + QLatin1Char('/') + QString::number(device->logicalDpiX()) + QLatin1Char('/')
                        + QString::number(device->logicalDpiY());
    const auto found = tables.constFind(key);
    if (found != tables.constEnd())
        return found->get();
    std::shared_ptr<LineGlyphs> table(new LineGlyphs);
    if (!table->make(font, const_cast<QPaintDevice *>(device)))
        table.reset();
    tables.insert(key, table);
    return table.get();
}

// The glyphs and positions of a line, or false if it mixes fonts.
bool glyphsOf(const QList<QGlyphRun> &runs, const QRawFont &font, QList<quint32> &indexes, QList<QPointF> &positions)
{
    for (const QGlyphRun &run : runs) {
        if (!(run.rawFont() == font))
            return false;
        indexes += run.glyphIndexes();
        positions += run.positions();
    }
    return true;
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
    QImage drawn = canvas(size, device);
    QImage fromTable = canvas(size, device);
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
    return drawn == fromTable;
}

bool LineGlyphs::place(QStringView text, const QTextOption &option, qreal width, QGlyphRun &run) const
{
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
        if (c < first || c > last || !m_glyphs[size_t(c - first)].known)
            return false;
        if (previous)
            x += previous->step[size_t(c - first)];
        previous = &m_glyphs[size_t(c - first)];
        indexes[i] = previous->index;
        positions[i] = QPointF(x / 64.0, y);
    }
    x += previous->advance;
    if ((x - m_originX) / 64.0 > width)
        return false; // Qt would wrap or cut the line otherwise
    run.setRawFont(m_font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return true;
}

} // namespace ui
