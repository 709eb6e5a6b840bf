#include "ui/controls.h"

#include "ui/form.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {
// The page icon, compiled in: the same picture as :/icons/page.xpm, read without
// a file or a format probe.
#include "assets/icons/page.xpm"
} // namespace

namespace ui {

Label *ControlTable::label(const QString &name, QRect rect, const QFont &font, const QString &caption,
                           Qt::Alignment horizontal) const
{
    auto *l = new Label(name, m_parent);
    l->setGeometry(rect);
    l->setFont(font);
    l->setAlignment(horizontal | Qt::AlignTop);
    l->setText(caption);
    stackLight(l);
    return l;
}

HScrollBar *ControlTable::hScrollBar(const QString &name, QRect rect, int max, int largeChange) const
{
    auto *bar = new HScrollBar(name, m_parent, max, largeChange);
    bar->setGeometry(rect);
    return bar;
}

QPushButton *ControlTable::commandButton(const QString &name, QRect rect, const QString &caption) const
{
    return ui::commandButton(name, m_parent, rect, caption);
}

Image *ControlTable::image(const QString &name, QRect rect) const
{
    auto *i = new Image(name, m_parent);
    i->setGeometry(rect);
    stackLight(i);
    return i;
}

DirList *ControlTable::dirList(const QString &name, QRect rect) const
{
    auto *list = new DirList(name, m_parent);
    list->setGeometry(rect);
    return list;
}

FileList *ControlTable::fileList(const QString &name, QRect rect, const QString &pattern) const
{
    auto *list = new FileList(name, m_parent, pattern);
    list->setGeometry(rect);
    return list;
}

void ControlTable::stackLight(QWidget *control) const
{
    // Made last, it lies in front; lowered, it goes behind all made before it.
    if (m_stacking == Stacking::FirstInFront)
        control->lower();
}

void setPageFrame(Form *window, const QString &caption, MinMax minMax)
{
    window->setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minMax == MinMax::Shown)
        flags |= Qt::WindowMinMaxButtonsHint;
    window->setWindowFlags(flags);
    // Made once: every page opened afresh shares it instead of decoding it again.
    static const QIcon pageIcon(QPixmap::fromImage(QImage(page)));
    window->setWindowIcon(pageIcon);
}

} // namespace ui
