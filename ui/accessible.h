#pragma once

#include <QLabel>
#include <QObject>
#include <QString>

namespace ui {

class Label;

// What assistive technology (a screen reader, over AT-SPI) finds in the
// program's own controls:
// - a label is static text: its name says what it shows ("Red value"), its
//   text interface gives what it shows ("5"), and each new caption raises a
//   text change; the actions added to it with QWidget::addAction are its
//   accessible actions, with their shortcuts as key bindings;
// - an image is a graphic, described by its accessible description, and
//   hidden from the reader while it holds no picture;
// - a Notice is a notification, which a reader speaks when it shows.
// Label and Image install this once, when the first of them is made.
void installAccessibleFactory();

// Tells assistive technology that the label's text changed from before to
// what it reads now. Sends nothing while no assistive technology listens.
void spokenTextChanged(Label *label, const QString &before);

// A short notice in a top-level window of its own, which the reader speaks
// as a notification when it is shown.
class Notice : public QLabel
{
    Q_OBJECT

public:
    Notice();

    // Shows the text within room (in screen coordinates, from its top-left
    // corner): on one line where it fits, else wrapped at word boundaries (in
    // a word only where a word alone is too long for a line), and cut with an
    // ellipsis after the last line that fits. text() and what a reader hears
    // stay the whole text.
    void showWithin(const QString &text, const QRect &room);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Qt tells assistive technology nothing of a tooltip window that shows or hides.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The lines shown, as showWithin laid them out.
    QStringList m_lines;
};

// Speaks a line for the screen reader alone, as a notification that is kept
// in its history: for the result of a command whose result shows nowhere the
// focus is (a pasted color). Nothing appears on the screen.
class Announcer : public QObject
{
    Q_OBJECT

public:
    Announcer(QWidget *window, QObject *parent);

    // The window the line belongs to.
    QWidget *window() const { return m_window; }
    // The last line announced.
    QString text() const { return m_text; }
    void announce(const QString &text);

private:
    QWidget *m_window;
    QString m_text;
};

} // namespace ui
