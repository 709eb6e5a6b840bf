#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <vector>

namespace ui {

// File names are kept as the file system gives them, as bytes: a name that is
// not valid UTF-8 must still open.

// A directory entry's name: its bytes, as the file system gives them and as
// they open the file; the text the user reads; and whether that text converts
// back to the very bytes, as any valid UTF-8 does.
// In the text, bytes that are not UTF-8 show as U+FFFD. Characters that would
// act on the layout instead of showing (controls such as a newline, direction
// overrides, line separators, invisible marks) show visibly: C0 controls as
// their control pictures ("\n" as U+240A), the others as "<U+202E>". The
// joiners that scripts and emoji need stay as they are.
class EntryName
{
public:
    explicit EntryName(QByteArrayView bytes);

    const QByteArray &bytes() const { return m_bytes; }
    const QString &shown() const { return m_shown; }
    bool plain() const { return m_plain; }

private:
    QByteArray m_bytes;
    QString m_shown;
    bool m_plain;
};
// The text an EntryName shows, and whether it gives back the bytes, for a
// name that need not be kept.
QString shownName(QByteArrayView bytes, bool *plain = nullptr);

// The order in which names are listed: indexes into names. Names are ordered
// by how they read, without regard to letter case; names that read alike are
// ordered by their bytes.
std::vector<std::size_t> nameOrder(const std::vector<QByteArrayView> &names);

// A path as text that converts back to the very same bytes: valid UTF-8 reads
// as itself, and every other byte is carried as one of the lone surrogates
// U+DC80 to U+DCFF, which no UTF-8 text can produce.
QString pathText(const QByteArray &path);
QByteArray pathBytes(const QString &text);

// The directory's path with the name below it.
QByteArray childPath(const QByteArray &directory, const QByteArray &name);

} // namespace ui
