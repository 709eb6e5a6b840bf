/*
 * Puts words, pictures and passing notices within reach of assistive technology. A factory
 * registered with QAccessible matches an object's class name and returns an adapter, which asks
 * the live object at the time of a query and keeps no copy of its words. The widget side follows
 * below: it stores new text first and then, if assistive technology is active, raises an event, so
 * that a reader coming back through the adapter finds the new state. Registration has to happen
 * before an adapter is needed, so the Notice and Announcer constructors see to it themselves.
 */
#include "ui/accessible.h"

#include "ui/image.h"
#include "ui/label.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>

namespace ui {

namespace {

// A command's text as it is read out: "Set as &background" is "Set as background".
QString withoutAccessKey(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound keeps a lone "&" at the end as text. The character after a skipped "&" is
        // copied unexamined, so "&&&x" gives "&x".
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i; // "&&" is a plain "&"; "&x" marks x
        plain += text[i];
    }
    return plain;
}

// A label that shows words: its name says what it is, its text interface what
// it shows now. Offsets and rectangles follow the words as they are painted:
// wrapped at word boundaries within the label and aligned as the label is.
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    TextAccessible(QLabel *label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast to the exact base matters: the text interface is a second base at its own
        // address within the object, and the caller turns the void pointer straight back into that
        // type.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins; without one the words themselves serve as the name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return spoken();
        return QAccessibleWidget::text(t);
    }

    // Nothing of it can be selected, and it has no caret.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = spoken();
        // The end is settled first because it is the upper bound for the start. With 10
        // characters, (4, -1) gives the last 6, and (12, 20) becomes (10, 10), an empty string.
        if (endOffset < 0 || endOffset > all.size())
            endOffset = int(all.size());
        startOffset = qBound(0, startOffset, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return int(spoken().size()); }

    // The language of a window whose words are not the program's own English
    // (the Norwegian page), so that a reader speaks them with the right voice.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // Setting a locale on a widget marks that widget, while children merely inherit it, so the
        // walk goes up to the nearest one marked. A German window gives "language:de;". With none
        // marked the result is empty, though the offsets still span the whole text.
        for (const QWidget *w = widget(); w; w = w->parentWidget()) {
            if (w->testAttribute(Qt::WA_SetLocale))
                return QStringLiteral("language:") + w->locale().bcp47Name() + QLatin1Char(';');
        }
        return {};
    }

    QRect characterRect(int offset) const override
    {
        // An offset equal to the count is a caret place after the last character, with no
        // character to measure.
        if (!painted() || offset < 0 || offset >= characterCount())
            return {};
        QTextLayout layout;
        layOut(layout);
        const QTextLine line = layout.lineForTextPosition(offset);
        if (!line.isValid())
            return {};
        const qreal x = line.cursorToX(offset);
        const qreal next = line.cursorToX(offset + 1);
        // In right-to-left text the next edge lies to the left: x = 40 and next = 33 give a
        // rectangle from 33, 7 wide.
        const QRectF local(qMin(x, next), line.y(), qAbs(next - x), line.height());
        // layOut() places its lines in the label's own coordinates, so one mapping to the screen
        // is enough.
        return QRect(label()->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        if (!painted())
            return -1;
        const QPoint local = label()->mapFromGlobal(point);
        QTextLayout layout;
        layOut(layout);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Where the line's words lie, aligned within the label.
            const qreal first = line.cursorToX(line.textStart());
            const qreal last = line.cursorToX(line.textStart() + line.textLength());
            // Right and bottom edges are exclusive: words from 20 to 50 are hit at 20 but not at
            // 50. A point beside a short line therefore finds nothing, rather than the nearest
            // character.
            if (local.y() >= line.y() && local.y() < line.y() + line.height() && local.x() >= qMin(first, last) &&
                local.x() < qMax(first, last))
                return line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        }
        return -1;
    }

protected:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }
    // What it reads: the caption, unless it shows something other than words.
    virtual QString spoken() const { return label()->text(); }
    // Whether the words read are the words painted.
    virtual bool painted() const { return true; }

private:
    // Builds the lines afresh from the label's present text, font and size, so a resize or new
    // caption needs no invalidation. Both the offset-to-rectangle and the point-to-offset query
    // use it, which keeps their answers consistent.
    void layOut(QTextLayout &layout) const
    {
        const QLabel *l = label();
        const int margin = l->margin();
        const QRect area = l->contentsRect().adjusted(margin, margin, -margin, -margin);
        // QTextLayout breaks at a line separator, not at "\n". One character replaces one, so
        // offsets in the layout remain offsets in the text.
        layout.setText(QString(l->text()).replace(QLatin1Char('\n'), QChar::LineSeparator));
        layout.setFont(l->font());
        QTextOption option(l->alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = area.top();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition(QPointF(area.left(), y));
            y += line.height();
        }
        layout.endLayout();
    }
};

// The program's label. Its commands (QWidget::actions) are also its
// accessible actions: the swatch's "set as background" is what its
// double-click does.
class LabelAccessible : public TextAccessible
{
public:
    explicit LabelAccessible(Label *label) : TextAccessible(label, QAccessible::StaticText) {}

    QStringList actionNames() const override
    {
        // The stripped text is both what is read out and the key that comes back in doAction(), so
        // it must be built here just as command() compares it.
        QStringList names = TextAccessible::actionNames();
        for (const QAction *a : commands())
            names << withoutAccessKey(a->text());
        return names;
    }

    QString localizedActionName(const QString &name) const override
    {
        return command(name) ? name : TextAccessible::localizedActionName(name);
    }

    QString localizedActionDescription(const QString &name) const override
    {
        if (const QAction *a = command(name))
            return a->statusTip().isEmpty() ? name : a->statusTip();
        return TextAccessible::localizedActionDescription(name);
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (const QAction *a = command(name)) {
            QStringList keys;
            for (const QKeySequence &key : a->shortcuts())
                keys << key.toString(QKeySequence::NativeText);
            return keys;
        }
        return TextAccessible::keyBindingsForAction(name);
    }

    void doAction(const QString &name) override
    {
        // The name is looked up anew, so a command disabled since the names were listed is no
        // longer found and the request goes to the base class.
        if (QAction *a = command(name))
            a->trigger();
        else
            TextAccessible::doAction(name);
    }

protected:
    QString spoken() const override { return static_cast<const Label *>(widget())->spokenText(); }
    // Once the spoken words differ from the caption, offsets into them match nothing on the
    // screen; characterRect() then returns an empty rectangle and offsetAtPoint() returns -1.
    bool painted() const override { return spoken() == label()->text(); }

private:
    QList<QAction *> commands() const
    {
        // Decided at the time of the call; the pointers remain the property of the actions'
        // owners. A disabled label offers no commands, even if its actions are enabled.
        QList<QAction *> enabled;
        if (!widget()->isEnabled())
            return enabled;
        const QList<QAction *> all = widget()->actions();
        for (QAction *a : all) {
            if (a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->text().isEmpty())
                enabled << a;
        }
        return enabled;
    }

    QAction *command(const QString &name) const
    {
        for (QAction *a : commands()) {
            // The first match wins: "&Copy" and "C&opy" both reduce to "Copy", and the later one
            // could not be reached by name.
            if (withoutAccessKey(a->text()) == name)
                return a;
        }
        return nullptr;
    }
};

// The picture behind the controls: a graphic, described by its accessible
// description (the picture's file name). Without a picture it paints nothing,
// and a reader finds nothing there either.
class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit ImageAccessible(Image *image) : QAccessibleWidget(image, QAccessible::Graphic) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The flag is only added, so a hidden widget stays invisible whether or not it has a
        // picture.
        if (!image()->hasPicture())
            s.invisible = true;
        return s;
    }

    QString imageDescription() const override { return widget()->accessibleDescription(); }
    // The area the widget covers, not the picture's own dimensions; an invalid size stands for no
    // picture.
    QSize imageSize() const override { return image()->hasPicture() ? widget()->size() : QSize(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint()); }

private:
    const Image *image() const { return static_cast<const Image *>(widget()); }
};

// Inherits spoken(), which reads the label's full text. showWithin() stores the text there before
// cutting it into lines, so a notice that ends in an ellipsis is still read whole.
class NoticeAccessible : public TextAccessible
{
public:
    explicit NoticeAccessible(Notice *notice) : TextAccessible(notice, QAccessible::Notification) {}
};

// A line with no place on the screen: it belongs to its window, which does
// not list it among its children.
class AnnouncerAccessible : public QAccessibleObject
{
public:
    explicit AnnouncerAccessible(Announcer *announcer) : QAccessibleObject(announcer) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    // No flag is set, so the line counts as neither invisible nor disabled although nothing of it
    // is painted.
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? announcer()->text() : QString();
    }
    QAccessibleInterface *parent() const override
    {
        // Qt owns and caches the interface returned here; it must not be deleted.
        return QAccessible::queryAccessibleInterface(announcer()->window());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

private:
    const Announcer *announcer() const { return static_cast<const Announcer *>(object()); }
};

// Qt asks with the object's own class name first and then with those of its base classes, so a
// subclass of Label is served too. The names include the namespace and must follow any renaming,
// since a mismatch fails without an error. They are also what makes the casts valid. A null result
// lets Qt try other factories; a returned adapter belongs to Qt.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ui::Label"))
        return new LabelAccessible(static_cast<Label *>(object));
    if (className == QLatin1String("ui::Image"))
        return new ImageAccessible(static_cast<Image *>(object));
    if (className == QLatin1String("ui::Notice"))
        return new NoticeAccessible(static_cast<Notice *>(object));
    if (className == QLatin1String("ui::Announcer"))
        return new AnnouncerAccessible(static_cast<Announcer *>(object));
    return nullptr;
}

} // namespace

void installAccessibleFactory()
{
    // A static local is initialised once, so repeated calls register nothing more. The comma
    // expression supplies a value because installFactory() returns none.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

void spokenTextChanged(Label *label, const QString &before)
{
    // Without assistive technology a slider step costs nothing here.
    if (!QAccessible::isActive())
        return;
    const QString after = label->spokenText();
    if (after == before)
        return;
    // Reported as a replacement of the whole text from offset 0: going from "40%" to "41%" sends
    // both strings in full, not the one changed digit.
    QAccessibleTextUpdateEvent event(label, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

QString Label::spokenText() const
{
    // A separate flag, not a test for emptiness, lets an empty spoken text be set without falling
    // back to the caption.
    return m_hasSpokenText ? m_spokenText : caption();
}

void Label::setSpokenText(const QString &text)
{
    // Has to be read before the members change; afterwards old and new would be equal and no event
    // would go out.
    const QString before = spokenText();
    m_spokenText = text;
    m_hasSpokenText = true;
    spokenTextChanged(this, before);
}

Notice::Notice() : QLabel(nullptr, Qt::ToolTip)
{
    installAccessibleFactory();
    // Keeps markup in the text literal, in line with showWithin(), which measures and breaks it as
    // plain characters.
    setTextFormat(Qt::PlainText);
}

void Notice::showWithin(const QString &text, const QRect &room)
{
    setText(text);
    const QMargins c = contentsMargins();
    const int chromeWidth = 2 * (frameWidth() + margin()) + c.left() + c.right();
    const int chromeHeight = 2 * (frameWidth() + margin()) + c.top() + c.bottom();
    // The lower bounds here and for maxLines keep one pixel and one line even when the room is
    // smaller than the frame and margins.
    const int width = qMax(1, room.width() - chromeWidth);
    const QFontMetrics metrics(font());
    // Whole lines only: a room 50 high with 10 taken by the edges and a spacing of 16 holds 40 /
    // 16 = 2.
    const int maxLines = qMax(1, (room.height() - chromeHeight) / metrics.lineSpacing());

    QTextLayout layout(text, font());
    QTextOption option;
    // A word wider than the room, such as a long path, is broken inside rather than running out of
    // it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    m_lines.clear();
    int widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        QString shown = text.mid(line.textStart(), line.textLength());
        // On the last line that fits, all the remaining text is taken and elided, so the cut
        // shows. With two lines allowed and three needed, the first is kept as laid out and the
        // second ends in an ellipsis.
        if (m_lines.size() + 1 == maxLines && end < text.size())
            shown = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        // Spaces left at a break would count towards the widest line and make the notice wider
        // than its words.
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        m_lines << shown;
        widest = qMax(widest, metrics.horizontalAdvance(shown));
        if (m_lines.size() == maxLines)
            break;
    }
    layout.endLayout();

    // Shrinks to the words: a widest line of 120 in a width of 288, with 12 for the edges, gives
    // 132. Size and place are set before show(), so the notice does not appear elsewhere first.
    resize(qMin(widest, width) + chromeWidth, int(m_lines.size()) * metrics.lineSpacing() + chromeHeight);
    move(room.topLeft());
    show();
    raise();
}

void Notice::paintEvent(QPaintEvent *event)
{
    // Before showWithin() has run there are no prepared lines, and QLabel paints the text itself.
    if (m_lines.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    // Draws the frame alone; QLabel's version would paint its own wrapping of the text beneath
    // these lines.
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    const QFontMetrics metrics(font());
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // drawText() takes the baseline, hence the ascent: with a top of 5, ascent 12 and spacing 16
    // the baselines are 17 and 33. The spacing must be the one showWithin() sized the notice with.
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        p.drawText(QPoint(r.left(), r.top() + int(i) * metrics.lineSpacing() + metrics.ascent()), m_lines[i]);
}

void Notice::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void Notice::hideEvent(QHideEvent *event)
{
    if (QAccessible::isActive()) {
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
    QLabel::hideEvent(event);
}

// The parent governs the lifetime; the window is merely remembered, as the place in the accessible
// tree where the line belongs.
Announcer::Announcer(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
    installAccessibleFactory();
    setObjectName(QStringLiteral("announcer"));
}

void Announcer::announce(const QString &text)
{
    // Stored even when no reader is active, and before the event, because the adapter fetches the
    // words from here. Unlike spokenTextChanged() there is no comparison, so announcing the same
    // text twice raises two events.
    m_text = text;
    if (!QAccessible::isActive())
        return;
    // A reader speaks a notification as it shows.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace ui
