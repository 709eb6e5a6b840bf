#include "ui/form.h"

#include "ui/fonts.h"
#include "ui/forms.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>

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

// As on the platform's dialogs, a button's access key works without Alt too
// while the focus is on a control that takes no text (such a key reaches the
// window unhandled).
void Form::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_Z) {
        const QKeySequence withAlt(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
        const auto buttons = findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == withAlt) {
                b->animateClick();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

} // namespace ui
