#pragma once

#include "ui/form.h"
#include "ui/label.h"

class QPushButton;

// The how-to page: mixing with the sliders, the swatch as background color and
// the background image. Fixed texts and one button that closes the page.
class howto : public ui::Form
{
    Q_OBJECT

public:
    howto();

    // Controls in declared order; on screen they read Label1, Label2, Label3, Command1.
    QPushButton *Command1;
    ui::Label *Label3;
    ui::Label *Label2;
    ui::Label *Label1;

private slots:
    void Command1_Click();
};
