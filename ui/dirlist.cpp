#include "ui/dirlist.h"

#include "ui/filenames.h"

#include <QHeaderView>
#include <QStyle>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ui {

namespace {

constexpr int pathRole = Qt::UserRole;

bool isDirectory(const QByteArray &directory, const dirent &entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // A link to a directory opens like one; stat follows it, and a dangling link fails.
    struct stat status {};
    return ::stat(childPath(directory, entry.d_name).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The visible subdirectories, sorted as the user reads them; none when the
// directory cannot be read.
std::vector<QByteArray> subdirectories(const QByteArray &directory)
{
    std::vector<QByteArray> names;
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        // Dot-names are the directory itself, its parent, and hidden ones.
        if (entry->d_name[0] == '.')
            continue;
        if (isDirectory(directory, *entry))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    sortByName(names);
    return names;
}

} // namespace

DirList::DirList(const QString &name, QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(name);
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { open(item); });
    m_path = currentDirectory();
    fill();
}

QByteArray DirList::currentDirectory()
{
    QByteArray buffer(4096, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), static_cast<size_t>(buffer.size())))
            return QByteArray(buffer.constData());
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return QByteArrayLiteral("/"); // the directory was removed under us
        buffer.resize(buffer.size() * 2);
    }
}

QByteArray DirList::pathOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, pathRole).toByteArray() : QByteArray();
}

void DirList::setPath(const QByteArray &path)
{
    if (path.isEmpty() || path == m_path)
        return;
    m_path = path;
    fill();
    emit Change();
}

void DirList::open(QTreeWidgetItem *item)
{
    setPath(pathOf(item));
}

void DirList::drawBranches(QPainter *, const QRect &, const QModelIndex &) const {}

void DirList::fill()
{
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain of open directories, the root first.
    QTreeWidgetItem *open = new QTreeWidgetItem(this, QStringList(QStringLiteral("/")));
    open->setData(0, pathRole, QByteArrayLiteral("/"));
    open->setIcon(0, openIcon);
    QByteArray walked;
    for (const QByteArray &part : m_path.split('/')) {
        if (part.isEmpty())
            continue;
        walked += '/' + part;
        auto *item = new QTreeWidgetItem(open, QStringList(displayName(part)));
        item->setData(0, pathRole, walked);
        item->setIcon(0, openIcon);
        open = item;
    }
    for (const QByteArray &name : subdirectories(m_path)) {
        auto *item = new QTreeWidgetItem(open, QStringList(displayName(name)));
        item->setData(0, pathRole, childPath(m_path, name));
        item->setIcon(0, closedIcon);
    }
    expandAll();
    setCurrentItem(open);
    scrollToItem(open);
}

} // namespace ui
