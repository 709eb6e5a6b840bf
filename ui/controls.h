#pragma once

#include "ui/commandbutton.h"
#include "ui/dirlist.h"
#include "ui/filelist.h"
#include "ui/fonts.h"
#include "ui/hscrollbar.h"
#include "ui/image.h"
#include "ui/label.h"

#include <QRect>

namespace ui {

class Form;

// Makes a window's controls one row of its table at a time: each call takes
// the control's name, its place (a rectangle from twipsRect) and what it
// shows, and stacks the control as it is made.
class ControlTable
{
public:
    enum class Stacking {
        // The mixer's controls overlap: the one declared first lies in front,
        // and scroll bars and buttons, windows of their own, lie in front of
        // every label and image.
        FirstInFront,
        // Controls that do not overlap lie in the order they are made, which
        // is also the order a screen reader meets them in.
        InOrderMade,
    };

    ControlTable(QWidget *parent, Stacking stacking) : m_parent(parent), m_stacking(stacking) {}

    // The caption's text starts at the top and lines up horizontally as given.
    Label *label(const QString &name, QRect rect, const QFont &font, const QString &caption = {},
                 Qt::Alignment horizontal = Qt::AlignLeft) const;
    HScrollBar *hScrollBar(const QString &name, QRect rect, int max, int largeChange) const;
    QPushButton *commandButton(const QString &name, QRect rect, const QString &caption) const;
    Image *image(const QString &name, QRect rect) const;
    DirList *dirList(const QString &name, QRect rect) const;
    // Lists the files that match the pattern ("*.jpg;*.gif").
    FileList *fileList(const QString &name, QRect rect, const QString &pattern) const;

private:
    // Labels and images: windows of their own stay in front of them.
    void stackLight(QWidget *control) const;

    QWidget *m_parent;
    Stacking m_stacking;
};

enum class MinMax { Shown, None };

// The frame of every window but the mixer: a sizable border and a title bar
// with the control box and its close button; minimize and maximize buttons as
// the window has them; the page icon.
void setPageFrame(Form *window, const QString &caption, MinMax minMax);

} // namespace ui
