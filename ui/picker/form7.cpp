#include "ui/picker/form7.h"

#include "ui/controls.h"
#include "ui/filenames.h"
#include "ui/fonts.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/twips.h"

#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

using ui::PictureLoader;
using ui::twipsRect;

Form7::Form7() : ui::Form(QStringLiteral("Form7"))
{
    ui::setPageFrame(this, QStringLiteral("Insert background image"), ui::MinMax::Shown);
    // Placed where the window system puts a new window; only the size is the window's own.
    resize(ui::twipsSize(4680, 5685));
    const ui::ControlTable table(this, ui::ControlTable::Stacking::InOrderMade);

    bildefiler = table.fileList(QStringLiteral("bildefiler"), twipsRect(480, 2760, 3375, 2040),
                                QStringLiteral("*.jpg;*.gif"));
    bildefiler->setAccessibleName(QStringLiteral("Picture files"));
    Dir1 = table.dirList(QStringLiteral("Dir1"), twipsRect(480, 1080, 3375, 1665));
    Dir1->setAccessibleName(QStringLiteral("Folders"));
    Command2 = table.commandButton(QStringLiteral("Command2"), twipsRect(1080, 5040, 1935, 495),
                                   QStringLiteral("&Forget it!"));
    // Carries the chosen path to its Change handler; never seen.
    Label2 = table.label(QStringLiteral("Label2"), twipsRect(4080, 3120, 375, 255), ui::defaultFont());
    Label2->setVisible(false);
    Label1 = table.label(QStringLiteral("Label1"), twipsRect(360, 120, 3855, 855),
                         ui::designFont(ui::Face::MsSansSerif, 13.5),
                         QStringLiteral("Please browse your way to the image location:"), Qt::AlignHCenter);
    Label1->setForeColor(ui::HeldColor::number(0x800000));

    setTabOrder(Command2, Dir1);
    setTabOrder(Dir1, bildefiler);
    Command2->setFocus();

    bildefiler->follow(Dir1);
    connect(Dir1, &ui::DirList::Change, this, &Form7::Dir1_Change);
    connect(bildefiler, &ui::FileList::Click, this, &Form7::bildefiler_Click);
    connect(Label2, &ui::Label::Change, this, &Form7::Label2_Change);
    connect(Command2, &QPushButton::clicked, this, &Form7::Command2_Click);

    // Both lists show the working directory from this one reading of it.
    Dir1->refresh();
}

void Form7::Dir1_Change()
{
    bildefiler->setPath(Dir1->path());
}

void Form7::bildefiler_Click()
{
    // The separator goes in unconditionally: in the root that gives two in a row.
    const QByteArray path = bildefiler->path() + QDir::separator().toLatin1() + bildefiler->fileName();
    Label2->setCaption(ui::pathText(path));
}

namespace {

// The image control paints every pixel it covers, so the transparent parts of
// a GIF get the window's back color, which is what they would show. That color
// cannot change while the picture is shown: only the swatch sets it, and that
// hides the picture.
QImage overBackColor(const QImage &picture, ui::HeldColor backColor)
{
    if (!picture.hasAlphaChannel())
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(backColor.shown());
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

} // namespace

// Loads first and touches the mixer window only once the picture is in hand,
// so a file that cannot be shown changes nothing there.
void Form7::Label2_Change()
{
    // A mixer window the user has closed is never built again behind their back.
    Form1 *const mixerWindow = ui::Forms::loaded<Form1>();
    if (!mixerWindow) {
        unload();
        return;
    }
    Form1 &mixer = *mixerWindow;
    const QByteArray path = ui::pathBytes(Label2->caption());
    const PictureLoader::Result loaded = PictureLoader::loadFile(path, mixer.Image1->devicePixelSize());
    if (loaded.outcome != PictureLoader::Outcome::Loaded) {
        refuse(path, loaded.outcome);
        return;
    }
    mixer.Image1->setVisible(true);
    mixer.Image1->setPicture(overBackColor(loaded.picture, mixer.backColor()));
    mixer.Image1->setAccessibleDescription(ui::EntryName(path.mid(path.lastIndexOf('/') + 1)).shown());
    mixer.Label13->setVisible(false);
    mixer.Label14->setVisible(false);
    unload();
}

void Form7::Command2_Click()
{
    unload();
}

QString Form7::reason(const QByteArray &fileName, PictureLoader::Outcome outcome)
{
    const QString name = ui::EntryName(fileName).shown();
    switch (outcome) {
    case PictureLoader::Outcome::NotAPicture:
        return QStringLiteral("%1 is not a JPEG or GIF picture.").arg(name);
    case PictureLoader::Outcome::Damaged:
        return QStringLiteral("%1 is damaged.").arg(name);
    case PictureLoader::Outcome::TooLarge:
        return QStringLiteral("%1 is too large to show.").arg(name);
    case PictureLoader::Outcome::Unreadable:
    case PictureLoader::Outcome::Loaded:
        break;
    }
    return QStringLiteral("%1 cannot be read.").arg(name);
}

// Tells the user why, without blocking the event loop, and leaves the picker
// ready for another try: the same file clicked again loads afresh.
void Form7::refuse(const QByteArray &path, PictureLoader::Outcome outcome)
{
    {
        const QSignalBlocker noLoad(Label2);
        Label2->setCaption(QString());
    }
    bildefiler->clearSelection();

    const QByteArray fileName = path.mid(path.lastIndexOf('/') + 1);
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), reason(fileName, outcome), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("pictureMessage"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
