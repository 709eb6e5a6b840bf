#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace ui {

// File names are kept as the file system gives them, as bytes: a name that is
// not valid UTF-8 must still open.

// The name as the user reads it; bytes that are not UTF-8 show as U+FFFD.
QString displayName(const QByteArray &name);

// Orders names by how they read, without regard to letter case.
bool nameLess(const QByteArray &a, const QByteArray &b);
// Sorts by nameLess, decoding each name once.
void sortByName(std::vector<QByteArray> &names);

// A path as text that converts back to the very same bytes: valid UTF-8 reads
// as itself, and every other byte is carried as one of the lone surrogates
// U+DC80 to U+DCFF, which no UTF-8 text can produce.
QString pathText(const QByteArray &path);
QByteArray pathBytes(const QString &text);

// The directory's path with the name below it.
QByteArray childPath(const QByteArray &directory, const QByteArray &name);

} // namespace ui
