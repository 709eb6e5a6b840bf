#include "ui/filenames.h"

#include <QFile>

#include <algorithm>

namespace ui {

namespace {

// The length of the well-formed UTF-8 sequence at pos, or 0 when there is none.
int sequenceLength(const QByteArray &bytes, qsizetype pos)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (pos + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + i);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

constexpr char16_t escapeBase = 0xDC00;

} // namespace

QString displayName(const QByteArray &name)
{
    return QFile::decodeName(name);
}

bool nameLess(const QByteArray &a, const QByteArray &b)
{
    const int byReading = QString::compare(displayName(a), displayName(b), Qt::CaseInsensitive);
    return byReading != 0 ? byReading < 0 : a < b;
}

void sortByName(std::vector<QByteArray> &names)
{
    struct Keyed {
        QString shown;
        QByteArray name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (QByteArray &name : names)
        keyed.push_back({displayName(name), std::move(name)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int byReading = QString::compare(a.shown, b.shown, Qt::CaseInsensitive);
        return byReading != 0 ? byReading < 0 : a.name < b.name;
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].name);
}

QString pathText(const QByteArray &path)
{
    QString text;
    text.reserve(path.size());
    qsizetype pos = 0;
    while (pos < path.size()) {
        const int length = sequenceLength(path, pos);
        if (length == 0) {
            text.append(QChar(escapeBase + static_cast<unsigned char>(path[pos])));
            ++pos;
        } else {
            text.append(QString::fromUtf8(path.constData() + pos, length));
            pos += length;
        }
    }
    return text;
}

QByteArray pathBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const char16_t c = text[pos].unicode();
        if (c >= escapeBase + 0x80 && c <= escapeBase + 0xFF) {
            bytes.append(static_cast<char>(c - escapeBase));
            ++pos;
        } else {
            const qsizetype length = QChar::isHighSurrogate(c) && pos + 1 < text.size() ? 2 : 1;
            bytes.append(text.mid(pos, length).toUtf8());
            pos += length;
        }
    }
    return bytes;
}

QByteArray childPath(const QByteArray &directory, const QByteArray &name)
{
    return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

} // namespace ui
