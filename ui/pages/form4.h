#pragma once

#include "ui/form.h"
#include "ui/label.h"

#include <array>

class QPushButton;

// The Norwegian usage page: how the sliders mix, how the hex code goes into a
// page's HTML, and two example BODY tags, one with color names, one with hex codes.
class Form4 : public ui::Form
{
    Q_OBJECT

public:
    Form4();

    // Controls in declared order; on screen they read Label1, Label2, Label4,
    // Label3(0), Label3(1), Command1.
    QPushButton *Command1;
    ui::Label *Label4;
    // The control array: element 0 the tag with color names, 1 the tag with hex codes.
    std::array<ui::Label *, 2> Label3;
    ui::Label *Label2;
    ui::Label *Label1;

private slots:
    void Command1_Click();
};
