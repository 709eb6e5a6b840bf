#pragma once

#include "ui/directoryreader.h"

#include <QByteArray>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>

#include <cstdint>
#include <vector>

namespace ui {

class DirList;

// One wildcard of a file list's Pattern, matched against a name's bytes
// without regard to letter case, as the name reads.
class NamePattern
{
public:
    explicit NamePattern(const QString &wildcard);
    bool matches(QByteArrayView name) const;

private:
    bool matchesOtherwise(QByteArrayView name) const;

    // "*" followed by plain ASCII, as in "*.jpg", is matched on the bytes
    // without decoding the name; any other wildcard goes through a regular
    // expression on the text.
    bool m_bySuffix = false;
    QByteArray m_suffix; // in lower case
    // A suffix of up to eight bytes is compared with a name's last eight
    // bytes at once, as one word: its bytes at the word's end, the bytes
    // before it left out (m_kept) and the letters' case bit set (m_caseBits).
    // A byte matches a letter when it is that letter in either case, and any
    // other character when it is that very character.
    bool m_byWord = false;
    std::uint64_t m_tail = 0;
    std::uint64_t m_kept = 0;
    std::uint64_t m_caseBits = 0;
    QRegularExpression m_expression;
};

// A file list: the names of a directory's regular files that match Pattern.
// Only regular files and links to them are listed, never directories, FIFOs,
// sockets, devices or dangling links, whatever their names; hidden dot-files
// are left out. Names keep the bytes the file system gave them.
// Click is emitted whenever the selection moves to a file, by mouse or keyboard.
class FileList : public QListView
{
    Q_OBJECT

public:
    // Path starts at the process's current working directory, Pattern at the
    // one given ("*.*" unless told). Nothing is listed until Path is set, so
    // that a window which reads the directory anyway does not read it twice.
    FileList(const QString &name, QWidget *parent, const QString &pattern = QStringLiteral("*.*"));
    // Gives what its names took back to the system.
    ~FileList() override;

    // Wildcards separated by ";", matched without regard to letter case;
    // setting it lists Path afresh (and a followed directory list's readings
    // keep the names it matches from the next one on).
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);

    // The listed directory; setting it lists that directory afresh, or, when
    // the list follows a directory list that has it open, from that list's
    // last reading of it.
    QByteArray path() const { return m_path; }
    void setPath(const QByteArray &path);
    // Lists the scanned directory, which becomes Path, from that reading
    // instead of reading it again.
    void setPath(const DirectoryScan &scan);

    // Follows the directory list beside it: its readings from the next one
    // on keep only the names this list shows (Pattern as it stands now), and
    // setting Path to the directory it has open lists that reading, so that a
    // big directory is read once, not twice.
    void follow(DirList *directories);

    // A reading's filter that keeps only the names the list shows: those that
    // match Pattern as it stands then.
    FileFilter listedNames() const;

    // The selected name without its directory; empty when none is selected.
    QByteArray fileName() const;

    // How many names are listed, and the entry that shows a name as it reads
    // (invalid when none does).
    int count() const;
    QModelIndex indexOf(const QString &shown) const;

signals:
    void Click();

protected:
    // Taking the focus puts the cursor on a name, which a screen reader then
    // reads; the first move from there selects that very name.
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void takePattern(const QString &pattern);
    void fill(const DirectoryScan &scan);
    void selectionMoved();
    void announceCurrent();

    class Names;
    Names *m_names;
    QString m_pattern;
    std::vector<NamePattern> m_patterns;
    QByteArray m_path;
    QPointer<DirList> m_followed;
    // The entry the cursor was put on when the list took the focus, until a
    // name is selected.
    QPersistentModelIndex m_placed;
};

} // namespace ui
