#include "ui/pages/form5.h"

#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/pages/form4.h"
#include "ui/pages/form6.h"
#include "ui/twips.h"

#include <QPushButton>

using ui::Face;
using ui::twipsRect;

Form5::Form5() : ui::Form(QStringLiteral("Form5"))
{
    ui::setPageFrame(this, QStringLiteral("Please choose your language"), ui::MinMax::Shown);
    setGeometry(twipsRect(3660, 3750, 4200, 1725));
    const ui::ControlTable table(this, ui::ControlTable::Stacking::InOrderMade);

    Command2 = table.commandButton(QStringLiteral("Command2"), twipsRect(240, 840, 1455, 495),
                                   QStringLiteral("&ENGLISH"));
    Command1 = table.commandButton(QStringLiteral("Command1"), twipsRect(2400, 840, 1455, 495),
                                   QStringLiteral("&NORSK"));
    Label1 = table.label(QStringLiteral("Label1"), twipsRect(0, 120, 4215, 495),
                         ui::designFont(Face::TimesNewRoman, 18), QStringLiteral("Please choose your language"));
    Label1->setForeColor(ui::HeldColor::number(0x800000));

    // "&NORSK" comes first in the tab order although it is the right-hand button,
    // so a freshly loaded chooser answers Enter with the Norwegian page.
    setTabOrder(Command1, Command2);
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);
}

// The chosen page is shown before the chooser hides; the chooser stays loaded
// with the place and size the user gave it.
void Form5::Command1_Click()
{
    ui::Forms::show<Form4>();
    setVisible(false);
}

void Form5::Command2_Click()
{
    ui::Forms::show<Form6>();
    setVisible(false);
}
