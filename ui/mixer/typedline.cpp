/*
 * Lets a color text be typed in a popup line above an anchor control and hands it to a callback.
 * open() starts each showing with an empty line and no recall position; from then on the event
 * filter on the line edit turns Enter, Escape, Up and Down into enter(), close() and recall(). The
 * entered texts outlive a close, so Up still finds them at the next opening.
 */
#include "ui/mixer/typedline.h"

#include "ui/fonts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

TypedLine::TypedLine(QWidget *anchor, std::function<bool(const QString &)> take)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint),
      m_anchor(anchor),
      m_take(std::move(take)),
      m_line(new QLineEdit(this))
{
    setObjectName(QStringLiteral("typedLine"));
    setWindowTitle(name);
    setAccessibleName(name);
    m_line->setObjectName(QStringLiteral("typedColor"));
    m_line->setAccessibleName(name);
    m_line->setAccessibleDescription(
        QStringLiteral("A color as CSS writes it, such as #1E90FF, rgb(30 144 255) or dodgerblue; Enter takes it"));
    m_line->setPlaceholderText(QStringLiteral("#RRGGBB, rgb(), hsl(), a name…"));
    m_line->setFont(ui::defaultFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_line);
    setFocusProxy(m_line);
    m_line->installEventFilter(this);
}

void TypedLine::open()
{
    m_line->clear();
    m_recalled = -1;
    m_draft.clear();
    const int width = std::max(m_anchor->width(), m_line->fontMetrics().horizontalAdvance(m_line->placeholderText()) + 16);
    resize(width, sizeHint().height());
    // Over the swatch's top edge, so that the notice under the swatch stays in view.
    move(m_anchor->mapToGlobal(QPoint(0, -height() - 2)));
    show();
    raise();
    activateWindow();
    m_line->setFocus(Qt::PopupFocusReason);
}

bool TypedLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_line || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enter();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Up:
        recall(1);
        return true;
    case Qt::Key_Down:
        recall(-1);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TypedLine::enter()
{
    const QString text = m_line->text();
    if (!text.trimmed().isEmpty()) {
        // An exact repeat moves to the front instead of being listed twice: with a, b, c kept,
        // entering b gives b, a, c. This comes before m_take judges the text, so a refused one can
        // be recalled too.
        m_recent.removeAll(text);
        m_recent.prepend(text);
        while (m_recent.size() > kept)
            m_recent.removeLast();
    }
    m_recalled = -1;
    m_draft.clear();
    if (m_take(text)) {
        close();
        return;
    }
    m_line->selectAll();
}

// by 1: one text further back; -1: one nearer, and past the newest what was
// being typed.
void TypedLine::recall(int by)
{
    // With three texts kept the range is -1 to 2, so Up at 2 stays there; with none it is -1 to -1
    // and nothing happens.
    const int to = std::clamp(m_recalled + by, -1, int(m_recent.size()) - 1);
    if (to == m_recalled)
        return;
    // Only on leaving the typed text, or a second Up would replace the draft with a recalled text.
    if (m_recalled == -1)
        m_draft = m_line->text();
    m_recalled = to;
    m_line->setText(to == -1 ? m_draft : m_recent.at(to));
}
