/*
 * Walks UTF-16 text by code point and builds a copy with layout-affecting characters spelled out.
 * Each code point is classified first, then copied unchanged or passed to the writer for the
 * chosen escape style.
 */
#include "ui/visibletext.h"

namespace ui {

namespace {

// Whether the character acts on the layout or shows nothing at all.
bool actsOnLayout(char32_t c)
{
    // The joiners and the tags below have category Other_Format, so both exceptions must precede
    // the switch.
    if (c == 0x200C || c == 0x200D)
        return false; // the joiners: part of how scripts and emoji are written
    if (c >= 0xE0020 && c <= 0xE007F)
        return false; // tags, which spell out flags
    // The Hangul fillers are letters by category and U+034F is a mark, so the switch would let
    // them through.
    if (c == 0x00AD || c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0)
        return true; // a soft hyphen and fillers that show as nothing
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void appendPicture(QString &shown, char32_t c)
{
    if (c < 0x20)
        shown.append(QChar(char16_t(0x2400 + c))); // control pictures
    else if (c == 0x7F)
        shown.append(QChar(char16_t(0x2421)));
    else
        shown.append(QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper());
}

void appendBackslashed(QString &shown, char32_t c)
{
    if (c == '\n')
        shown += QStringLiteral("\\n");
    else if (c == '\r')
        shown += QStringLiteral("\\r");
    else if (c == '\t')
        shown += QStringLiteral("\\t");
    else if (c > 0xFFFF)
        shown += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    else
        shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

QString visibleText(const QString &text, Escapes escapes, qsizetype limit)
{
    QString shown;
    shown.reserve(text.size());
    qsizetype count = 0;
    qsizetype i = 0;
    // The limit counts source code points, so an escape such as <U+202E> uses up one, not eight.
    for (; i < text.size() && (limit < 0 || count < limit); ++i, ++count) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        // An unpaired surrogate stays a single unit and is copied unchanged.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (!actsOnLayout(c))
            shown.append(QStringView(text).mid(i, units));
        else if (escapes == Escapes::Pictures)
            appendPicture(shown, c);
        else
            appendBackslashed(shown, c);
        // Skips a pair's low half; the loop's ++i covers the other unit.
        i += units - 1;
    }
    // Only the limit can leave text over; limit 0 turns non-empty text into the ellipsis alone.
    if (i < text.size())
        shown += QChar(0x2026);
    return shown;
}

} // namespace ui
