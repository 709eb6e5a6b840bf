/*
 * Drives the picture picker through the mixer window's menu command and checks what both windows
 * show afterwards. Tests build a throwaway directory, make it the current directory because a
 * newly opened picker starts there, and then click, double-click or type as a user would. A picker
 * that accepts a picture leaves ui::Forms at once, so "no loaded Form7" serves as the sign of
 * success, while a refused file leaves it loaded with a message. The current directory and the
 * loaded forms are shared by the whole process, so init and cleanup set them up and put them back
 * around each test.
 */
#include "../support/nearcolor.h"

#include "testpictures.h"

#include "ui/filenames.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/picker/form7.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace tp = testpictures;

namespace {

using testsupport::near;

// A directory of files made for one test, named by their bytes.
class Fixture
{
public:
    Fixture() : m_path(QFile::encodeName(m_dir.path())) {}

    // Checked before anything is written: a QTemporaryDir that could not be made has an empty
    // path, and file("a.jpg") would then be "/a.jpg" in the root directory.
    bool isValid() const { return m_dir.isValid(); }
    QByteArray path() const { return m_path; }
    // Joins bytes, not decoded text, so a name that is not valid UTF-8 reaches the file system
    // unchanged. The name may hold separators, as in "sub/below.jpg".
    QByteArray file(const QByteArray &name) const { return m_path + '/' + name; }

    bool put(const QByteArray &name, const QByteArray &bytes) const { return tp::write(file(name), bytes); }
    // Only a name ending in .gif, in any case, gets GIF bytes; everything else gets JPEG bytes,
    // "e.bmp" and "f.jpg.txt" included. A file the list leaves out is therefore still a readable
    // picture, and only its name can have kept it out.
    bool picture(const QByteArray &name, QColor color) const
    {
        const QImage image = tp::solid({24, 16}, color);
        return put(name, name.toLower().endsWith(".gif") ? tp::gif(image) : tp::jpeg(image));
    }
    // Makes one level only, so a parent has to be made first: "many" before "many/inner".
    bool directory(const QByteArray &name) const { return ::mkdir(file(name).constData(), 0755) == 0; }

private:
    // Declared before m_path, whose initializer reads it, as members are constructed in the order
    // of their declaration. Its destructor removes the directory with everything in it.
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// Everything of the mixer window that the picker may change, and how it looks.
struct MixerState {
    bool imageVisible;
    // The key identifies the pixmap's contents as held, so a picture loaded again from the same
    // file counts as a change even when it looks the same.
    qint64 pictureKey;
    bool label13Visible;
    bool label14Visible;
    QString label14Caption;
    ui::HeldColor backColor;
    // The whole window as drawn, children included, which catches changes that no other member
    // records.
    QImage pixels;

    // Takes a snapshot that later changes to the window do not reach. A test builds one before the
    // action and a second one after it, and compares the two.
    explicit MixerState(Form1 &m)
        : imageVisible(m.Image1->isVisible()), pictureKey(m.Image1->picture().cacheKey()),
          label13Visible(m.Label13->isVisible()), label14Visible(m.Label14->isVisible()),
          label14Caption(m.Label14->caption()), backColor(m.backColor()), pixels(m.grab().toImage())
    {
    }

    bool operator==(const MixerState &o) const
    {
        return imageVisible == o.imageVisible && pictureKey == o.pictureKey && label13Visible == o.label13Visible
            && label14Visible == o.label14Visible && label14Caption == o.label14Caption && backColor == o.backColor
            && pixels == o.pixels;
    }
};

// Leaves room for the rounding of lossy JPEG colors: (10, 240, 20) passes, (40, 255, 0) does not.
bool greenish(QColor c)
{
    return c.green() > 230 && c.red() < 30 && c.blue() < 30;
}

// Samples the middle of the picture that Image1 holds, not of the window, so it tells what was
// loaded even where other controls cover it. It needs a picture to be there: with none, the color
// is an invalid one.
QColor pictureColor(Form1 &mixer)
{
    const QImage picture = mixer.Image1->picture().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Reads the names in row order through the model, so comparing the result with a list checks the
// filter and the sorting together.
QStringList shownNames(const Form7 &picker)
{
    QStringList names;
    for (int i = 0; i < picker.bildefiler->count(); ++i)
        names << picker.bildefiler->model()->index(i, 0).data().toString();
    return names;
}

// The tree also holds the folders above the open one, and one of them may have the same name. The
// match furthest down is taken, or null when nothing matches.
QTreeWidgetItem *directoryItem(const Form7 &picker, const QString &shown)
{
    const QList<QTreeWidgetItem *> found = picker.Dir1->findItems(shown, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.last();
}

// Scrolls first, because the rectangle is in viewport coordinates and a click only reaches a row
// that is inside the viewport.
QPoint centerOf(QAbstractItemView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    return view->visualRect(index).center();
}

// Null both without a picker and without a message, so a caller can use it to check that no
// message is there.
QMessageBox *messageOf(Form7 *picker)
{
    return picker ? picker->findChild<QMessageBox *>(QStringLiteral("pictureMessage")) : nullptr;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// is not a test of its own: it supplies the rows for the slot named like it. The helpers further
// down are private functions, not slots, so they are not run as tests.
class tst_Picker : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. The two slots after it run around each test and, where a
    // test has data rows, around each row.
    void initTestCase();
    void init();
    void cleanup();

    void loadsOnlyWhenShownAndStartsAfresh();
    void fileListFilters();
    void awkwardNamesAreListedAndOpen_data();
    void awkwardNamesAreListedAndOpen();
    void openingADirectoryRefillsSelectingDoesNot();
    void reopenedDirectoryIsReadAfresh();
    void directoryThatCannotBeReadOpensEmpty();
    void bigDirectoryIsReadInParts();
    void fileListShowsTheReadingOfTheFolderListItFollows();
    void keyboardDescentOpensTheHighlightedFolder_data();
    void keyboardDescentOpensTheHighlightedFolder();
    void deepFoldersStayReadable();
    void descentKeepsTheOpenFolderInView_data();
    void descentKeepsTheOpenFolderInView();

    void clickAppliesAndUnloads();
    void keyboardMoveApplies_data();
    void keyboardMoveApplies();
    void focusedFileIsTheAccessibleFocus();
    void foldersTellTheirLevelAndState();
    void leavingChangesNothing_data();
    void leavingChangesNothing();
    void secondPictureReplacesFirst();
    void pictureAndColorBackgroundsTakeTurns();
    void failingFileChangesNothingAndRetryWorks_data();
    void failingFileChangesNothingAndRetryWorks();
    void messageShowsAnAwkwardNameVisibly();
    void rootDirectoryJoinsWithDoubledSeparator();
    void greenPictureShowsBehindTheControls();
    void transparentGifShowsTheBackColor();

private:
    // Looks the form up at every call instead of keeping a reference, which would not outlast the
    // unloading in cleanup.
    Form1 &mixer() { return ui::Forms::get<Form1>(); }
    Form7 &openPicker();
    void clickFile(Form7 &picker, const QString &shown);
    void openDirectory(Form7 &picker, const QString &shown);
    bool applyPicture(const Fixture &fixture, const QByteArray &name);

    // Where the process stood before the first test moved it elsewhere.
    QString m_startDirectory;
};

void tst_Picker::initTestCase()
{
    m_startDirectory = QDir::currentPath();
}

void tst_Picker::init()
{
    ui::Forms::show<Form1>();
}

// Runs after a failed or skipped test as well, so a picker left open by a check that returned
// early does not reach the next test.
void tst_Picker::cleanup()
{
    ui::Forms::unloadAll();
    // The test's Fixture is a local variable and has been destroyed by now, so the process may be
    // standing in a directory that no longer exists.
    QDir::setCurrent(m_startDirectory);
}

// Through the mixer window's own menu command.
Form7 &tst_Picker::openPicker()
{
    // The command acts before trigger returns, so the picker can be looked up straight away. While
    // one is open already, this gives the same window again.
    mixer().mnu_background->trigger();
    Form7 *picker = ui::Forms::loaded<Form7>();
    // Ends the whole run, since there is no picker to return a reference to. QVERIFY cannot stand
    // here: on failure it returns without a value, which only a void function can do.
    if (!picker)
        qFatal("Set background image loaded no picker");
    return *picker;
}

// A failing check returns from this helper only, and the calling test goes on. Callers that depend
// on the click check what it brought about.
void tst_Picker::clickFile(Form7 &picker, const QString &shown)
{
    const QModelIndex entry = picker.bildefiler->indexOf(shown);
    QVERIFY2(entry.isValid(), qPrintable(shown));
    // An item view takes its mouse events through its viewport, so the click is sent there. It may
    // unload the picker, which is why nothing here touches the picker afterwards.
    QTest::mouseClick(picker.bildefiler->viewport(), Qt::LeftButton, {}, centerOf(picker.bildefiler, entry));
}

// Opens a folder that is already in the tree, so a folder deeper down needs its parent opened
// first.
void tst_Picker::openDirectory(Form7 &picker, const QString &shown)
{
    QTreeWidgetItem *item = directoryItem(picker, shown);
    QVERIFY2(item, qPrintable(shown));
    // QTest's double-click is the double-click event alone; a window system
    // sends the first press and release before it.
    const QPoint at = centerOf(picker.Dir1, picker.Dir1->indexFromItem(item));
    // This click only selects the row; the double-click after it opens the folder. Both use one
    // point worked out beforehand.
    QTest::mouseClick(picker.Dir1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(picker.Dir1->viewport(), Qt::LeftButton, {}, at);
}

// Opens the picker in the fixture's directory and clicks the file.
bool tst_Picker::applyPicture(const Fixture &fixture, const QByteArray &name)
{
    // Has to come before openPicker, as the picker takes its starting folder from the current
    // directory when it opens.
    QDir::setCurrent(QFile::decodeName(fixture.path()));
    Form7 &picker = openPicker();
    clickFile(picker, ui::EntryName(name).shown());
    // A failed check in clickFile does not return from here, hence the question to Qt Test, which
    // also answers for failures earlier in the same test. A picker still loaded means the file was
    // refused.
    return !QTest::currentTestFailed() && !ui::Forms::loaded<Form7>();
}

void tst_Picker::loadsOnlyWhenShownAndStartsAfresh()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.directory("sub"));
    QVERIFY(fixture.picture("top.jpg", Qt::red));
    QVERIFY(fixture.picture("sub/below.jpg", Qt::red));
    // Set before the first opening and not changed again, so it is what both pickers have to start
    // from.
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    QVERIFY(!ui::Forms::loaded<Form7>());
    Form7 &first = openPicker();
    QVERIFY(first.isVisible());
    QCOMPARE(first.windowTitle(), QStringLiteral("Insert background image"));
    QCOMPARE(first.Label1->text(), QStringLiteral("Please browse your way to the image location:"));
    QVERIFY(!first.Label2->isVisible());
    QVERIFY(first.Label2->caption().isEmpty());
    QCOMPARE(first.Command2->text(), QStringLiteral("&Forget it!"));
    QCOMPARE(first.Dir1->accessibleName(), QStringLiteral("Folders"));
    QCOMPARE(first.bildefiler->accessibleName(), QStringLiteral("Picture files"));
    // Without an active window QApplication has no focus widget, and the key presses below would
    // have nowhere to go.
    QVERIFY(QTest::qWaitForWindowActive(&first));
    // The focus starts on the button, and Tab then goes to the folders and on to the files. Other
    // tests count on this order when they press Tab once or twice.
    QCOMPARE(QApplication::focusWidget(), first.Command2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first.Dir1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first.bildefiler);
    QCOMPARE(first.Dir1->path(), fixture.path());
    QCOMPARE(shownNames(first), QStringList{QStringLiteral("top.jpg")});

    // Choosing the command again while it is open keeps the same window.
    QCOMPARE(&openPicker(), &first);

    openDirectory(first, QStringLiteral("sub"));
    QCOMPARE(shownNames(first), QStringList{QStringLiteral("below.jpg")});
    // Browsing moves the picker only, not the process. Were the current directory to follow, the
    // second picker would start in "sub".
    QCOMPARE(QDir::currentPath(), QFile::decodeName(fixture.path()));
    QTest::mouseClick(first.Command2, Qt::LeftButton);
    QVERIFY(!ui::Forms::loaded<Form7>());

    Form7 &second = openPicker();
    // A picker that remembered its last folder would show "sub" and below.jpg here.
    QCOMPARE(second.Dir1->path(), fixture.path());
    QCOMPARE(second.bildefiler->path(), fixture.path());
    QCOMPARE(shownNames(second), QStringList{QStringLiteral("top.jpg")});
    QVERIFY(!second.bildefiler->selectionModel()->hasSelection());
}

void tst_Picker::fileListFilters()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    // Of these ten names four pass, as the filter takes .jpg and .gif in any case. "d.jpeg" has
    // another ending, "jpg" has no dot, "f.jpg.txt" only contains the ending, and ".hidden.jpg" is
    // a hidden file.
    for (const char *name : {"b.jpg", "Apple.JPG", "zebra.Gif", "C.gif", "d.jpeg", "e.bmp", "f.jpg.txt", ".hidden.jpg",
                             "jpg", "g.png"})
        QVERIFY2(fixture.picture(name, Qt::blue), name);
    QVERIFY(fixture.directory("folder.jpg"));
    // These five have fitting names, so only their kind can decide. A link counts as what it leads
    // to: link.jpg reaches a regular file and is listed, while a pipe, a device, a folder and a
    // link to nothing are not.
    QCOMPARE(::mkfifo(fixture.file("pipe.jpg").constData(), 0600), 0);
    QCOMPARE(::symlink("b.jpg", fixture.file("link.jpg").constData()), 0);
    QCOMPARE(::symlink("nowhere.jpg", fixture.file("dangling.gif").constData()), 0);
    QCOMPARE(::symlink("/dev/zero", fixture.file("zero.jpg").constData()), 0);
    QCOMPARE(::symlink("folder.jpg", fixture.file("tofolder.gif").constData()), 0);
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    // Five of the sixteen entries remain, sorted without regard to case. Sorting by bytes would
    // put C.gif before b.jpg, since capitals come before small letters there.
    QCOMPARE(shownNames(picker), (QStringList{QStringLiteral("Apple.JPG"), QStringLiteral("b.jpg"),
                                              QStringLiteral("C.gif"), QStringLiteral("link.jpg"),
                                              QStringLiteral("zebra.Gif")}));
    // The directory list offers the directory named like a picture.
    QVERIFY(directoryItem(picker, QStringLiteral("folder.jpg")));
}

void tst_Picker::awkwardNamesAreListedAndOpen_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("utf8");
    // The byte E9 would begin a longer UTF-8 sequence, but a space follows it, so the name cannot
    // be decoded.
    QTest::newRow("latin-1 byte") << QByteArray("caf\xE9 au lait.jpg") << false;
    QTest::newRow("spaces") << QByteArray("  two  spaces .jpg") << true;
    // The literal is split because a hex escape takes every hex digit that follows, and the letter
    // b is one: unsplit, the escape would run on into the name. The rows with "c.jpg" and
    // "bom.jpg" are split for the same reason.
    QTest::newRow("unicode") << QByteArray("bl\xC3\xA5" "b\xC3\xA6r \xE2\x98\x83.gif") << true;
    QTest::newRow("leading dash") << QByteArray("-rf.jpg") << true;
    QTest::newRow("newline") << QByteArray("two\nlines.jpg") << true;
    QTest::newRow("right-to-left override") << QByteArray("fig\xE2\x80\xAEgpj.gif") << true;
    QTest::newRow("tab and line separator") << QByteArray("a\tb\xE2\x80\xA8" "c.jpg") << true;
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF" "bom.jpg") << true;
}

void tst_Picker::awkwardNamesAreListedAndOpen()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, utf8);
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture(name, Qt::green));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    const QString shown = ui::EntryName(name).shown();
    // A name that is not UTF-8 shows a replacement character, yet opens.
    QCOMPARE(shown.contains(QChar(QChar::ReplacementCharacter)), !utf8);
    // The expected text comes from EntryName too, so this shows that the list uses that form. What
    // the form may contain is checked character by character below.
    QCOMPARE(shownNames(picker), QStringList{shown});
    // Nothing in it moves the text about: no line breaks, no direction changes.
    for (const QChar c : shown)
        QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format
                     && c.category() != QChar::Separator_Line,
                 qPrintable(QString::number(c.unicode(), 16)));
    // Turns null when the window is destroyed. That may come later than its leaving ui::Forms, so
    // the last check waits for it in the event loop.
    QPointer<Form7> watched(&picker);
    clickFile(picker, shown);
    QVERIFY(!ui::Forms::loaded<Form7>());
    QVERIFY(mixer().Image1->hasPicture());
    QVERIFY(greenish(pictureColor(mixer())));
    QTRY_VERIFY(!watched);
}

void tst_Picker::openingADirectoryRefillsSelectingDoesNot()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.directory("alpha"));
    QVERIFY(fixture.directory("beta"));
    QVERIFY(fixture.directory(".secret"));
    QVERIFY(fixture.picture("top.gif", Qt::red));
    QVERIFY(fixture.picture("alpha/a.jpg", Qt::red));
    QVERIFY(fixture.picture("beta/b.jpg", Qt::red));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    // Attached after the picker has opened and read its first folder, so the count starts with
    // what the test does.
    QSignalSpy changes(picker.Dir1, &ui::DirList::Change);
    QVERIFY(directoryItem(picker, QStringLiteral("alpha")));
    QVERIFY(!directoryItem(picker, QStringLiteral(".secret")));

    // A single click selects and changes nothing else.
    QTreeWidgetItem *alpha = directoryItem(picker, QStringLiteral("alpha"));
    QTest::mouseClick(picker.Dir1->viewport(), Qt::LeftButton, {},
                      centerOf(picker.Dir1, picker.Dir1->indexFromItem(alpha)));
    // The clicked row is current while the path is still the old one: the selected folder and the
    // open folder are two separate things.
    QCOMPARE(picker.Dir1->currentItem(), alpha);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(picker.Dir1->path(), fixture.path());
    QCOMPARE(shownNames(picker), QStringList{QStringLiteral("top.gif")});

    openDirectory(picker, QStringLiteral("alpha"));
    // One opening gives one Change, although the mouse sent a click and a double-click.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(picker.Dir1->path(), fixture.file("alpha"));
    QCOMPARE(picker.bildefiler->path(), fixture.file("alpha"));
    QCOMPARE(shownNames(picker), QStringList{QStringLiteral("a.jpg")});

    // Back up one directory by the keyboard: select the parent, then Enter.
    picker.Dir1->setFocus();
    // The open folder stands right below its parent in the tree, so a single Up reaches it. Moving
    // there selects only, and the count stays at 1 until Return is pressed.
    QTest::keyClick(picker.Dir1, Qt::Key_Up);
    QCOMPARE(ui::DirList::pathOf(picker.Dir1->currentItem()), fixture.path());
    QCOMPARE(changes.count(), 1);
    QTest::keyClick(picker.Dir1, Qt::Key_Return);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(picker.Dir1->path(), fixture.path());
    QCOMPARE(shownNames(picker), QStringList{QStringLiteral("top.gif")});
    QCOMPARE(QDir::currentPath(), QFile::decodeName(fixture.path()));
}

void tst_Picker::reopenedDirectoryIsReadAfresh()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.directory("alpha"));
    QVERIFY(fixture.picture("alpha/a.jpg", Qt::red));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    openDirectory(picker, QStringLiteral("alpha"));
    QCOMPARE(shownNames(picker), QStringList{QStringLiteral("a.jpg")});
    // Makes sure the folder is not there yet, so that finding it at the end can only come from the
    // second reading.
    QVERIFY(!directoryItem(picker, QStringLiteral("later")));

    // Both lists come from one reading of the directory as it is opened, and
    // no reading is kept for the next time.
    QVERIFY(fixture.picture("alpha/B.gif", Qt::red));
    QVERIFY(fixture.directory("alpha/later"));
    // The fixture's own folder appears in the tree under the last part of its path, and opening it
    // leaves "alpha".
    openDirectory(picker, QDir(QFile::decodeName(fixture.path())).dirName());
    QCOMPARE(picker.Dir1->path(), fixture.path());
    // The fixture itself holds only a folder, so the file list has to empty rather than keep the
    // names from "alpha".
    QCOMPARE(shownNames(picker), QStringList());
    openDirectory(picker, QStringLiteral("alpha"));
    QCOMPARE(shownNames(picker), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.gif")}));
    QVERIFY(directoryItem(picker, QStringLiteral("later")));
}

void tst_Picker::directoryThatCannotBeReadOpensEmpty()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.directory("gone"));
    QVERIFY(fixture.picture("gone/a.jpg", Qt::red));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    // Removed after the list was filled: opening it finds nothing to read.
    QVERIFY(QDir(QFile::decodeName(fixture.file("gone"))).removeRecursively());
    // The item is still in the tree, which was filled before the folder went away, so it can be
    // double-clicked.
    openDirectory(picker, QStringLiteral("gone"));
    // The folder becomes the open one although it cannot be read. Both lists are empty and no
    // message appears, unlike for a picture file that fails.
    QCOMPARE(picker.Dir1->path(), fixture.file("gone"));
    QCOMPARE(picker.bildefiler->count(), 0);
    QCOMPARE(picker.Dir1->currentItem()->childCount(), 0);
    QVERIFY(!messageOf(&picker));
}

// A directory that takes longer than one part is read between the window's
// events; both lists fill from that one reading when it ends, and opening
// another directory meanwhile gives the first reading up.
void tst_Picker::bigDirectoryIsReadInParts()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.directory("many"));
    QVERIFY(fixture.directory("many/inner"));
    // Makes 6000 files. In "many" only 0, 1000 and 2000 end in .jpg; the other 2997 are .txt and
    // must be read but not shown. The folder above gets 3000 .gif files, enough to keep a second
    // reading going. Empty files will do, because listing does not open them.
    for (int i = 0; i < 3000; ++i) {
        QVERIFY(fixture.put("many/" + QByteArray::number(i) + (i % 1000 == 0 ? ".jpg" : ".txt"), {}));
        QVERIFY(fixture.put(QByteArray::number(i) + ".gif", {}));
    }
    QVERIFY(fixture.directory("other"));
    QVERIFY(fixture.put("other/x.gif", {}));
    // Every part reads as few entries as it may.
    ui::DirList::setReadingPart(0);
    // The part is set for the class, not for one list, and would stay at zero for later tests. The
    // guard also runs when a failing check returns early.
    const auto wholeParts = qScopeGuard([] { ui::DirList::setReadingPart(30'000'000); });
    QDir::setCurrent(QFile::decodeName(fixture.file("many")));

    Form7 &picker = openPicker();
    QSignalSpy changes(picker.Dir1, &ui::DirList::Change);
    // Opening returns with the reading still under way and the file list empty, and the waiting
    // check after this runs the events that let it go on.
    QVERIFY(picker.Dir1->reading());
    QCOMPARE(picker.bildefiler->count(), 0);
    QTRY_VERIFY(!picker.Dir1->reading());
    // The spy was attached after the opening and still sees this reading, because Change comes
    // when a reading ends, not when it begins.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(shownNames(picker), (QStringList{u"0.jpg"_qs, u"1000.jpg"_qs, u"2000.jpg"_qs}));
    QVERIFY(directoryItem(picker, QStringLiteral("inner")));

    // Starts on the folder with 3000 .gif files. No events run before the next setPath, so this
    // reading cannot finish in between.
    picker.Dir1->setPath(fixture.path());
    QVERIFY(picker.Dir1->reading());
    picker.Dir1->setPath(fixture.file("other"));
    QTRY_VERIFY(!picker.Dir1->reading());
    // One Change for "many" and one for "other". A third would mean that the abandoned reading had
    // reported as well.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(picker.Dir1->path(), fixture.file("other"));
    QCOMPARE(picker.bildefiler->path(), fixture.file("other"));
    QCOMPARE(shownNames(picker), QStringList{u"x.gif"_qs});
    // Time passes on purpose: the reading that was given up must not arrive
    // late and change the lists, so there is no condition to wait for.
    QTest::qWait(20);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(shownNames(picker), QStringList{u"x.gif"_qs});
}

void tst_Picker::fileListShowsTheReadingOfTheFolderListItFollows()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.put("a.jpg", {}));
    QVERIFY(fixture.put("b.txt", {}));
    // Declared before its children: locals are destroyed in reverse order, so both lists are gone
    // before their parent, which would otherwise delete them itself.
    QWidget window;
    ui::FileList files(QStringLiteral("files"), &window, QStringLiteral("*.jpg"));
    ui::DirList folders(QStringLiteral("folders"), &window);
    // Ties the file list to the folder list's readings and hands over the pattern that decides
    // which names a reading keeps.
    files.follow(&folders);
    QSignalSpy changes(&folders, &ui::DirList::Change);
    folders.setPath(fixture.path());
    // Waits for the first reading. The kept names include the zero byte after each name, so
    // "a.jpg" takes six bytes in the check that follows.
    QTRY_COMPARE(changes.count(), 1);
    // The reading kept only the names the file list shows.
    QCOMPARE(folders.scanned().files, std::string("a.jpg", 6));

    // A file made after the reading: the following list shows the reading,
    // a list of its own reads the directory afresh, as does the following one
    // for a directory the folder list does not have open.
    QVERIFY(fixture.put("c.jpg", {}));
    // The file list asks for the folder that the folder list has open, so it shows that reading:
    // a.jpg alone, although c.jpg exists by now.
    files.setPath(folders.path());
    QCOMPARE(files.path(), fixture.path());
    QCOMPARE(files.count(), 1);
    ui::FileList own(QStringLiteral("own"), &window, QStringLiteral("*.jpg"));
    // This list follows no other, so it reads the disk and finds both a.jpg and c.jpg.
    own.setPath(folders.path());
    QCOMPARE(own.count(), 2);
    QVERIFY(fixture.directory("inner"));
    QVERIFY(fixture.put("inner/d.jpg", {}));
    files.setPath(fixture.file("inner"));
    QVERIFY(files.indexOf(QStringLiteral("d.jpg")).isValid());

    // A new pattern is kept by the folder list's readings from the next one on.
    files.setPattern(QStringLiteral("*.txt"));
    // The reading made under the old pattern holds no .txt names, so a new one is needed before
    // the new pattern can show anything.
    folders.refresh();
    QTRY_COMPARE(changes.count(), 2);
    files.setPath(folders.path());
    QCOMPARE(files.count(), 1);
    QVERIFY(files.indexOf(QStringLiteral("b.txt")).isValid());
}

void tst_Picker::keyboardDescentOpensTheHighlightedFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("selfLink");
    // Depth and length are tried separately: here many short levels, in the next row 40 levels of
    // 60 letters and a separator, which add 2440 bytes to the path.
    QTest::newRow("300 levels deep") << QByteArray("d") << 300 << false;
    QTest::newRow("long names, 40 levels") << QByteArray(60, 'n') << 40 << false;
    // Each opening goes one link further, until the system refuses to follow more.
    QTest::newRow("a link to its own folder") << QByteArray("self") << 30 << true;
}

// Down onto the first subfolder, Return to open it, over and over: each
// Return opens the folder that was highlighted, never another.
void tst_Picker::keyboardDescentOpensTheHighlightedFolder()
{
    QFETCH(QByteArray, name);
    QFETCH(int, levels);
    QFETCH(bool, selfLink);
    Fixture fixture;
    QVERIFY(fixture.isValid());
    // Grows by one level per pass when real folders are made. With the link it stays unused, since
    // a single link supplies all the levels.
    QByteArray below = fixture.path();
    if (selfLink) {
        // The link leads to the folder that holds it, so "self", "self/self" and so on all show
        // the same contents, with top.jpg and the link itself.
        QCOMPARE(::symlink(".", fixture.file(name).constData()), 0);
    } else {
        for (int i = 0; i < levels; ++i) {
            below += '/' + name;
            QCOMPARE(::mkdir(below.constData(), 0755), 0);
        }
    }
    QVERIFY(fixture.picture("top.jpg", Qt::red));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    // One Tab goes from the button, where the focus starts, to the folder list.
    QTest::keyClick(&picker, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picker.Dir1);
    // Built up in step with the key presses, independently of the picker, so a folder skipped or
    // opened twice shows at the level where it happens.
    QByteArray expected = fixture.path();
    for (int level = 1; level <= levels; ++level) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTreeWidgetItem *highlighted = picker.Dir1->currentItem();
        QVERIFY(highlighted);
        QCOMPARE(highlighted->text(0), QString::fromLatin1(name));
        expected += '/' + name;
        // The levels all have the same name, so the text cannot tell one from the next. Only the
        // full path shows that the highlight is exactly one level further down.
        QCOMPARE(ui::DirList::pathOf(highlighted), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The focus has to stay in the list after each opening, or the next Down would go
        // elsewhere.
        QCOMPARE(QApplication::focusWidget(), picker.Dir1);
        QCOMPARE(picker.Dir1->path(), expected);
        QCOMPARE(picker.bildefiler->path(), expected);
        if (selfLink && picker.Dir1->currentItem()->childCount() == 0)
            break; // too many links in a row: the folder reads as empty
        QCOMPARE(shownNames(picker), selfLink ? QStringList{QStringLiteral("top.jpg")} : QStringList());
    }
}

namespace {

// Whether the entry's icon and whole name lie inside the view.
bool readable(const QTreeWidget *tree, const QTreeWidgetItem *item)
{
    // The rectangle is in viewport coordinates, so a left edge below zero means the name is
    // scrolled out to the side. Only the width is judged here; a caller that cares about the
    // height looks at the row itself.
    const QRect shown = tree->visualItemRect(item);
    const int needed = tree->iconSize().width() + tree->fontMetrics().horizontalAdvance(item->text(0));
    return shown.left() >= 0 && shown.left() + needed < tree->viewport()->width();
}

} // namespace

void tst_Picker::deepFoldersStayReadable()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QByteArray deep = fixture.path();
    // Makes level0 to level23 one inside the other, deep enough for the indentation to matter to
    // whether a name still fits.
    for (int i = 0; i < 24; ++i) {
        deep += "/level" + QByteArray::number(i);
        QCOMPARE(::mkdir(deep.constData(), 0755), 0);
    }
    for (const char *name : {"/first subfolder", "/second subfolder"})
        QCOMPARE(::mkdir((deep + name).constData(), 0755), 0);
    QDir::setCurrent(QFile::decodeName(deep));

    Form7 &picker = openPicker();
    // The rows have to be laid out and the window on screen before positions and pixels mean
    // anything.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTreeWidgetItem *open = picker.Dir1->currentItem();
    QCOMPARE(open->text(0), QStringLiteral("level23"));
    QVERIFY(readable(picker.Dir1, open));
    QCOMPARE(open->childCount(), 2);
    for (int i = 0; i < open->childCount(); ++i)
        QVERIFY2(readable(picker.Dir1, open->child(i)), qPrintable(open->child(i)->text(0)));
    // The names are painted, not only placed: dark text pixels in the rows.
    const QImage view = picker.Dir1->viewport()->grab().toImage();
    // The second subfolder, which is the lower of the two rows under the open folder.
    const QRect row = picker.Dir1->visualItemRect(open->child(1));
    int dark = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        // Starts past the icon, whose dark pixels would otherwise count as text. Each comparison
        // adds one or nothing.
        for (int x = row.left() + picker.Dir1->iconSize().width(); x < view.width(); ++x)
            dark += qGray(view.pixel(x * view.devicePixelRatio(), y * view.devicePixelRatio())) < 100;
    }
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));

    // Every folder above is reached with Up, and shown in full when reached.
    picker.Dir1->setFocus();
    int ups = 0;
    while (picker.Dir1->currentItem()->parent()) {
        QTest::keyClick(picker.Dir1, Qt::Key_Up);
        QVERIFY2(readable(picker.Dir1, picker.Dir1->currentItem()), qPrintable(picker.Dir1->currentItem()->text(0)));
        // A limit for the loop, which would not end if Up stopped moving the current item.
        QVERIFY(++ups < 100);
    }
    QCOMPARE(picker.Dir1->currentItem()->text(0), QStringLiteral("/"));
    // Each folder above shows only the one child that leads down, so one Up climbs one level. A
    // path such as "/a/b" has two separators and takes two steps to the root.
    QCOMPARE(ups, deep.count('/'));
    // From the root the names are short and little indented, which is the case for the check on
    // sideways scrolling.
    QTest::keyClick(picker.Dir1, Qt::Key_Return);
    QCOMPARE(picker.Dir1->path(), QByteArray("/"));
    // Where every name fits, the list looks as it always did: no scrolling sideways.
    QCOMPARE(picker.Dir1->horizontalScrollBar()->maximum(), 0);
    QTRY_VERIFY(!picker.Dir1->horizontalScrollBar()->isVisible());
}

void tst_Picker::descentKeepsTheOpenFolderInView_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("Down and Return") << false;
    QTest::newRow("double-clicks") << true;
}

// Folder after folder opened from the one above, as a user goes down: the
// open folder's name is in view after each step, and its subfolder below it,
// with no scrolling by hand.
void tst_Picker::descentKeepsTheOpenFolderInView()
{
    QFETCH(bool, byMouse);
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QByteArray below = fixture.path();
    // Numbered names, so that the folder expected at each step can be looked up by its own name.
    for (int i = 1; i <= 12; ++i) {
        below += "/level_" + QByteArray::number(i);
        QCOMPARE(::mkdir(below.constData(), 0755), 0);
    }
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    picker.Dir1->setFocus();
    for (int level = 1; level <= 12; ++level) {
        const QString name = QStringLiteral("level_%1").arg(level);
        if (byMouse) {
            // The subfolder is in view to be double-clicked, where the window system sends the first click too.
            QTreeWidgetItem *below = directoryItem(picker, name);
            QVERIFY(below);
            // Measured without scrolling there first, as centerOf would do: that would hide the
            // very failure this test looks for.
            const QRect row = picker.Dir1->visualItemRect(below);
            QVERIFY2(row.top() >= 0 && row.bottom() < picker.Dir1->viewport()->height(), qPrintable(name));
            QVERIFY2(readable(picker.Dir1, below), qPrintable(name));
            // A few pixels into the name, past the icon. The middle of a wide row may lie outside
            // the view.
            const QPoint at(row.left() + picker.Dir1->iconSize().width() + 4, row.center().y());
            QTest::mouseClick(picker.Dir1->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(picker.Dir1->viewport(), Qt::LeftButton, {}, at);
        } else {
            // Down reaches the subfolder right below the open folder, and Return opens it, so the
            // next pass starts one level deeper.
            QTest::keyClick(picker.Dir1, Qt::Key_Down);
            QTest::keyClick(picker.Dir1, Qt::Key_Return);
        }
        QTreeWidgetItem *open = picker.Dir1->currentItem();
        QVERIFY(open);
        QCOMPARE(open->text(0), name);
        // As the window system would: the view lays itself out and paints.
        QTRY_VERIFY2(readable(picker.Dir1, open), qPrintable(name));
        // And stays so once the view's pending layout and paint have run.
        QCoreApplication::processEvents();
        QVERIFY2(readable(picker.Dir1, open), qPrintable(name));
    }
}

void tst_Picker::clickAppliesAndUnloads()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("red.jpg", Qt::red));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    QPointer<Form7> watched(&picker);
    // Label2 receives the path of the chosen file. One change means that the click was handled
    // once and that leaving did not write the caption again.
    QSignalSpy caption(picker.Label2, &ui::Label::Change);
    clickFile(picker, QStringLiteral("red.jpg"));
    QCOMPARE(caption.count(), 1);
    QCOMPARE(ui::Forms::loaded<Form7>(), nullptr);
    QVERIFY(mixer().Image1->isVisible());
    // The file holds 24 by 16 pixels, while the picture kept is as large as the control in device
    // pixels, so it was scaled on loading.
    QCOMPARE(mixer().Image1->picture().size(), mixer().Image1->devicePixelSize());
    // Compared loosely, because JPEG does not keep colors exactly.
    QVERIFY(near(pictureColor(mixer()), Qt::red));
    // These two labels give way when a picture becomes the background.
    QVERIFY(!mixer().Label13->isVisible());
    QVERIFY(!mixer().Label14->isVisible());
    QTRY_VERIFY(!watched);
}

void tst_Picker::keyboardMoveApplies_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QColor>("color");
    // Tabbing into the list puts the cursor on the first name without
    // selecting it; the first move selects the name under the cursor.
    QTest::newRow("space selects the first") << int(Qt::Key_Space) << QColor(Qt::red);
    QTest::newRow("down selects the first") << int(Qt::Key_Down) << QColor(Qt::red);
    QTest::newRow("up selects the first") << int(Qt::Key_Up) << QColor(Qt::red);
    QTest::newRow("home selects the first") << int(Qt::Key_Home) << QColor(Qt::red);
    // The cursor starts on a.jpg, and the three names fit in one page, so End and Page Down both
    // land on c.jpg. The green picture in the middle would give away a move that stopped short.
    QTest::newRow("end to the last") << int(Qt::Key_End) << QColor(Qt::blue);
    QTest::newRow("page down to the last") << int(Qt::Key_PageDown) << QColor(Qt::blue);
}

void tst_Picker::keyboardMoveApplies()
{
    QFETCH(int, key);
    QFETCH(QColor, color);
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("a.jpg", Qt::red));
    QVERIFY(fixture.picture("b.gif", Qt::green));
    QVERIFY(fixture.picture("c.jpg", Qt::blue));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    // Two Tabs: from the button to the folders, then on to the files.
    QTest::keyClick(&picker, Qt::Key_Tab);
    QTest::keyClick(&picker, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picker.bildefiler);
    // Entering the list must not select anything, since a selection made by key applies the
    // picture and closes the window.
    QVERIFY(!picker.bildefiler->selectionModel()->hasSelection());
    QCOMPARE(picker.bildefiler->currentIndex().row(), 0);
    QVERIFY(ui::Forms::loaded<Form7>());
    QSignalSpy clicks(picker.bildefiler, &ui::FileList::Click);
    QTest::keyClick(picker.bildefiler, Qt::Key(key));
    // One key press gives exactly one Click, also where the key moves the cursor and selects in
    // one go.
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!ui::Forms::loaded<Form7>());
    QVERIFY2(near(pictureColor(mixer()), color), qPrintable(pictureColor(mixer()).name()));
}

namespace {

// The focus events that the widgets send to a screen reader: which control,
// and which of its items when an item has the focus.
struct FocusEvent {
    QObject *object;
    // Below zero when the event is about the control as a whole, otherwise the number of the item
    // among its accessible children.
    int child;
};
// At file scope because an update handler is a plain function and cannot carry any state of its
// own.
QList<FocusEvent> focusEvents;

void recordFocus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        focusEvents.append({event->object(), event->child()});
}

} // namespace

void tst_Picker::focusedFileIsTheAccessibleFocus()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("a.jpg", Qt::red));
    QVERIFY(fixture.picture("b.gif", Qt::green));
    QDir::setCurrent(QFile::decodeName(fixture.path()));
    // Events reach the handler only where the platform has an accessibility
    // bridge (on xcb, not offscreen); the interfaces answer everywhere.
    QAccessible::setActive(true);
    // Read back rather than assumed: where the platform cannot deliver events, the checks on them
    // are left out and the rest still run.
    const bool events = QAccessible::isActive();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordFocus);
    // Puts the handler back on every way out of the test, so that later tests do not add to the
    // list.
    const auto restore = qScopeGuard([previous] {
        QAccessible::installUpdateHandler(previous);
        QAccessible::setActive(false);
        focusEvents.clear();
    });

    Form7 &picker = openPicker();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(picker.bildefiler);
    QVERIFY(list);
    // Twice: the first time the list makes its first name current, the
    // second time that name is current already.
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker.Dir1);
        // Drops the events from entering the folder list, so that what follows comes from the Tab
        // into the files.
        focusEvents.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker.bildefiler);
        // The list has the keyboard focus, but a screen reader should be led to the current name
        // within it.
        QAccessibleInterface *focused = list->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->role(), QAccessible::ListItem);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("a.jpg"));
        QVERIFY(focused->state().focused);
        // Focused without being selected, which is why tabbing through the list applies no
        // picture.
        QVERIFY(!focused->state().selected);
        if (events) {
            // The last word is the name's, after the list's own.
            QTRY_VERIFY(!focusEvents.isEmpty() && focusEvents.last().child >= 0);
            QCOMPARE(focusEvents.last().object, picker.bildefiler);
            QCOMPARE(list->child(focusEvents.last().child)->text(QAccessible::Name), QStringLiteral("a.jpg"));
        }
        // The third Tab comes back to the button, where the next round has to start.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker.Command2);
    }
    QVERIFY(!picker.bildefiler->selectionModel()->hasSelection());
}

void tst_Picker::foldersTellTheirLevelAndState()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.directory("inner"));
    QVERIFY(fixture.directory("inner/leaf"));
    QDir::setCurrent(QFile::decodeName(fixture.file("inner")));

    Form7 &picker = openPicker();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(picker.Dir1);
    QVERIFY(tree);
    QStringList seen;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *item = tree->child(i);
        // Only the rows are of interest here; an accessible child with any other role is passed
        // over.
        if (item->role() != QAccessible::TreeItem)
            continue;
        const QAccessible::State state = item->state();
        // All four values go into one arg call, which fills the places in a single pass. A percent
        // sign in a folder's name is thus not taken for another place.
        seen << QStringLiteral("%1: %2%3%4")
                    .arg(item->text(QAccessible::Name), item->text(QAccessible::Description),
                         state.expandable ? QStringLiteral(", expandable") : QString(),
                         state.expanded ? QStringLiteral(", expanded") : QString());
    }
    // From the root down: every open folder is expanded, the subfolder can be opened.
    const int depth = fixture.file("inner").count('/') + 1;
    // For "/tmp/x/inner" there are three separators, so depth is 4, counting the root. With "leaf"
    // below it the tree has five rows.
    QCOMPARE(seen.size(), depth + 1);
    QCOMPARE(seen.first(), QStringLiteral("/: level 1, expandable, expanded"));
    QCOMPARE(seen.at(depth - 1), QStringLiteral("inner: level %1, expandable, expanded").arg(depth));
    // The unopened subfolder is offered as expandable although it is empty, and it is not
    // expanded.
    QCOMPARE(seen.last(), QStringLiteral("leaf: level %1, expandable").arg(depth + 1));
}

void tst_Picker::leavingChangesNothing_data()
{
    QTest::addColumn<bool>("earlierPicture");
    QTest::addColumn<QString>("how");
    // Gives six rows: three ways of leaving, each tried without and with a picture already in
    // place.
    for (bool earlier : {false, true}) {
        const char *state = earlier ? "over a picture, " : "at start, ";
        QTest::addRow("%sForget it!", state) << earlier << "button";
        QTest::addRow("%saccess key", state) << earlier << "key";
        QTest::addRow("%sclose button", state) << earlier << "close";
    }
}

void tst_Picker::leavingChangesNothing()
{
    QFETCH(bool, earlierPicture);
    QFETCH(QString, how);
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("green.jpg", Qt::green));
    if (earlierPicture)
        QVERIFY(applyPicture(fixture, "green.jpg"));
    // Already done where applyPicture ran; the rows without an earlier picture need it here.
    QDir::setCurrent(QFile::decodeName(fixture.path()));
    // The picker gives the focus back to the mixer window as it goes, so the
    // mixer window is compared with itself as the active window.
    ui::Forms::show<Form1>();
    QVERIFY(QTest::qWaitForWindowActive(&mixer()));
    const MixerState before(mixer());

    Form7 &picker = openPicker();
    QPointer<Form7> watched(&picker);
    // Browses away first, so that leaving is tried with a picker that has been used and not just
    // opened.
    openDirectory(picker, QStringLiteral("/"));
    QCOMPARE(picker.bildefiler->path(), QByteArray("/"));
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    if (how == QLatin1String("button")) {
        QTest::mouseClick(picker.Command2, Qt::LeftButton);
    } else if (how == QLatin1String("key")) {
        // Alt+F comes from the ampersand in the button's text, "&Forget it!".
        QTest::keyClick(&picker, Qt::Key_F, Qt::AltModifier);
    } else {
        QVERIFY(picker.close());
    }
    // An access key clicks the button after a short show of it being pressed.
    QTRY_VERIFY(!ui::Forms::loaded<Form7>());
    QTRY_VERIFY(!watched);
    // The snapshot before was taken of the active window, so the second has to wait until the
    // mixer window is active again.
    QTRY_VERIFY(mixer().isActiveWindow());
    QVERIFY(MixerState(mixer()) == before);
}

void tst_Picker::secondPictureReplacesFirst()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("first.jpg", Qt::red));
    QVERIFY(fixture.picture("second.gif", Qt::blue));
    QVERIFY(applyPicture(fixture, "first.jpg"));
    QVERIFY(near(pictureColor(mixer()), Qt::red));
    // Goes from a JPEG to a GIF with the first picture still showing, so both loading and
    // replacing are checked across formats.
    QVERIFY(applyPicture(fixture, "second.gif"));
    QVERIFY(near(pictureColor(mixer()), Qt::blue));
    QVERIFY(mixer().Image1->isVisible());
}

void tst_Picker::pictureAndColorBackgroundsTakeTurns()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("green.jpg", Qt::green));
    Form1 &m = mixer();
    m.farge->setFocus();
    QTest::keyClick(m.farge, Qt::Key_End); // red to 255
    const QPoint swatch = m.bilde->rect().center();
    // A double-click on the swatch makes its color the background, which hides the picture and
    // shows Label13.
    QTest::mouseDClick(m.bilde, Qt::LeftButton, {}, swatch);
    QVERIFY(!m.Image1->isVisible());
    QVERIFY(m.Label13->isVisible());
    const ui::HeldColor color = m.backColor();
    // Shows that the double-click really put a chosen color in place of a system one, so the
    // comparison further on has something to hold.
    QVERIFY(!color.isSystem());

    QVERIFY(applyPicture(fixture, "green.jpg"));
    QVERIFY(m.Image1->isVisible());
    QVERIFY(!m.Label13->isVisible());
    QVERIFY(!m.Label14->isVisible());
    // The picture covers the back color but does not replace it.
    QCOMPARE(m.backColor(), color);
    const qint64 picture = m.Image1->picture().cacheKey();

    QTest::mouseDClick(m.bilde, Qt::LeftButton, {}, swatch);
    QVERIFY(!m.Image1->isVisible());
    // A color background hides the picture without dropping it: the control still holds the same
    // pixmap.
    QCOMPARE(m.Image1->picture().cacheKey(), picture);
    QVERIFY(m.Label13->isVisible());
    QVERIFY(m.Label14->isVisible());
}

void tst_Picker::failingFileChangesNothingAndRetryWorks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("vanishes");
    QTest::addColumn<QString>("message");

    // The sound file that three of the rows are made from, by cutting it, changing its declared
    // size or deleting it.
    const QByteArray good = tp::jpeg(tp::solid({32, 32}, Qt::green));
    // A sound picture, but in a format that is not accepted. The bytes decide here, not the ending
    // of the name.
    QTest::newRow("png named .jpg") << tp::png(tp::solid({8, 8}, Qt::green)) << false
                                    << "bad.jpg is not a JPEG or GIF picture.";
    QTest::newRow("empty") << QByteArray() << false << "bad.jpg is not a JPEG or GIF picture.";
    // Half of the file still starts like a JPEG, so it is recognized and then found to be
    // incomplete.
    QTest::newRow("cut short") << good.left(good.size() / 2) << false << "bad.jpg is damaged.";
    // The file stays small and only claims its size. At four bytes a pixel, 65000 by 65000 would
    // need about 17 gigabytes.
    QTest::newRow("declares 65000 x 65000") << tp::declaringSize(good, {65000, 65000}) << false
                                            << "bad.jpg is too large to show.";
    // The bytes are good here; the file is deleted after the list has been filled, so reading it
    // is what fails.
    QTest::newRow("vanished") << good << true << "bad.jpg cannot be read.";
}

void tst_Picker::failingFileChangesNothingAndRetryWorks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, vanishes);
    QFETCH(QString, message);
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("earlier.jpg", Qt::red));
    QVERIFY(fixture.put("bad.jpg", bytes));
    QVERIFY(applyPicture(fixture, "earlier.jpg"));
    // Taken with a picture already in place, so a failure that cleared the old background would
    // show as well.
    const MixerState before(mixer());

    Form7 &picker = openPicker();
    // Done only once the picker has listed the file, otherwise there would be no entry to click.
    if (vanishes)
        QCOMPARE(::unlink(fixture.file("bad.jpg").constData()), 0);
    clickFile(picker, QStringLiteral("bad.jpg"));
    // A refused file leaves the same picker open for another choice.
    QCOMPARE(ui::Forms::loaded<Form7>(), &picker);
    QMessageBox *box = messageOf(&picker);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), message);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    // No path of the refused file stays behind in the label.
    QVERIFY(picker.Label2->caption().isEmpty());
    QVERIFY(MixerState(mixer()) == before);

    // Mended, the same file clicked again is loaded afresh.
    QVERIFY(fixture.picture("bad.jpg", Qt::blue));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // The message blocks the picker's window while it is open, so the second click has to wait
    // until it is gone.
    QTRY_VERIFY(!messageOf(&picker));
    // The entry was clicked before, and clicking it again must still count as a new choice.
    clickFile(picker, QStringLiteral("bad.jpg"));
    QVERIFY(!ui::Forms::loaded<Form7>());
    QVERIFY(near(pictureColor(mixer()), Qt::blue));
}

void tst_Picker::messageShowsAnAwkwardNameVisibly()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    // Holds a line break and a right-to-left override. Put into the message as they are, they
    // would break the line and reverse part of the sentence.
    const QByteArray name("not\na \xE2\x80\xAEgpj.jpg");
    QVERIFY(fixture.put(name, "plain text"));
    QDir::setCurrent(QFile::decodeName(fixture.path()));

    Form7 &picker = openPicker();
    clickFile(picker, ui::EntryName(name).shown());
    QMessageBox *box = messageOf(&picker);
    QVERIFY(box);
    // One sentence on one line, the name's characters shown, not obeyed.
    QCOMPARE(box->text(), u"not\u240Aa <U+202E>gpj.jpg is not a JPEG or GIF picture."_qs);
}

void tst_Picker::rootDirectoryJoinsWithDoubledSeparator()
{
    // The process number keeps the name apart from files of other runs, as the root directory is
    // shared by everything on the system.
    const QByteArray name = "tintorama-picker-" + QByteArray::number(::getpid()) + ".jpg";
    const QByteArray inRoot = "/" + name;
    // Writing there usually takes special rights. Without them the test is skipped, not failed.
    if (!tp::write(inRoot, tp::jpeg(tp::solid({16, 16}, Qt::green))))
        QSKIP("the root directory is not writable here");
    // Deletes the file on every way out, including a failing check that returns early. No Fixture
    // cleans up here.
    struct Remover {
        QByteArray path;
        ~Remover() { ::unlink(path.constData()); }
    } remover{inRoot};

    Form7 &picker = openPicker();
    openDirectory(picker, QStringLiteral("/"));
    QCOMPARE(picker.bildefiler->path(), QByteArray("/"));
    QString joined;
    // Reads the caption at the moment it changes, because the click that sets it also unloads the
    // picker.
    connect(picker.Label2, &ui::Label::Change, this, [&] { joined = picker.Label2->caption(); });
    clickFile(picker, QString::fromLatin1(name));
    // The folder "/" and a separator before the name give two slashes. The picture loads all the
    // same, as Linux treats them as one.
    QCOMPARE(joined, QString::fromLatin1("//" + name));
    QVERIFY(!ui::Forms::loaded<Form7>());
    QVERIFY(greenish(pictureColor(mixer())));
}

void tst_Picker::greenPictureShowsBehindTheControls()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(fixture.picture("green.jpg", Qt::green));
    QVERIFY(applyPicture(fixture, "green.jpg"));

    Form1 &m = mixer();
    const QImage window = m.grab().toImage();
    // Takes a point in a control's own coordinates, moves it to the window's, and scales it,
    // because the grabbed image is measured in device pixels.
    auto at = [&](QWidget *in, QPoint p) {
        return window.pixelColor(in->mapTo(&m, p) * window.devicePixelRatio());
    };
    // Free areas: below the sliders, between the swatch and the right edge, the bottom corner.
    for (const QPoint p : {QPoint(10, 200), QPoint(446, 120), QPoint(440, 265), QPoint(150, 230)})
        QVERIFY2(greenish(at(m.client(), p)), qPrintable(QStringLiteral("(%1, %2) %3").arg(p.x()).arg(p.y()).arg(at(m.client(), p).name())));

    // The title is transparent: its text stands on the picture.
    int green = 0;
    // Counts what is not green, which on a transparent label is its text.
    int other = 0;
    for (int y = 0; y < m.Label7->height(); ++y) {
        for (int x = 0; x < m.Label7->width(); ++x)
            (greenish(at(m.Label7, {x, y})) ? green : other) += 1;
    }
    // More than three quarters of the label has to be green: 310 green and 100 other pass, 300 and
    // 100 do not. An opaque label would fail here, and one without text would fail the next check.
    QVERIFY2(green > 3 * other, qPrintable(QStringLiteral("%1 green, %2 other").arg(green).arg(other)));
    QVERIFY2(other > 0, "the title's text is drawn");
    // An opaque label keeps its own back color over the picture.
    QVERIFY(!greenish(at(m.Label4, {2, 2})));
}

void tst_Picker::transparentGifShowsTheBackColor()
{
    Fixture fixture;
    QVERIFY(fixture.isValid());
    // Left half opaque blue; the right half's white is the transparent index.
    QImage image = tp::halves({32, 32}, Qt::blue, Qt::white).convertToFormat(QImage::Format_Indexed8);
    // The conversion to a color table decides where white ends up, so its place is looked up. It
    // is below zero if white is missing.
    const int white = image.colorTable().indexOf(qRgb(255, 255, 255));
    QVERIFY(white >= 0);
    QVERIFY(fixture.put("see-through.gif", tp::gif({image}, {.transparentIndex = white})));

    Form1 &m = mixer();
    m.farge->setFocus();
    QTest::keyClick(m.farge, Qt::Key_End); // red 255: a red swatch
    // With no position given, the double-click lands in the middle of the swatch.
    QTest::mouseDClick(m.bilde, Qt::LeftButton);
    // Red is the low byte of such a number, so 0x0000FF is full red and not blue.
    QCOMPARE(m.backColor(), ui::HeldColor::number(0x0000FF));
    QVERIFY(applyPicture(fixture, "see-through.gif"));

    const QImage window = m.grab().toImage();
    auto at = [&](QPoint p) { return window.pixelColor(m.client()->mapTo(&m, p) * window.devicePixelRatio()); };
    // The picture fills the window, so x = 10 lies in its blue left half and x = 446 in its
    // transparent right half. Blue shows the picture and red the back color behind it.
    QVERIFY2(near(at({10, 200}), Qt::blue), qPrintable(at({10, 200}).name()));
    QVERIFY2(near(at({446, 200}), Qt::red), qPrintable(at({446, 200}).name()));
}

// Supplies main with the application object that widgets need. The include after it brings in the
// generated code for the Q_OBJECT class, which has to be compiled with this source because the
// class is declared here and not in a header.
QTEST_MAIN(tst_Picker)
#include "tst_picker.moc"
