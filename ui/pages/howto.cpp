#include "ui/pages/howto.h"

#include "ui/commandbutton.h"
#include "ui/pages/page.h"
#include "ui/twips.h"

#include <QPushButton>

using ui::Face;
using ui::twipsRect;

howto::howto() : ui::Form(QStringLiteral("howto"))
{
    pages::setPageFrame(this, QStringLiteral("How to use the Tintorama"), pages::MinMax::Shown);
    setGeometry(twipsRect(8595, 2280, 4725, 4950));

    const QFont paragraph = ui::designFont(Face::TimesNewRoman, 9.75);

    Command1 = ui::commandButton(QStringLiteral("Command1"), this, twipsRect(1680, 4320, 1455, 495),
                                 QStringLiteral("&Ok"));
    Label3 = pages::label(
        this, QStringLiteral("Label3"), twipsRect(120, 2520, 4455, 1575), Qt::AlignHCenter,
        QStringLiteral("Most people likes to have an image as background on their web page. So if you would like to "
                       "see how a text looks whit a picture as bacground just go to the File menu and select the "
                       "background option. Find your background image and make your selection. Then use the "
                       "scrollbars  to find your text color."),
        paragraph);
    Label2 = pages::label(
        this, QStringLiteral("Label2"), twipsRect(240, 960, 4335, 1455), Qt::AlignHCenter,
        QStringLiteral("The Tintorama is very simple to use. All you have to do is slide the scrollbars to set the "
                       "different amount of red, green and blue you want. Then you Dbl. Click the \"color image\" to "
                       "set it as background color. Now you can keep sliding the scrollbar to see what font color "
                       "you would like to use."),
        paragraph);
    Label1 = pages::label(this, QStringLiteral("Label1"), twipsRect(240, 240, 4215, 495), Qt::AlignLeft,
                          QStringLiteral("How to use the Tintorama"), ui::designFont(Face::TimesNewRoman, 18, true));
    Label1->setForeColor(ui::HeldColor::number(0x800000));

    // The only control that takes the focus, so Enter or Space closes the page at once.
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &howto::Command1_Click);
}

void howto::Command1_Click()
{
    unload();
}
