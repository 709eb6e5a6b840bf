#pragma once

#include "ui/form.h"
#include "ui/label.h"

class QPushButton;

// The language chooser: "&NORSK" opens the Norwegian usage page, "&ENGLISH"
// the English one; either choice then hides the chooser, which keeps its place.
class Form5 : public ui::Form
{
    Q_OBJECT

public:
    Form5();

    // Controls in declared order; "&ENGLISH" is the left button, "&NORSK" the right one.
    QPushButton *Command2;
    QPushButton *Command1;
    ui::Label *Label1;

private slots:
    void Command1_Click();
    void Command2_Click();
};
