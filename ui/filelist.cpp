#include "ui/filelist.h"

#include "ui/dirlist.h"

#include <algorithm>

namespace ui {

namespace {

constexpr int nameRole = Qt::UserRole;

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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

NamePattern::NamePattern(const QString &wildcard)
{
    const QString rest = wildcard.mid(1);
    if (wildcard.startsWith(QLatin1Char('*')) && isPlainSuffix(rest)) {
        m_bySuffix = true;
        m_suffix = rest.toLatin1().toLower();
    } else {
        m_expression = QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                          QRegularExpression::CaseInsensitiveOption);
    }
}

bool NamePattern::matches(const char *name, std::size_t length) const
{
    if (!m_bySuffix)
        return m_expression.match(displayName(QByteArray(name, static_cast<qsizetype>(length)))).hasMatch();
    // ASCII bytes are never part of a longer UTF-8 sequence, so the name's
    // last bytes match exactly when its last characters do.
    const auto n = static_cast<std::size_t>(m_suffix.size());
    if (length < n)
        return false;
    // From the end, where names differ most: ".txt" fails ".jpg" at once.
    const char *tail = name + (length - n);
    for (std::size_t i = n; i-- > 0;) {
        if (asciiLower(tail[i]) != m_suffix[static_cast<qsizetype>(i)])
            return false;
    }
    return true;
}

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
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_patterns.emplace_back(part.trimmed());
    fill(scanDirectory(m_path));
}

void FileList::setPath(const QByteArray &path)
{
    fill(scanDirectory(path));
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
    std::vector<QByteArray> matching;
    scan.forEachFile([&](const char *name, std::size_t length) {
        if (std::any_of(m_patterns.begin(), m_patterns.end(),
                        [&](const NamePattern &p) { return p.matches(name, length); }))
            matching.emplace_back(name, static_cast<qsizetype>(length));
    });
    const std::vector<ShownName> sorted = sortedByName(std::move(matching));

    // All rows go in as one change of the model, not one change per row.
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(sorted.size()));
    for (const ShownName &entry : sorted)
        shown.append(entry.shown);
    clear();
    addItems(shown);
    // A row whose text gives back its name needs nothing more; the others
    // carry the name as the file system gave it.
    for (std::size_t row = 0; row < sorted.size(); ++row) {
        if (!sorted[row].plain)
            item(static_cast<int>(row))->setData(nameRole, sorted[row].name);
    }
}

void FileList::selectionMoved()
{
    if (!selectedItems().isEmpty())
        emit Click();
}

} // namespace ui
