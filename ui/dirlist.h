#pragma once

#include "ui/filenames.h"

#include <QByteArray>
#include <QTreeWidget>

namespace ui {

// A directory list as classic desktop toolkits draw one: the open directories
// from the root down to the current one, each indented below the one before,
// then the current directory's subdirectories. A double-click or Enter opens
// the directory under the cursor and emits Change; a single click only selects.
// Only the one file-system tree is reachable: there is no drive selector.
class DirList : public QTreeWidget
{
    Q_OBJECT

public:
    // Path starts at the process's current working directory.
    DirList(const QString &name, QWidget *parent);

    // The open directory, as the file system spells it; it ends in a
    // separator only when it is the root.
    QByteArray path() const { return m_path; }
    // Opens the directory and emits Change when it differs from Path. A
    // directory that cannot be read opens as an empty one.
    void setPath(const QByteArray &path);

    // The working directory as the file system spells it; never changed here.
    static QByteArray currentDirectory();

    // The path an entry of the list opens.
    static QByteArray pathOf(const QTreeWidgetItem *item);

    // While Change runs: the reading of the directory just opened, so that a
    // file list can show its files without reading it a second time.
    // Nothing outside that, so no reading outlives the opening it was made for.
    const DirectoryScan *scanned() const;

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

    QByteArray m_path;
    // How many open directories stand above the subdirectories: "/" is one.
    int m_openDepth = 0;
    const DirectoryScan *m_opening = nullptr;
    // The style looks its icons up in the icon theme, on disk, each time it
    // is asked: once per list is enough.
    QIcon m_openIcon;
    QIcon m_closedIcon;
};

} // namespace ui
