/*
 * Shows a fixed page of explanatory text about color codes and closes it from one button. The
 * constructor does nearly all the work: it sets the frame and size, makes the controls through a
 * table, then gives the button the focus and connects it. The texts are plain literals that
 * nothing here computes or updates, so they must be edited by hand.
 */
#include "ui/pages/form3.h"

#include "ui/controls.h"
#include "ui/twips.h"

#include <QPushButton>

using ui::Face;
using ui::twipsRect;

Form3::Form3() : ui::Form(QStringLiteral("Form3"))
{
    ui::setPageFrame(this, QStringLiteral("Colors and  colorsystems"), ui::MinMax::None);
    setGeometry(twipsRect(1770, 2235, 5115, 5835));
    // The table is asked to stack controls in the order they are made, so reordering the calls
    // below can change which one lies on top if their rectangles ever overlap. At present none do.
    const ui::ControlTable table(this, ui::ControlTable::Stacking::InOrderMade);

    Command1 = table.commandButton(QStringLiteral("Command1"), twipsRect(1920, 5040, 1095, 495),
                                   QStringLiteral("&OK!!"));
    // The adjacent literals are joined at compile time. Each piece but the last ends in a space,
    // which keeps the words apart at the joins.
    Label4 = table.label(
        QStringLiteral("Label4"), twipsRect(240, 1200, 4575, 1095), ui::defaultFont(),
        QStringLiteral("There is a simple reason why you would like to know the HEX value of a color. Webbrowsers "
                       "like Netscape and Internet explorer do not support RGB. This means that you have to write "
                       "the color tags in HTML using HEX values. Please be aware that IE and Netscape \"see\" the "
                       "color a bit differently."),
        Qt::AlignHCenter);
    // Made after the paragraph but placed above it: the heading ends at 360 + 615 = 975 twips and
    // the paragraph starts at 1200.
    Label1 = table.label(QStringLiteral("Label1"), twipsRect(600, 360, 3855, 615),
                         ui::designFont(Face::TimesNewRoman, 18), QStringLiteral("Why HEX and not RGB?"),
                         Qt::AlignRight);
    Label1->setForeColor(ui::HeldColor::number(0x800000));
    // An example of the two orders: red is (255,0,0) and 255 is FF in hex, so the web code is
    // #FF0000, while with blue first the same color reads 0000FF.
    Label3 = table.label(
        QStringLiteral("Label3"), twipsRect(240, 3600, 4575, 1335), ui::defaultFont(),
        QStringLiteral("The HEX color is based on the hex. number system. That means that any number between 0 and 9 "
                       "and any letter between A and F are valid combinations. So the color RED has this code  "
                       "#FF0000 and white has this code #FFFFFF. In  VB thees codes would look a bit different "
                       "becouse  VB reads the first two numbers as blue and the last two numbers as red."),
        Qt::AlignHCenter);
    Label2 = table.label(
        QStringLiteral("Label2"), twipsRect(240, 2520, 4575, 855), ui::defaultFont(),
        QStringLiteral("An  RGB code are made by tree colors: RED, GREEN and BLUE. All of thees colors can be given a "
                       "value between 0 and 255. This means that the color RED has the RGB value (255,0,0). White "
                       "would be: RGB(255,255,255) etc."),
        Qt::AlignHCenter);

    // The only control that takes the focus, so Enter or Space closes the page at once.
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
}

void Form3::Command1_Click()
{
    unload();
}
