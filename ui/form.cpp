#include "ui/form.h"

#include "ui/fonts.h"
#include "ui/forms.h"

#include <QCloseEvent>

namespace ui {

Form::Form(const QString &name)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(defaultFont());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, m_backColor.shown());
    setPalette(p);
}

void Form::setBackColor(HeldColor color)
{
    if (color == m_backColor)
        return;
    m_backColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color.shown());
    setPalette(p);
}

void Form::unload()
{
    Forms::unload(this);
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

} // namespace ui
