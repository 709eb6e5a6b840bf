#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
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
// The same visible text for text already decoded.
QString visibleText(const QString &text);

// The order in which names are listed: indexes into names. Names are ordered
// by how they read, without regard to letter case; names that read alike are
// ordered by their bytes.
std::vector<std::size_t> nameOrder(const std::vector<QByteArrayView> &names);

// Which regular files a reading keeps, by name; an empty filter keeps all.
using FileFilter = std::function<bool(QByteArrayView name)>;

// One reading of a directory, the visible entries sorted by kind: what the
// directory list and the file list show. Dot-names (the directory itself, its
// parent and hidden entries) are left out; links count as what they lead to,
// and dangling ones as nothing. A directory that cannot be read gives nothing.
struct DirectoryScan {
    QByteArray directory;
    std::vector<QByteArray> subdirectories; // unsorted
    // Regular files that the filter kept, unsorted, packed: each name
    // followed by a NUL, which no name holds. A big directory holds far more
    // names than a list shows, and one buffer is what keeps reading them cheap.
    std::string files;

    template <class Visit>
    void forEachFile(Visit visit) const
    {
        const char *name = files.data();
        const char *const end = name + files.size();
        while (name < end) {
            const auto length = static_cast<qsizetype>(std::strlen(name));
            visit(QByteArrayView(name, length));
            name += length + 1;
        }
    }
};
DirectoryScan scanDirectory(const QByteArray &directory, const FileFilter &keep = {});

// The same reading done a part at a time, so that a big directory does not
// hold up the window: each part reads for about the time given.
class DirectoryReader
{
public:
    explicit DirectoryReader(const QByteArray &directory, FileFilter keep = {});
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader &) = delete;
    DirectoryReader &operator=(const DirectoryReader &) = delete;

    const QByteArray &directory() const { return m_scan.directory; }
    // Reads on for about that many nanoseconds (at least a few entries);
    // true once the directory has been read to its end.
    bool readFor(long long nanoseconds);
    // What was read; the reader is spent.
    DirectoryScan take() { return std::move(m_scan); }

private:
    DirectoryScan m_scan;
    FileFilter m_keep;
    void *m_dir = nullptr;
};

// A path as text that converts back to the very same bytes: valid UTF-8 reads
// as itself, and every other byte is carried as one of the lone surrogates
// U+DC80 to U+DCFF, which no UTF-8 text can produce.
QString pathText(const QByteArray &path);
QByteArray pathBytes(const QString &text);

// The directory's path with the name below it.
QByteArray childPath(const QByteArray &directory, const QByteArray &name);

} // namespace ui
