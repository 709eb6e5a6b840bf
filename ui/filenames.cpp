#include "ui/filenames.h"

#include "ui/visibletext.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

namespace {

// Printable ASCII, which reads as itself.
bool isPlainAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The name's text as the system's encoding reads it, a leading byte order
// mark kept, as the name holds one.
QString decoded(QByteArrayView name)
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(name);
}

} // namespace

QString shownName(QByteArrayView bytes, bool *plain)
{
    // Most names are printable ASCII, which reads as itself.
    if (isPlainAscii(bytes)) {
        if (plain)
            *plain = true;
        return QString::fromLatin1(bytes);
    }
    QString shown = visibleText(decoded(bytes));
    if (plain)
        *plain = shown.toUtf8() == bytes;
    return shown;
}

EntryName::EntryName(QByteArrayView bytes) : m_bytes(bytes.toByteArray()), m_plain(true)
{
    m_shown = shownName(bytes, &m_plain);
}

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sort key of a name: its text case-folded, as UTF-8, whose bytes order
// as the characters do. An ASCII name folds letter by letter; only the others
// need the full decoding and case folding.
void appendKey(std::string &keys, QByteArrayView name)
{
    if (isAscii(name)) {
        const std::size_t at = keys.size();
        keys.resize(at + static_cast<std::size_t>(name.size()));
        std::transform(name.begin(), name.end(), keys.begin() + static_cast<std::ptrdiff_t>(at), asciiLower);
    } else {
        const QByteArray folded = QString::fromLocal8Bit(name).toCaseFolded().toUtf8();
        keys.append(folded.constData(), static_cast<std::size_t>(folded.size()));
    }
}

} // namespace

std::vector<std::size_t> nameOrder(const std::vector<QByteArrayView> &names)
{
    std::string keys;
    std::size_t total = 0;
    for (const QByteArrayView name : names)
        total += static_cast<std::size_t>(name.size());
    keys.reserve(total);
    std::vector<std::size_t> offsets;
    offsets.reserve(names.size() + 1);
    for (const QByteArrayView name : names) {
        offsets.push_back(keys.size());
        appendKey(keys, name);
    }
    offsets.push_back(keys.size());

    // The names of one directory often share their start ("IMG_", "DSC0"):
    // what all keys share decides nothing and is skipped. The next eight
    // bytes of each key, as one number, decide most comparisons alone. No key
    // holds a NUL, so a key that ends within them is padded with NULs and
    // comes before every longer key that starts with it, as it should.
    std::size_t shared = names.empty() ? 0 : offsets[1];
    for (std::size_t i = 1; i < names.size() && shared > 0; ++i) {
        const std::size_t length = offsets[i + 1] - offsets[i];
        shared = std::min(shared, length);
        shared = static_cast<std::size_t>(
            std::mismatch(keys.data(), keys.data() + shared, keys.data() + offsets[i]).first - keys.data());
    }
    struct Entry {
        std::uint64_t head; // the eight bytes after the shared start, the first one highest
        std::uint32_t index;
        std::uint32_t length; // of the key after the shared start
    };
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char *key = keys.data() + offsets[i] + shared;
        const std::size_t length = offsets[i + 1] - offsets[i] - shared;
        unsigned char bytes[8] = {};
        std::memcpy(bytes, key, std::min<std::size_t>(length, 8));
        entries.push_back({qFromBigEndian<quint64>(bytes), static_cast<std::uint32_t>(i),
                           static_cast<std::uint32_t>(length)});
    }
    // By the numbers first, a byte at a time from the last, which costs a
    // pass over the entries per byte in which they differ; entries whose
    // numbers are equal are then put in order by the rest.
    std::vector<Entry> spare(entries.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> starts {};
        for (const Entry &e : entries)
            ++starts[((e.head >> shift) & 0xFF) + 1];
        if (std::find(starts.begin(), starts.end(), entries.size()) != starts.end())
            continue; // the same byte in all of them
        for (std::size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        for (const Entry &e : entries)
            spare[starts[(e.head >> shift) & 0xFF]++] = e;
        entries.swap(spare);
    }
    const auto less = [&](const Entry &a, const Entry &b) {
        if (a.length > 8 && b.length > 8) {
            const char *const ka = keys.data() + offsets[a.index] + shared + 8;
            const char *const kb = keys.data() + offsets[b.index] + shared + 8;
            const int byReading = std::memcmp(ka, kb, std::min(a.length, b.length) - 8);
            if (byReading != 0)
                return byReading < 0;
        }
        if (a.length != b.length)
            return a.length < b.length;
        return names[a.index] < names[b.index];
    };
    for (auto run = entries.begin(); run != entries.end();) {
        const auto end = std::find_if(run, entries.end(), [&](const Entry &e) { return e.head != run->head; });
        if (end - run > 1)
            std::sort(run, end, less);
        run = end;
    }
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (const Entry &e : entries)
        order.push_back(e.index);
    return order;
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
            // Decoded here: the converter would drop a byte order mark.
            static constexpr unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
            char32_t c = static_cast<unsigned char>(path[pos]) & leadMask[length];
            for (int i = 1; i < length; ++i)
                c = (c << 6) | (static_cast<unsigned char>(path[pos + i]) & 0x3F);
            if (QChar::requiresSurrogates(c)) {
                text.append(QChar(QChar::highSurrogate(c)));
                text.append(QChar(QChar::lowSurrogate(c)));
            } else {
                text.append(QChar(char16_t(c)));
            }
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
