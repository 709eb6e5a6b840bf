/*
 * Builds the About window in its constructor and closes it from its single button. The frame and
 * size are set first, then a control table makes each control and returns the pointer its member
 * keeps, so fonts, colors and the click connection have to follow that assignment. The credit text
 * joins two macros around a newline inside one literal, so both must expand to string literals.
 */
#include "ui/pages/form2.h"

#include "ui/buildinfo.h"
#include "ui/controls.h"
#include "ui/twips.h"

#include <QPushButton>

using ui::Face;
using ui::twipsRect;

Form2::Form2() : ui::Form(QStringLiteral("Form2"))
{
    ui::setPageFrame(this, QStringLiteral("About Tintorama"), ui::MinMax::None);
    setGeometry(twipsRect(3285, 2985, 4020, 3150));
    const ui::ControlTable table(this, ui::ControlTable::Stacking::InOrderMade);

    Command1 = table.commandButton(QStringLiteral("Command1"), twipsRect(2160, 2400, 1215, 495),
                                   QStringLiteral("&OK!!"));
    Command1->setFont(ui::designFont(Face::MsSansSerif, 8.25, true));
    Label3 = table.label(QStringLiteral("Label3"), twipsRect(1800, 2040, 1935, 255), ui::defaultFont(),
                         QStringLiteral("Version 1.02 Spring 1998"), Qt::AlignHCenter);
    Label2 = table.label(QStringLiteral("Label2"), twipsRect(1680, 240, 2175, 615),
                         ui::designFont(Face::TimesNewRoman, 12), QStringLiteral("The Tintorama was made by: "),
                         Qt::AlignHCenter);
    // The stripe is a label made without text. It ends at 240 + 2655 = 2895 twips, level with the
    // button's lower edge at 2400 + 495.
    Label1 = table.label(QStringLiteral("Label1"), twipsRect(240, 240, 1215, 2655), ui::defaultFont());
    Label1->setBackColor(ui::HeldColor::number(0xFF0000));
    Label1->setSingleBorder(true);
    // With no text of its own, the stripe would otherwise give a screen reader nothing to
    // announce.
    Label1->setAccessibleName(QStringLiteral("Background color stripe"));
    // The credit line: the author and, on a line of its own, the contact address.
    Label4 = table.label(QStringLiteral("Label4"), twipsRect(1680, 960, 2175, 975), ui::defaultFont(),
                         QStringLiteral(TINTORAMA_AUTHOR "\n" TINTORAMA_EMAIL), Qt::AlignHCenter);
    Label4->setForeColor(ui::HeldColor::number(0x800000));

    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
}

void Form2::Command1_Click()
{
    unload();
}
