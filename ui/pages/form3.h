#pragma once

#include "ui/form.h"
#include "ui/label.h"

class QPushButton;

// The color-systems page: why web pages need hex codes, RGB triples, how the
// hex code is built and why the platform's own codes read blue first.
class Form3 : public ui::Form
{
    Q_OBJECT

public:
    Form3();

    // Controls in declared order; on screen they read Label1, Label4, Label2, Label3, Command1.
    QPushButton *Command1;
    ui::Label *Label4;
    ui::Label *Label1;
    ui::Label *Label3;
    ui::Label *Label2;

private slots:
    void Command1_Click();
};
