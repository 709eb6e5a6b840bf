#pragma once

#include "ui/dirlist.h"
#include "ui/filelist.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/picture/pictureloader.h"

class QPushButton;

// The image picker: browse to a JPEG or GIF file and a single click on its
// name lays the picture, stretched, behind the mixer window's controls.
// "&Forget it!" leaves without a change. Every opening starts afresh in the
// process's working directory, which browsing never changes.
class Form7 : public ui::Form
{
    Q_OBJECT

public:
    Form7();

    // Controls in declared order.
    ui::FileList *bildefiler;
    ui::DirList *Dir1;
    QPushButton *Command2;
    ui::Label *Label2;
    ui::Label *Label1;

    // What the user is told when a picture cannot be shown.
    static QString reason(const QByteArray &fileName, ui::PictureLoader::Outcome outcome);

private slots:
    void Dir1_Change();
    void bildefiler_Click();
    void Label2_Change();
    void Command2_Click();

private:
    void refuse(const QByteArray &path, ui::PictureLoader::Outcome outcome);
};
