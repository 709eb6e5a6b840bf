#pragma once

#include "ui/form.h"
#include "ui/label.h"

#include <array>

class QPushButton;

// The English usage page: not written yet; it asks for an e-mail and shows
// the two example BODY tags.
class Form6 : public ui::Form
{
    Q_OBJECT

public:
    Form6();

    // Controls in declared order; on screen they read Label2, Label4, Label1,
    // Label3(0), Command1.
    QPushButton *Command1;
    ui::Label *Label4;
    ui::Label *Label2;
    // The control array holds only the tag with color names; the tag with hex
    // codes is the separate label Label1.
    std::array<ui::Label *, 1> Label3;
    ui::Label *Label1;

private slots:
    void Command1_Click();
};
