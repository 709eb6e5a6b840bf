#include "ui/pages/page.h"

#include "ui/form.h"

#include <QIcon>

namespace pages {

void setPageFrame(ui::Form *page, const QString &caption, MinMax minMax)
{
    page->setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minMax == MinMax::Shown)
        flags |= Qt::WindowMinMaxButtonsHint;
    page->setWindowFlags(flags);
    page->setWindowIcon(QIcon(QStringLiteral(":/icons/page.xpm")));
}

ui::Label *label(QWidget *page, const QString &name, QRect rect, Qt::Alignment horizontal, const QString &caption,
                 const QFont &font)
{
    auto *l = new ui::Label(name, page);
    l->setGeometry(rect);
    l->setFont(font);
    l->setAlignment(horizontal | Qt::AlignTop);
    l->setText(caption);
    return l;
}

QString colorNameTag()
{
    return QStringLiteral(R"(<BODY BGCOLOR="red" TEXT="orange"  LINK="yellow" ALINK="green"  VLINK="blue">)");
}

QString hexCodeTag()
{
    return QStringLiteral(R"(<BODY BGCOLOR="#FF0000" TEXT="#FFAA00"  LINK="#FFFF00" ALINK="#00FF00"  VLINK="#0000FF">)");
}

} // namespace pages
