#include "ui/titlebar.h"

#include <QFontMetricsF>

namespace ui {

namespace {

// The free width of Qt's own title bar: after the frame (3 pixels), a gap
// (5), the icon (22) and a gap; before three buttons of 18 with gaps of 5
// between them, a margin of 8 and a gap of 5.
constexpr int freeLeft = 3 + 5 + 22 + 5;
constexpr int freeRightInset = 3 * 18 + 2 * 5 + 8 + 5;

} // namespace

bool fitsOwnTitleBar(const QString &text, int width, const QFont &programFont)
{
    QFont titleFont = programFont;
    titleFont.setPixelSize(14);
    const qreal drawn = QFontMetricsF(titleFont).horizontalAdvance(text);
    const qreal measured = QFontMetricsF(programFont).horizontalAdvance(text);
    const int start = int((width - measured) / 2);
    return start >= freeLeft && start + drawn <= width - freeRightInset;
}

QString captionForOwnTitleBar(const QString &caption, int width, const QFont &programFont)
{
    if (fitsOwnTitleBar(caption, width, programFont))
        return caption;
    const QChar ellipsis(0x2026);
    for (qsizetype kept = caption.size() - 1; kept > 0; --kept) {
        const QString shortened = caption.left(kept).trimmed() + ellipsis;
        if (fitsOwnTitleBar(shortened, width, programFont))
            return shortened;
    }
    return QString(ellipsis);
}

} // namespace ui
