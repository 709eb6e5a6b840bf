#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Names are read as the file system gives them, as bytes: a name that is not
// valid UTF-8 must still open (ui/filenames.h shows them).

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

// Gives the heap's free memory back to the system. A big directory's reading
// leaves the heap full of small freed blocks, which the allocator would keep
// for later: a list that lets go of one calls this, so that the program's
// memory is where it was before.
void giveBackFreedMemory();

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

} // namespace ui
