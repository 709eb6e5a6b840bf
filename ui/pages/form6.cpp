/*
 * Shows a notice that the English page is not ready, along with the two sample tags, and closes
 * from one button. The constructor sets the frame and size, makes the controls through a table,
 * and connects the button once its pointer is set. The tags come from the same functions as on the
 * Norwegian page, so the two pages cannot drift apart.
 */
#include "ui/pages/form6.h"

#include "ui/controls.h"
#include "ui/pages/page.h"
#include "ui/twips.h"

#include <QPushButton>

using ui::Face;
using ui::twipsRect;

Form6::Form6() : ui::Form(QStringLiteral("Form6"))
{
    ui::setPageFrame(this, QStringLiteral("Usage / HTML tags"), ui::MinMax::Shown);
    // Only the size: the window system places the page as it places any new window.
    resize(ui::twipsSize(8175, 5535));
    const ui::ControlTable table(this, ui::ControlTable::Stacking::InOrderMade);

    Command1 = table.commandButton(QStringLiteral("Command1"), twipsRect(3240, 4440, 1575, 615), QStringLiteral("&OK"));
    Label4 = table.label(QStringLiteral("Label4"), twipsRect(1680, 1560, 5415, 375), ui::defaultFont(),
                         QStringLiteral("Please email me to find out if there are an newer version of tintorama"),
                         Qt::AlignHCenter);
    Label2 = table.label(QStringLiteral("Label2"), twipsRect(360, 120, 7575, 855),
                         ui::designFont(Face::TimesNewRoman, 18),
                         QStringLiteral("Sorry this page is not ready in this version of tintorama"), Qt::AlignHCenter);
    Label2->setForeColor(ui::HeldColor::number(0x800000));
    // The array has a single element, so 0 is its only valid index; the other tag cannot be stored
    // as element 1 without enlarging the array in the header.
    Label3[0] = table.label(QStringLiteral("Label3(0)"), twipsRect(720, 3360, 6975, 255), ui::defaultFont(),
                            pages::colorNameTag());
    Label1 = table.label(QStringLiteral("Label1"), twipsRect(120, 2760, 7935, 375), ui::defaultFont(),
                         pages::hexCodeTag());

    // The only control that takes the focus, so Enter or Space closes the page at once.
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form6::Command1_Click);
}

// Closes only this page; the chooser that opened it stays as Form5 left it, hidden.
void Form6::Command1_Click()
{
    unload();
}
