// The mixer window's menu bar, its menus and the program's message boxes: the
// menu bar keeps the system's menu colors whatever the window's background,
// and every menu and message box writes in the windows' dialog face.

#include "../support/mixertest.h"

#include "ui/picker/form7.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>

using namespace mixertest;

namespace {

// Pending events run first, so that layout and style changes still in the queue are in the
// picture.
QImage menuBarShown(Form1 &form)
{
    QApplication::processEvents();
    return form.grab(form.menuBar->geometry()).toImage();
}

// The same family and size as the menu bar's own "File".
bool inDialogFace(const QWidget *w, const Form1 &form)
{
    // QFontInfo describes the font that was really matched, so two different requests that end in
    // the same face count as equal.
    const QFontInfo shown(w->font());
    const QFontInfo title(form.menuBar->font());
    return shown.family() == title.family() && shown.pixelSize() == title.pixelSize()
           && shown.bold() == title.bold();
}

} // namespace

class tst_MenuBar : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row too, so that every row starts from newly made windows and no
    // background carries over.
    void cleanup() { ui::Forms::unloadAll(); }

    void menuBarKeepsTheSystemColors_data();
    void menuBarKeepsTheSystemColors();
    void menusUseTheDialogFace_data();
    void menusUseTheDialogFace();
    void messageBoxUsesTheDialogFace();
};

void tst_MenuBar::menuBarKeepsTheSystemColors_data()
{
    QTest::addColumn<QColor>("mix");
    QTest::addColumn<bool>("picture");
    QTest::newRow("dark color background") << QColor(0, 0, 64) << false;
    QTest::newRow("light color background") << QColor(250, 250, 210) << false;
    QTest::newRow("picture after a color background") << QColor(90, 0, 40) << true;
}

void tst_MenuBar::menuBarKeepsTheSystemColors()
{
    QFETCH(QColor, mix);
    QFETCH(bool, picture);
    Form1 &form = showMixer();
    // Taken before any color is mixed; this is the reference for the comparison at the end.
    const QImage atStart = menuBarShown(form);

    // Qualified because the fetched column named mix hides the function here.
    mixertest::mix(form, mix.red(), mix.green(), mix.blue());
    // The double click gives the window the mixed color. The check after it matters: if the
    // background had stayed as it was, the final comparison would prove nothing.
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    QCOMPARE(form.backColor().shown(), mix);
    // Declared outside the block because its destructor deletes the file, which should outlast the
    // load and the last comparison.
    QTemporaryDir dir;
    if (picture) {
        QImage plain(64, 48, QImage::Format_RGB32);
        plain.fill(QColor(20, 160, 30));
        const QString path = dir.filePath(QStringLiteral("plain.jpg"));
        QVERIFY(plain.save(path, "JPEG", 95));
        ui::Forms::show<Form7>().Label2->setCaption(path);
        QTRY_VERIFY(form.Image1->hasPicture());
    }
    // "File" and the bar around it look exactly as they did at start.
    QCOMPARE(menuBarShown(form), atStart);
}

void tst_MenuBar::menusUseTheDialogFace_data()
{
    QTest::addColumn<bool>("swatch");
    QTest::newRow("File") << false;
    QTest::newRow("swatch's context menu") << true;
}

void tst_MenuBar::menusUseTheDialogFace()
{
    QFETCH(bool, swatch);
    Form1 &form = showMixer();
    if (swatch) {
        const QPoint at = form.bilde->rect().center();
        // Sent straight to the swatch, with the same point in local and global coordinates, so no
        // real right click is needed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.bilde->mapToGlobal(at));
        QApplication::sendEvent(form.bilde, &event);
    } else {
        QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    }
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(inDialogFace(menu, form));
    menu->close();
}

void tst_MenuBar::messageBoxUsesTheDialogFace()
{
    Form1 &form = showMixer();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not a picture.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("plain text, no JPEG");
    // Closing flushes the text to disk before the picker is pointed at the file.
    file.close();
    Form7 &picker = ui::Forms::show<Form7>();
    picker.Label2->setCaption(path);
    QMessageBox *box = nullptr;
    // The box appears some time after the caption is set, so each retry looks it up again and
    // stores it in box for the checks below.
    QTRY_VERIFY((box = picker.findChild<QMessageBox *>(QStringLiteral("pictureMessage"))) && box->isVisible());
    QVERIFY(inDialogFace(box, form));
    // Its text and icon, and a clear gap between them.
    const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    // These are object names Qt gives the labels inside its message box; the null check below
    // catches a Qt that names them differently.
    const auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    QVERIFY(text && icon);
    QVERIFY(inDialogFace(text, form));
    // right() is the last column inside the icon, so an icon ending at 40 needs text from 45 on:
    // at least four free columns.
    QVERIFY2(icon->geometry().right() + 4 < text->geometry().left(),
             qPrintable(QStringLiteral("icon ends at %1, text starts at %2")
                            .arg(icon->geometry().right())
                            .arg(text->geometry().left())));
    box->close();
}

QTEST_MAIN(tst_MenuBar)
#include "tst_menubar.moc"
