#include "ui/dirlist.h"

#include "ui/filenames.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace ui {

namespace {

// An entry of the list, which knows the path it opens.
class DirItem : public QTreeWidgetItem
{
public:
    static constexpr int kind = QTreeWidgetItem::UserType + 1;

    DirItem(const QString &shown, QByteArray path) : QTreeWidgetItem(QStringList(shown), kind), path(std::move(path)) {}

    // A screen reader hears how deep the entry lies; the root is level 1.
    QVariant data(int column, int role) const override
    {
        if (role != Qt::AccessibleDescriptionRole || column != 0)
            return QTreeWidgetItem::data(column, role);
        int level = 1;
        for (const QTreeWidgetItem *up = parent(); up; up = up->parent())
            ++level;
        return QStringLiteral("level %1").arg(level);
    }

    const QByteArray path;
};

// The style looks its icons up in the icon theme, on disk, each time it is
// asked: once per process is enough.
struct FolderIcons {
    QIcon open;
    QIcon closed;
};

const FolderIcons &folderIcons(const QStyle *style)
{
    static FolderIcons *icons = nullptr;
    if (!icons) {
        icons = new FolderIcons{style->standardIcon(QStyle::SP_DirOpenIcon),
                                style->standardIcon(QStyle::SP_DirClosedIcon)};
        // Given back while the application still stands, as its pixmaps need.
        qAddPostRoutine([] {
            delete icons;
            icons = nullptr;
        });
    }
    return *icons;
}

// Long enough that a big directory costs few turns of the event loop, short
// enough that the last part and the filling of the lists stay well under a
// twentieth of a second.
long long readingSlice = 30'000'000; // nanoseconds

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
    // The one column is as wide as the deepest entry's indentation and room
    // for its name beside it; the view scrolls sideways to the entry in use.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { open(item); });
    // Scrolled sideways by hand, the view stays where the user put it.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_sideways = -1; });
    m_path = currentDirectory();
    fill(DirectoryScan{m_path, {}, {}});
}

DirList::~DirList()
{
    // Its entries, one small block each, go here and not after this body,
    // so that what they took can go back to the system with the readings'.
    m_reading.reset();
    m_scan = {};
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    giveBackFreedMemory();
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
    return item && item->type() == DirItem::kind ? static_cast<const DirItem *>(item)->path : QByteArray();
}

void DirList::setPath(const QByteArray &path)
{
    if (path.isEmpty() || path == m_path)
        return;
    m_path = path;
    refresh();
}

void DirList::setReadingPart(long long nanoseconds)
{
    readingSlice = nanoseconds;
}

void DirList::refresh()
{
    // A reading still under way is given up for the new one.
    m_reading = std::make_unique<DirectoryReader>(m_path, m_keepFile);
    readOn();
}

void DirList::readOn()
{
    if (!m_reading)
        return;
    if (!m_reading->readFor(readingSlice)) {
        // The rest after the window has had its turn: events, painting.
        if (!m_readOnQueued) {
            m_readOnQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_readOnQueued = false;
                    readOn();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    m_scan = m_reading->take();
    m_reading.reset();
    fill(m_scan);
    emit Change();
}

void DirList::open(QTreeWidgetItem *item)
{
    setPath(pathOf(item));
}

void DirList::drawBranches(QPainter *, const QRect &, const QModelIndex &) const {}

void DirList::updateGeometries()
{
    // Wide enough that the subdirectories' names have two thirds of the view
    // once it is scrolled to them; no wider than the view while they have that.
    const int view = viewport()->width();
    const int width = std::max(view, indentation() * m_openDepth + 2 * view / 3);
    if (header()->sectionSize(0) != width)
        header()->resizeSection(0, width);
    QTreeWidget::updateGeometries();
    if (m_sideways >= 0)
        horizontalScrollBar()->setValue(m_sideways);
}

void DirList::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void DirList::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The rows as usual; sideways the column is wider than the view, which
    // the plain tree answers by showing its left end.
    QScrollBar *sideways = horizontalScrollBar();
    // Refilling the list lets the view fall back to its left end for a
    // moment; the place it was brought to is the one that counts.
    const int kept = m_sideways >= 0 ? m_sideways : sideways->value();
    QTreeWidget::scrollTo(index, hint);
    if (!index.isValid())
        return;
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++depth;
    const int left = depth * indentation();
    // Shown when it starts in the view's left half; otherwise brought there,
    // with one step of its parent's indentation before it.
    const bool inSight = left >= kept && left - kept <= viewport()->width() / 2;
    m_sideways = inSight ? kept : std::max(0, left - indentation());
    // The column may not have its new width yet: set again once it has.
    sideways->setValue(m_sideways);
}

void DirList::fill(const DirectoryScan &scan)
{
    clear();

    // The chain of open directories, the root first.
    QTreeWidgetItem *open = new DirItem(QStringLiteral("/"), QByteArrayLiteral("/"));
    addTopLevelItem(open);
    open->setIcon(0, folderIcons(style()).open);
    QByteArray walked;
    m_openDepth = 1;
    for (const QByteArray &part : m_path.split('/')) {
        if (part.isEmpty())
            continue;
        walked += '/' + part;
        auto *item = new DirItem(EntryName(part).shown(), walked);
        open->addChild(item);
        item->setIcon(0, folderIcons(style()).open);
        open = item;
        ++m_openDepth;
    }
    // The subdirectories go in as one change of the model. Each can be
    // opened, which is what its mark tells a screen reader.
    QList<QTreeWidgetItem *> children;
    const QIcon &closedIcon = folderIcons(style()).closed;
    const std::vector<QByteArrayView> names(scan.subdirectories.begin(), scan.subdirectories.end());
    for (const std::size_t i : nameOrder(names)) {
        auto *item = new DirItem(EntryName(names[i]).shown(), childPath(m_path, scan.subdirectories[i]));
        item->setIcon(0, closedIcon);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        children.append(item);
    }
    open->addChildren(children);
    for (QTreeWidgetItem *up = open; up; up = up->parent())
        up->setExpanded(true);
    // However the folder was reached, it shows one step of indentation from
    // the left where the list is wider than the view.
    m_sideways = std::max(0, (m_openDepth - 2) * indentation());
    updateGeometries();
    setCurrentItem(open);
    // Its subfolders below it, as many as the view holds, and the folder itself.
    if (!children.isEmpty())
        scrollToItem(children.last());
    scrollToItem(open);
}

} // namespace ui
