#include "ui/filelist.h"

#include "ui/dirlist.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ui {

namespace {

constexpr int nameRole = Qt::UserRole;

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

FileList::FileList(const QString &name, QWidget *parent, const QString &pattern) : QListWidget(parent)
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, &FileList::selectionMoved);
    m_path = DirList::currentDirectory();
    takePattern(pattern);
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
    fill(scanDirectory(m_path, listedNames()));
}

void FileList::setPath(const QByteArray &path)
{
    fill(scanDirectory(path, listedNames()));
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
    const QList<QListWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return QByteArray();
    const QVariant name = selected.first()->data(nameRole);
    return name.isValid() ? name.toByteArray() : selected.first()->text().toUtf8();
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

    QStringList shown;
    shown.reserve(static_cast<qsizetype>(matching.size()));
    // A row whose text gives back its name needs nothing more; the others
    // carry the name as the file system gave it.
    std::vector<std::pair<int, QByteArray>> carried;
    for (const std::size_t i : nameOrder(matching)) {
        bool plain = true;
        shown.append(shownName(matching[i], &plain));
        if (!plain)
            carried.emplace_back(static_cast<int>(shown.size()) - 1, matching[i].toByteArray());
    }
    // All rows go in as one change of the model, not one change per row.
    clear();
    addItems(shown);
    for (const auto &[row, name] : carried)
        item(row)->setData(nameRole, name);
}

void FileList::selectionMoved()
{
    if (!selectedItems().isEmpty()) {
        m_placed = QPersistentModelIndex();
        emit Click();
    }
}

void FileList::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    if (!currentIndex().isValid() && count() > 0 && event->reason() != Qt::MouseFocusReason)
        setCurrentRow(0, QItemSelectionModel::NoUpdate);
    if (selectedItems().isEmpty())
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
    if (!plain || !moves || !m_placed.isValid() || m_placed != currentIndex() || !selectedItems().isEmpty()) {
        QListWidget::keyPressEvent(event);
        return;
    }
    // Up and Down from the cursor's first place select the name under it, as
    // they do on the platform's lists; the others move as usual, and select
    // it when they would leave the cursor where it stands.
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        QListWidget::keyPressEvent(event);
    if (selectedItems().isEmpty() && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    event->accept();
}

} // namespace ui
