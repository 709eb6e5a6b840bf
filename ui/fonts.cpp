#include "ui/fonts.h"

#include <QApplication>
#include <QStringList>

namespace ui {

QFont designFont(Face face, qreal pointSize, bool bold)
{
    QFont font;
    switch (face) {
    case Face::MsSansSerif:
        // Fontconfig answers DejaVu Sans, a wide face, for an unknown sans family;
        // naming the fallbacks keeps the narrow metrics the layout was made for.
        font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                          QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case Face::TimesNewRoman:
        font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                          QStringLiteral("Times")});
        font.setStyleHint(QFont::Serif);
        break;
    case Face::Arial:
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("Helvetica")});
        font.setStyleHint(QFont::SansSerif);
        break;
    }
    font.setPointSizeF(pointSize);
    font.setBold(bold);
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
