#pragma once

#include "ui/directoryreader.h"

#include <QByteArray>
#include <QTreeWidget>

#include <memory>
#include <utility>

namespace ui {

// A directory list as classic desktop toolkits draw one: the open directories
// from the root down to the current one, each indented below the one before,
// then the current directory's subdirectories. A double-click or Enter opens
// the directory under the cursor and emits Change; a single click only selects.
// Only the one file-system tree is reachable: there is no drive selector.
//
// A directory is read a part at a time while the event loop runs between the
// parts; a small one is read at once. Change is emitted when it has been read
// and its subdirectories are listed.
class DirList : public QTreeWidget
{
    Q_OBJECT

public:
    // Path starts at the process's current working directory, which is read
    // when refresh() is first called.
    DirList(const QString &name, QWidget *parent);
    // Gives what its entries and readings took back to the system.
    ~DirList() override;

    // The open directory, as the file system spells it; it ends in a
    // separator only when it is the root.
    QByteArray path() const { return m_path; }
    // Opens the directory and emits Change when it differs from Path. A
    // directory that cannot be read opens as an empty one.
    void setPath(const QByteArray &path);
    // Reads the open directory afresh and emits Change once it is read.
    void refresh();
    // Whether a directory is still being read.
    bool reading() const { return m_reading != nullptr; }
    // How long one part of a reading may hold up the window, in nanoseconds
    // (30 ms unless told); at least 512 entries are read in each part.
    static void setReadingPart(long long nanoseconds);

    // Which regular files the readings keep, for a file list that shows only
    // some (all unless told): a big directory's other names are never kept.
    // Applies from the next reading on.
    void setFileFilter(FileFilter keep) { m_keepFile = std::move(keep); }

    // The working directory as the file system spells it; never changed here.
    static QByteArray currentDirectory();

    // The path an entry of the list opens.
    static QByteArray pathOf(const QTreeWidgetItem *item);

    // The last reading of the open directory, so that a file list can show
    // its files without reading it a second time; empty until Change is first
    // emitted. Its files are those the filter kept.
    const DirectoryScan &scanned() const { return m_scan; }

    // Besides the rows, sideways: the entry is shown from its icon on, so
    // that a name deep down is read in full and not cut off by its indentation.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void Change();

protected:
    // Every directory shown is open or a leaf: no expand or collapse marks,
    // only the indentation.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill(const DirectoryScan &scan);
    void open(QTreeWidgetItem *item);
    void readOn();

    QByteArray m_path;
    // How many open directories stand above the subdirectories: "/" is one.
    int m_openDepth = 0;
    DirectoryScan m_scan;
    FileFilter m_keepFile;
    std::unique_ptr<DirectoryReader> m_reading;
    bool m_readOnQueued = false;
    // Where the view was last scrolled sideways to show an entry; -1 once
    // the user scrolls sideways.
    int m_sideways = -1;
};

} // namespace ui
