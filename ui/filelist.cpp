#include "ui/filelist.h"

#include "ui/dirlist.h"
#include "ui/filenames.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace ui {

namespace {

constexpr int nameRole = Qt::UserRole;

bool isRegularFile(const QByteArray &directory, const dirent &entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // stat follows a link and never opens anything, so a FIFO cannot block here.
    struct stat status {};
    return ::stat(childPath(directory, entry.d_name).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

FileList::FileList(const QString &name, QWidget *parent) : QListWidget(parent)
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, &FileList::selectionMoved);
    m_path = DirList::currentDirectory();
    setPattern(QStringLiteral("*.*"));
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    m_patterns.clear();
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        m_patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(part.trimmed()),
                                QRegularExpression::CaseInsensitiveOption);
    }
    fill();
}

void FileList::setPath(const QByteArray &path)
{
    m_path = path;
    fill();
}

QByteArray FileList::fileName() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QByteArray() : selected.first()->data(nameRole).toByteArray();
}

std::vector<QByteArray> FileList::matchingFiles(const QByteArray &directory,
                                                const std::vector<QRegularExpression> &patterns)
{
    std::vector<QByteArray> names;
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden, as a desktop file list hides them
        const QByteArray name(entry->d_name);
        const QString shown = displayName(name);
        const bool matches = std::any_of(patterns.begin(), patterns.end(),
                                         [&](const QRegularExpression &p) { return p.match(shown).hasMatch(); });
        if (matches && isRegularFile(directory, *entry))
            names.push_back(name);
    }
    ::closedir(dir);
    sortByName(names);
    return names;
}

void FileList::fill()
{
    clear();
    for (const QByteArray &name : matchingFiles(m_path, m_patterns)) {
        auto *item = new QListWidgetItem(displayName(name), this);
        item->setData(nameRole, name);
    }
}

void FileList::selectionMoved()
{
    if (!selectedItems().isEmpty())
        emit Click();
}

} // namespace ui
