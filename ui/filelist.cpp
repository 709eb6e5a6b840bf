#include "ui/filelist.h"

#include "ui/dirlist.h"
#include "ui/filenames.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ui {

namespace {

// Whether the rest of a wildcard after its leading "*" can be matched on the
// bytes: plain ASCII that holds no wildcard characters, and no letter that
// has a case partner outside ASCII (the Kelvin sign is a capital k, the long s
// a small s), so that ASCII case folding agrees with Unicode's.
bool isPlainSuffix(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u > 0x20 && u < 0x7F && !QStringView(u"*?[]\\/kKsS").contains(c);
    });
}

} // namespace

bool NamePattern::matches(QByteArrayView name) const
{
    // The usual case, met by most names of a big directory, in one step.
    if (m_byWord && name.size() >= 8) {
        std::uint64_t last = 0;
        std::memcpy(&last, name.data() + (name.size() - 8), 8);
        return ((last | m_caseBits) & m_kept) == m_tail;
    }
    return matchesOtherwise(name);
}

namespace {

// Every wildcard is tried: no branch per wildcard on names that mostly match none.
bool matchesAny(const std::vector<NamePattern> &patterns, QByteArrayView name)
{
    bool matched = false;
    for (const NamePattern &p : patterns)
        matched |= p.matches(name);
    return matched;
}

} // namespace

NamePattern::NamePattern(const QString &wildcard)
{
    const QString rest = wildcard.mid(1);
    if (wildcard.startsWith(QLatin1Char('*')) && isPlainSuffix(rest)) {
        m_bySuffix = true;
        m_suffix = rest.toLatin1().toLower();
        m_byWord = m_suffix.size() <= 8;
        if (m_byWord) {
            unsigned char tail[8] = {};
            unsigned char kept[8] = {};
            unsigned char caseBits[8] = {};
            const qsizetype start = 8 - m_suffix.size();
            for (qsizetype i = 0; i < m_suffix.size(); ++i) {
                const char c = m_suffix[i];
                tail[start + i] = static_cast<unsigned char>(c);
                kept[start + i] = 0xFF;
                if (c >= 'a' && c <= 'z')
                    caseBits[start + i] = 0x20;
            }
            std::memcpy(&m_tail, tail, 8);
            std::memcpy(&m_kept, kept, 8);
            std::memcpy(&m_caseBits, caseBits, 8);
        }
    } else {
        m_expression = QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                          QRegularExpression::CaseInsensitiveOption);
    }
}

bool NamePattern::matchesOtherwise(QByteArrayView name) const
{
    if (!m_bySuffix)
        return m_expression.match(EntryName(name).shown()).hasMatch();
    // ASCII bytes are never part of a longer UTF-8 sequence, so the name's
    // last bytes match exactly when its last characters do.
    // The suffix is ASCII, so folding Latin-1 case as qstrnicmp does leaves
    // every other byte unequal to it, which is what the word compares too.
    const qsizetype n = m_suffix.size();
    if (name.size() < n)
        return false;
    return qstrnicmp(name.data() + (name.size() - n), n, m_suffix.constData(), n) == 0;
}

// The listed names in order, their bytes in one buffer: a big directory's
// thousands of entries cost no object each, and a name becomes text only when
// it is shown or asked for. The entries read and act as a list widget's do.
class FileList::Names : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // The names as the list shows them, in place of those before; the
    // entries go and come as two changes of the model, as a list widget's do
    // when it is cleared and filled.
    void replace(std::string bytes, std::vector<std::size_t> starts)
    {
        beginResetModel();
        m_bytes.clear();
        m_starts.clear();
        endResetModel();
        if (starts.size() < 2)
            return;
        beginInsertRows(QModelIndex(), 0, static_cast<int>(starts.size()) - 2);
        m_bytes = std::move(bytes);
        m_starts = std::move(starts);
        endInsertRows();
    }

    // No names, and the memory they took handed back.
    void release()
    {
        beginResetModel();
        std::string().swap(m_bytes);
        std::vector<std::size_t>().swap(m_starts);
        endResetModel();
    }

    QByteArrayView name(int row) const
    {
        const std::size_t at = m_starts[static_cast<std::size_t>(row)];
        return QByteArrayView(m_bytes.data() + at,
                              static_cast<qsizetype>(m_starts[static_cast<std::size_t>(row) + 1] - at));
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || m_starts.empty() ? 0 : static_cast<int>(m_starts.size()) - 1;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return shownName(name(index.row()));
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    }

private:
    std::string m_bytes;
    std::vector<std::size_t> m_starts; // where each name starts, and where the last one ends
};

FileList::FileList(const QString &name, QWidget *parent, const QString &pattern)
    : QListView(parent), m_names(new Names(this))
{
    setObjectName(name);
    setModel(m_names);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileList::selectionMoved);
    m_path = DirList::currentDirectory();
    takePattern(pattern);
}

FileList::~FileList()
{
    {
        const QSignalBlocker quiet(this);
        m_names->release();
    }
    giveBackFreedMemory();
}

void FileList::takePattern(const QString &pattern)
{
    m_pattern = pattern;
    m_patterns.clear();
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_patterns.emplace_back(part.trimmed());
}

void FileList::setPattern(const QString &pattern)
{
    takePattern(pattern);
    if (m_followed)
        m_followed->setFileFilter(listedNames());
    fill(scanDirectory(m_path, listedNames()));
}

void FileList::setPath(const QByteArray &path)
{
    if (m_followed && m_followed->path() == path && m_followed->scanned().directory == path)
        fill(m_followed->scanned());
    else
        fill(scanDirectory(path, listedNames()));
}

void FileList::follow(DirList *directories)
{
    m_followed = directories;
    directories->setFileFilter(listedNames());
}

FileFilter FileList::listedNames() const
{
    return [patterns = m_patterns](QByteArrayView name) { return matchesAny(patterns, name); };
}

void FileList::setPath(const DirectoryScan &scan)
{
    fill(scan);
}

QByteArray FileList::fileName() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QByteArray() : m_names->name(selected.first().row()).toByteArray();
}

int FileList::count() const
{
    return m_names->rowCount();
}

QModelIndex FileList::indexOf(const QString &shown) const
{
    const QModelIndexList found = m_names->match(m_names->index(0), Qt::DisplayRole, shown, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void FileList::fill(const DirectoryScan &scan)
{
    m_path = scan.directory;
    std::vector<QByteArrayView> matching;
    matching.reserve(static_cast<std::size_t>(std::count(scan.files.begin(), scan.files.end(), '\0')));
    scan.forEachFile([&](QByteArrayView name) {
        if (matchesAny(m_patterns, name))
            matching.push_back(name);
    });

    // The names keep the bytes the file system gave them; all rows go in as
    // one change of the model, not one change per row.
    std::string bytes;
    std::size_t total = 0;
    for (const QByteArrayView name : matching)
        total += static_cast<std::size_t>(name.size());
    bytes.reserve(total);
    std::vector<std::size_t> starts;
    starts.reserve(matching.size() + 1);
    for (const std::size_t i : nameOrder(matching)) {
        starts.push_back(bytes.size());
        bytes.append(matching[i].data(), static_cast<std::size_t>(matching[i].size()));
    }
    starts.push_back(bytes.size());
    m_names->replace(std::move(bytes), std::move(starts));
}

void FileList::selectionMoved()
{
    if (selectionModel()->hasSelection()) {
        m_placed = QPersistentModelIndex();
        emit Click();
    }
}

void FileList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && count() > 0 && event->reason() != Qt::MouseFocusReason)
        selectionModel()->setCurrentIndex(m_names->index(0), QItemSelectionModel::NoUpdate);
    if (!selectionModel()->hasSelection())
        m_placed = currentIndex();
    // The list itself is announced once this event is done; the name follows it.
    QMetaObject::invokeMethod(this, &FileList::announceCurrent, Qt::QueuedConnection);
}

void FileList::announceCurrent()
{
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !hasFocus() || !current.isValid())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End
        || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!plain || !moves || !m_placed.isValid() || m_placed != currentIndex() || selectionModel()->hasSelection()) {
        QListView::keyPressEvent(event);
        return;
    }
    // Up and Down from the cursor's first place select the name under it, as
    // they do on the platform's lists; the others move as usual, and select
    // it when they would leave the cursor where it stands.
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        QListView::keyPressEvent(event);
    if (!selectionModel()->hasSelection() && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    event->accept();
}

} // namespace ui
