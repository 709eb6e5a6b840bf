#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;

// A small line beside the mixer's swatch where a color is typed in any of the
// texts a paste reads. Enter hands the text to `take`, which reads it as a
// paste does, says what it says, and tells whether the color was taken: the
// line then closes; a text turned away stays, selected, to be put right.
// Escape (or a click elsewhere) closes it and changes nothing. Up and Down
// bring back the last texts entered, newest first.
class TypedLine : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kept = 10; // texts kept for Up and Down
    static inline const QString name = QStringLiteral("Type a color");

    // anchor: the control the line opens over, at its top left corner.
    TypedLine(QWidget *anchor, std::function<bool(const QString &)> take);

    // Shows the line, empty, with the focus in it.
    void open();
    QLineEdit *line() const { return m_line; }
    // The texts entered, newest first.
    const QStringList &recent() const { return m_recent; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enter();
    void recall(int by);

    QWidget *m_anchor;
    std::function<bool(const QString &)> m_take;
    QLineEdit *m_line;
    QStringList m_recent;
    int m_recalled = -1;  // which of m_recent is shown; -1: what is being typed
    QString m_draft;      // what was being typed before Up
};
