#include "ui/pages/form2.h"

#include "ui/buildinfo.h"
#include "ui/commandbutton.h"
#include "ui/fonts.h"
#include "ui/twips.h"

#include <QPushButton>

using ui::Face;
using ui::twipsRect;

Form2::Form2() : ui::Form(QStringLiteral("Form2"))
{
    setWindowTitle(QStringLiteral("About Tintorama"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icons/page.xpm")));
    setGeometry(twipsRect(3285, 2985, 4020, 3150));

    Command1 = ui::commandButton(QStringLiteral("Command1"), this, twipsRect(2160, 2400, 1215, 495),
                                 QStringLiteral("&OK!!"));
    Command1->setFont(ui::designFont(Face::MsSansSerif, 8.25, true));

    Label3 = new ui::Label(QStringLiteral("Label3"), this);
    Label3->setGeometry(twipsRect(1800, 2040, 1935, 255));
    Label3->setText(QStringLiteral("Version 1.02 Spring 1998"));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label2 = new ui::Label(QStringLiteral("Label2"), this);
    Label2->setGeometry(twipsRect(1680, 240, 2175, 615));
    Label2->setText(QStringLiteral("The Tintorama was made by: "));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setFont(ui::designFont(Face::TimesNewRoman, 12));

    Label1 = new ui::Label(QStringLiteral("Label1"), this);
    Label1->setGeometry(twipsRect(240, 240, 1215, 2655));
    Label1->setBackColor(ui::HeldColor::number(0xFF0000));
    Label1->setSingleBorder(true);
    Label1->setAccessibleName(QStringLiteral("Background color stripe"));

    // The credit line: the author and, on a line of its own, the contact address.
    Label4 = new ui::Label(QStringLiteral("Label4"), this);
    Label4->setGeometry(twipsRect(1680, 960, 2175, 975));
    Label4->setText(QStringLiteral(TINTORAMA_AUTHOR "\n" TINTORAMA_EMAIL));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4->setForeColor(ui::HeldColor::number(0x800000));

    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
}

void Form2::Command1_Click()
{
    unload();
}
