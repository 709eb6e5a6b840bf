/*
 * Builds a fixed help page entirely in its constructor: frame and geometry first, then the
 * controls through one table, then focus and the button's signal. No text changes after that. The
 * click handler just unloads the form.
 */
#include "ui/pages/howto.h"

#include "ui/controls.h"
#include "ui/twips.h"

#include <QPushButton>

using ui::Face;
using ui::twipsRect;

howto::howto() : ui::Form(QStringLiteral("howto"))
{
    ui::setPageFrame(this, QStringLiteral("How to use the Tintorama"), ui::MinMax::Shown);
    // Sets position as well as size, in twips, 1440 to the inch: 4725 by 4950 is about 3.28 by
    // 3.44 inches.
    setGeometry(twipsRect(8595, 2280, 4725, 4950));
    // Stacking follows the order of the calls below, though no two controls overlap: the labels
    // end at 735, 2415 and 4095 down the page, and the button starts at 4320.
    const ui::ControlTable table(this, ui::ControlTable::Stacking::InOrderMade);

    const QFont paragraph = ui::designFont(Face::TimesNewRoman, 9.75);

    Command1 = table.commandButton(QStringLiteral("Command1"), twipsRect(1680, 4320, 1455, 495), QStringLiteral("&Ok"));
    // The adjacent literals join into one string, so each piece must keep its own trailing space.
    Label3 = table.label(
        QStringLiteral("Label3"), twipsRect(120, 2520, 4455, 1575), paragraph,
        QStringLiteral("Most people likes to have an image as background on their web page. So if you would like to "
                       "see how a text looks whit a picture as bacground just go to the File menu and select the "
                       "background option. Find your background image and make your selection. Then use the "
                       "scrollbars  to find your text color."),
        Qt::AlignHCenter);
    Label2 = table.label(
        QStringLiteral("Label2"), twipsRect(240, 960, 4335, 1455), paragraph,
        QStringLiteral("The Tintorama is very simple to use. All you have to do is slide the scrollbars to set the "
                       "different amount of red, green and blue you want. Then you Dbl. Click the \"color image\" to "
                       "set it as background color. Now you can keep sliding the scrollbar to see what font color "
                       "you would like to use."),
        Qt::AlignHCenter);
    Label1 = table.label(QStringLiteral("Label1"), twipsRect(240, 240, 4215, 495),
                         ui::designFont(Face::TimesNewRoman, 18, true), QStringLiteral("How to use the Tintorama"));
    Label1->setForeColor(ui::HeldColor::number(0x800000));

    // The only control that takes the focus, so Enter or Space closes the page at once.
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &howto::Command1_Click);
}

void howto::Command1_Click()
{
    unload();
}
