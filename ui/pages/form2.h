#pragma once

#include "ui/form.h"
#include "ui/label.h"

class QPushButton;

// The About window: name, author, version, and the stripe that shows the
// mixer window's background color once one was chosen.
class Form2 : public ui::Form
{
    Q_OBJECT

public:
    Form2();

    QPushButton *Command1;
    ui::Label *Label3;
    ui::Label *Label2;
    ui::Label *Label1;
    ui::Label *Label4;

private slots:
    void Command1_Click();
};
