#include "ui/directoryreader.h"

#include <QElapsedTimer>

#include <dirent.h>
#include <limits>
#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ui {

DirectoryScan scanDirectory(const QByteArray &directory, const FileFilter &keep)
{
    DirectoryReader reader(directory, keep);
    while (!reader.readFor(std::numeric_limits<long long>::max())) {
    }
    return reader.take();
}

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

DirectoryReader::DirectoryReader(const QByteArray &directory, FileFilter keep) : m_keep(std::move(keep))
{
    m_scan.directory = directory;
    m_dir = ::opendir(directory.constData());
}

DirectoryReader::~DirectoryReader()
{
    if (m_dir)
        ::closedir(static_cast<DIR *>(m_dir));
}

bool DirectoryReader::readFor(long long nanoseconds)
{
    if (!m_dir)
        return true;
    DIR *dir = static_cast<DIR *>(m_dir);
    QElapsedTimer clock;
    clock.start();
    const int fd = ::dirfd(dir);
    // The clock is asked once every so many entries, which costs next to nothing.
    constexpr int entriesBetweenLooks = 512;
    for (int counted = 1;; ++counted) {
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            ::closedir(dir);
            m_dir = nullptr;
            return true;
        }
        const char *name = entry->d_name;
        if (name[0] != '.') { // not the directory itself, its parent, or hidden ones
            unsigned char type = entry->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                // Only links and file systems that give no type cost a stat. It
                // follows a link and never opens anything, so a FIFO cannot block
                // here; a dangling link fails and counts as nothing.
                struct stat status {};
                if (::fstatat(fd, name, &status, 0) != 0)
                    type = DT_UNKNOWN;
                else if (S_ISDIR(status.st_mode))
                    type = DT_DIR;
                else if (S_ISREG(status.st_mode))
                    type = DT_REG;
                else
                    type = DT_UNKNOWN;
            }
            if (type == DT_DIR)
                m_scan.subdirectories.emplace_back(name);
            else if (type == DT_REG) {
                const std::size_t length = std::strlen(name);
                if (!m_keep || m_keep(QByteArrayView(name, static_cast<qsizetype>(length))))
                    m_scan.files.append(name, length + 1);
            }
        }
        if (counted % entriesBetweenLooks == 0 && clock.nsecsElapsed() >= nanoseconds)
            return false;
    }
}

} // namespace ui
