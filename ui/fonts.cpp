#include "ui/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <array>

namespace ui {

namespace {

// The design's faces, each followed by the installed faces of the same kind
// that stand in for it. Fontconfig answers DejaVu Sans, a wide face, for an
// unknown sans family; naming the stand-ins keeps the narrow metrics the
// layout was made for (Liberation Sans and Serif are metric-compatible with
// Arial and Times New Roman).
QStringList namedFamilies(Face face)
{
    switch (face) {
    case Face::MsSansSerif:
        return {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};
    case Face::TimesNewRoman:
        return {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("Times")};
    case Face::Arial:
        return {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")};
    }
    return {};
}

// The first named family that is installed, found once per face: Qt would
// otherwise ask fontconfig for a fallback list for every missing name of every
// font, which is most of the program's start.
const QStringList &families(Face face)
{
    static std::array<QStringList, 3> found;
    QStringList &f = found[size_t(face)];
    if (f.isEmpty()) {
        // The installed families as fontconfig lists them; asking for each name
        // on its own would run fontconfig's substitution rules every time.
        static const QStringList installed = QFontDatabase::families();
        const QStringList named = namedFamilies(face);
        const auto first = std::find_if(named.begin(), named.end(), [](const QString &name) {
            return installed.contains(name, Qt::CaseInsensitive);
        });
        f = first == named.end() ? named : QStringList{*first};
    }
    return f;
}

} // namespace

QFont designFont(Face face, qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies(families(face));
    font.setStyleHint(face == Face::TimesNewRoman ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont latinCaptionFont(QFont font)
{
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont defaultFont()
{
    return designFont(Face::MsSansSerif, 8.25);
}

void useDialogFontForPopups()
{
    for (const char *kind : {"QMenu", "QMessageBox"})
        QApplication::setFont(defaultFont(), kind);
}

} // namespace ui
