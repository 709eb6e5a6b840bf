#pragma once

#include <QByteArray>
#include <QListWidget>
#include <QRegularExpression>

#include <vector>

namespace ui {

// A file list: the names of a directory's regular files that match Pattern.
// Only regular files and links to them are listed, never directories, FIFOs,
// sockets, devices or dangling links, whatever their names; hidden dot-files
// are left out. Names keep the bytes the file system gave them.
// Click is emitted whenever the selection moves to a file, by mouse or keyboard.
class FileList : public QListWidget
{
    Q_OBJECT

public:
    // Path starts at the process's current working directory; Pattern "*.*".
    FileList(const QString &name, QWidget *parent);

    // Wildcards separated by ";", matched without regard to letter case.
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);

    // The listed directory; setting it lists that directory afresh.
    QByteArray path() const { return m_path; }
    void setPath(const QByteArray &path);

    // The selected name without its directory; empty when none is selected.
    QByteArray fileName() const;

    // The names the list shows, in order.
    static std::vector<QByteArray> matchingFiles(const QByteArray &directory,
                                                 const std::vector<QRegularExpression> &patterns);

signals:
    void Click();

private:
    void fill();
    void selectionMoved();

    QString m_pattern;
    std::vector<QRegularExpression> m_patterns;
    QByteArray m_path;
};

} // namespace ui
