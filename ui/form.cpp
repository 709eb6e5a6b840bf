#include "ui/form.h"

#include "ui/fonts.h"
#include "ui/placement.h"
#include "ui/titlebar.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

namespace ui {

namespace {

// Without this a window of its own class is heard as a mere filler.
QAccessibleInterface *formAccessible(const QString &, QObject *object)
{
    auto *form = qobject_cast<Form *>(object);
    if (!form || !form->isWindow())
        return nullptr;
    return new QAccessibleWidget(form, form->kind() == Form::Kind::Main ? QAccessible::Window : QAccessible::Dialog);
}

// The frame the window system last gave a window with a title bar: the best
// guess for the next such window before the window system has placed it.
QMargins &lastTitledFrame()
{
    static QMargins frame;
    return frame;
}

bool hasTitleBar(const QWidget *w)
{
    return !(w->windowFlags() & Qt::FramelessWindowHint);
}

} // namespace

Form::Form(const QString &name, Kind kind) : m_kind(kind)
{
    static const bool factoryInstalled = (QAccessible::installFactory(formAccessible), true);
    Q_UNUSED(factoryInstalled);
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
    emit backColorChanged();
}

// As on the platform's dialogs, a button's access key works without Alt too
// while the focus is on a control that takes no text (such a key reaches the
// window unhandled); and Escape closes any window but the main one.
void Form::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape && m_kind == Kind::Secondary) {
        close();
        return;
    }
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

// A window with a place of its own that would reach past its screen's edges
// (a small screen, a large scale) is moved onto it: now by the frame it is
// expected to get, and again once the window system has given it its frame.
void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!focusWidget() && m_focusWhenHidden)
        m_focusWhenHidden->setFocus(Qt::OtherFocusReason);
    fitOnScreen(hasTitleBar(this) ? lastTitledFrame() : QMargins());
    keepOnScreen(this, hasTitleBar(this) ? lastTitledFrame() : QMargins());
    if (QWindow *w = windowHandle()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
        m_frameUnknown = true;
    }
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (m_frameUnknown && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        m_frameUnknown = false;
        const QMargins frame = windowHandle()->frameMargins();
        if (hasTitleBar(this) && !frame.isNull())
            lastTitledFrame() = frame;
        fitOnScreen(frame);
        keepOnScreen(this, frame);
        // A frame of Qt's own on Wayland: the compositor draws no title bar.
        // The window keeps its caption; only the title bar's text is shortened.
        if (hasTitleBar(this) && frame.top() > 0 && QGuiApplication::platformName() == QLatin1String("wayland")) {
            windowHandle()->setTitle(
                captionForOwnTitleBar(windowTitle(), width() + frame.left() + frame.right(), QGuiApplication::font()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form::fitOnScreen(const QMargins &frame)
{
    if (!hasTitleBar(this))
        return;
    const QSize content = m_scroller ? m_scroller->widget()->size() : size();
    const QRect available = availableAreaFor(geometry().marginsAdded(frame));
    const QSize room = available.size().shrunkBy(frame);
    if (available.isEmpty() || (content.width() <= room.width() && content.height() <= room.height()))
        return;
    if (!m_scroller)
        moveControlsIntoScroller();
    // A scroll bar along one edge takes room from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
    bool across = content.width() > room.width();
    bool down = content.height() > room.height();
    across = across || (down && content.width() + bar > room.width());
    down = down || (across && content.height() + bar > room.height());
    const QSize wanted = QSize(content.width() + (down ? bar : 0), content.height() + (across ? bar : 0)).boundedTo(room);
    if (wanted != size())
        setGeometry(QRect(geometry().topLeft(), wanted));
}

void Form::moveControlsIntoScroller()
{
    // The controls' window stays the same all the time, so the way round
    // with Tab stays as it was.
    const QObjectList children = this->children();
    m_scroller = new QScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("scroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    // The window's own back color shows through, as it did behind the controls.
    m_scroller->setAutoFillBackground(false);
    m_scroller->viewport()->setAutoFillBackground(false);
    // Not a stop of its own on the way round with Tab; the keys that scroll
    // reach it from the controls inside, which leave them unused.
    m_scroller->setFocusPolicy(Qt::NoFocus);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("contents"));
    contents->resize(size());
    m_scroller->setWidget(contents);
    m_scroller->setGeometry(rect());
    QWidget *focused = focusWidget();
    // In the order they lie, back to front, so each keeps its place in the stack.
    for (QObject *child : children) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow())
            continue;
        const bool hidden = control->isHidden();
        control->setParent(contents);
        if (!hidden)
            control->show();
    }
    m_scroller->show();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    // The window opens at the top left of its layout, where its text
    // begins; a control the focus moves to inside it is brought into view.
    connect(qApp, &QApplication::focusChanged, m_scroller, [this](QWidget *old, QWidget *now) {
        if (old && now && m_scroller->widget()->isAncestorOf(now))
            m_scroller->ensureWidgetVisible(now);
    });
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_scroller)
        m_scroller->setGeometry(rect());
}

// A window that goes takes the keyboard focus off its controls, so no button
// of a window that is gone still says it has it; shown again, the window has
// its focus where it was.
void Form::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_frameUnknown = false;
    m_focusWhenHidden = focusWidget();
    if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == this)
        focused->clearFocus();
}

} // namespace ui
