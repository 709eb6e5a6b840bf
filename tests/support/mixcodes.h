#pragma once

// Mixes and the two codes the mixer shows for each, written out: the VB hex
// code (blue first, no leading zeros) and the web hex code.

#include <QString>
#include <QTest>

namespace mixcodes {

struct Row {
    const char *name;
    int red;
    int green;
    int blue;
    const char *vb;
    const char *web; // without its '#'
};

inline constexpr Row rows[] = {
    {"orange", 255, 128, 0, "80FF", "FF8000"},
    {"pure red, short VB code", 255, 0, 0, "FF", "FF0000"},
    {"pure blue, VB code blue first", 0, 0, 255, "FF0000", "0000FF"},
    {"five shows bare", 5, 0, 0, "5", "050000"},
    {"back to black", 0, 0, 0, "0", "000000"},
};

// The rows as test data, in the columns red, green, blue, vb and web.
inline void addRows()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("vb");
    QTest::addColumn<QString>("web");
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.red << r.green << r.blue << QString::fromLatin1(r.vb) << QString::fromLatin1(r.web);
}

} // namespace mixcodes
