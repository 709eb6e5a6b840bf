// The information windows as they are laid out: frames, places, texts, fonts,
// colors and how their labels line up, checked on the windows the menu shows.

#include "pagestest.h"

#include "ui/fonts.h"
#include "ui/heldcolor.h"
#include "ui/label.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QPushButton>
#include <QtTest>

using namespace pagestest;

namespace {

// Manual windows are checked at their design place. For BySystem only the size is checked, as the
// window system picks the place.
enum class Placed { Manual, BySystem };
// The test's own choice of typeface; controls() maps Serif to Times New Roman and Sans to MS Sans
// Serif.
enum class Face { Sans, Serif };

// -1: the system's button-text color.
constexpr int systemText = -1;

// The ink of a picture: the box around every pixel that stands out from its background.
QRect inkBox(const QImage &image, QColor background)
{
    // A null rectangle united with another gives the other one, so the box stays empty when no
    // pixel stands out. linesUpInPixels() tests for that.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The sum of the three channel differences runs from 0 to 765, and above 150 counts as
            // ink. On a gray of 240, black differs by 720 but a faint edge pixel of gray 200 only
            // by 120, so soft glyph edges do not widen the box.
            const int diff = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                             + qAbs(c.blue() - background.blue());
            if (diff > 150)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

// Registering the enums lets QVariant hold them, which the test-data columns need. The macro must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Placed)
Q_DECLARE_METATYPE(Face)

class tst_PageLayout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // windows() reaches its window through the menu, as a user does. The text and control tests
    // only load theirs, since they need neither focus nor activation.
    void windows_data();
    void windows();
    void texts_data();
    void texts();
    void controls_data();
    void controls();
    void controlArrays();
    void linesUpInPixels_data();
    void linesUpInPixels();
};

void tst_PageLayout::cleanup()
{
    // This runs after each data row too, so every row loads its windows anew and the resizing in
    // windows() cannot reach the next row.
    ui::Forms::unloadAll();
}

// One row per information window. The declared column lists the child widgets from back to front,
// and windows() compares it with all child widgets found, so adding, removing or restacking a
// control calls for a change here.
void tst_PageLayout::windows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("design"); // client area in twips
    QTest::addColumn<Placed>("placed");
    QTest::addColumn<bool>("minMax");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("declared");

    QTest::newRow("how-to page") << "howto" << "How to use the Tintorama" << QRect(8595, 2280, 4725, 4950)
                                 << Placed::Manual << true << "Command1"
                                 << QStringList{"Command1", "Label3", "Label2", "Label1"};
    QTest::newRow("color-systems page") << "Form3" << "Colors and  colorsystems" << QRect(1770, 2235, 5115, 5835)
                                        << Placed::Manual << false << "Command1"
                                        << QStringList{"Command1", "Label4", "Label1", "Label3", "Label2"};
    QTest::newRow("language chooser") << "Form5" << "Please choose your language" << QRect(3660, 3750, 4200, 1725)
                                      << Placed::Manual << true << "Command1"
                                      << QStringList{"Command2", "Command1", "Label1"};
    QTest::newRow("Norwegian usage page")
        << "Form4" << "Bruk / Koder for WWW" << QRect(1770, 2235, 8130, 6525) << Placed::Manual << false << "Command1"
        << QStringList{"Command1", "Label4", "Label3(1)", "Label3(0)", "Label2", "Label1"};
    // The window system places this page, so 60 and 345 are not compared. Only the size counts:
    // 8175 by 5535 twips, or 545 by 369 pixels.
    QTest::newRow("English usage page") << "Form6" << "Usage / HTML tags" << QRect(60, 345, 8175, 5535)
                                        << Placed::BySystem << true << "Command1"
                                        << QStringList{"Command1", "Label4", "Label2", "Label3(0)", "Label1"};
}

// Opens one window through the menu, checks its frame, place, icon, focus and children, and
// resizes it last, because resizing changes the geometry that the earlier checks read.
void tst_PageLayout::windows()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, design);
    QFETCH(Placed, placed);
    QFETCH(bool, minMax);
    QFETCH(QString, focus);
    QFETCH(QStringList, declared);

    startMixer();
    open(name);
    // A failed QVERIFY inside open() returns from open() alone. Without this test the code would
    // go on and could dereference a null window.
    if (QTest::currentTestFailed())
        return;
    ui::Form *w = loadedForm(name);

    QCOMPARE(w->windowTitle(), caption);

    // Sizable border, title bar, control box with close button, taskbar button.
    QCOMPARE(w->windowType(), Qt::Window);
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // Either of these two flags would take away the border by which the user resizes the window.
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minMax);
    QCOMPARE(flags.testFlag(Qt::WindowMaximizeButtonHint), minMax);
    // Limits left at Qt's defaults let the window take any size, which the resizing at the end
    // relies on.
    QCOMPARE(w->minimumSize(), QSize(0, 0));
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // At 15 twips per pixel the how-to page's 8595, 2280, 4725, 4950 become 573, 152, 315, 330.
    const QRect client = ui::twipsRect(design.x(), design.y(), design.width(), design.height());
    if (placed == Placed::Manual) {
        // Qt sets WA_Moved once a window has been positioned explicitly; while it is unset, the
        // placing is left to the window system.
        QVERIFY(w->testAttribute(Qt::WA_Moved));
        // geometry() leaves out the window frame, so the design place holds for the client area
        // and not for the title bar.
        QCOMPARE(w->geometry(), client);
    } else {
        QVERIFY2(!w->testAttribute(Qt::WA_Moved), "the window system places this window");
        QCOMPARE(w->size(), ui::twipsSize(design.width(), design.height()));
    }

    QCOMPARE(w->backColor(), ui::buttonFace);
    // QIcon has no comparison operator, so both icons are rendered at 32 pixels and compared as
    // images.
    const QImage pageIcon = QIcon(QStringLiteral(":/icons/page.xpm")).pixmap(32).toImage();
    // Two null images compare equal, so a resource that fails to load has to be caught here, or
    // the icon check could pass without proving anything.
    QVERIFY(!pageIcon.isNull());
    QCOMPARE(w->windowIcon().pixmap(32).toImage(), pageIcon);

    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    // Every window in the table has a Command1, so the name alone would not tell which window
    // holds the focus.
    QCOMPARE(focused->window(), w);
    QCOMPARE(focused->objectName(), focus);

    QStringList children;
    QList<QRect> placesBefore;
    // children() can also hold objects that are not widgets, and these are skipped.
    for (QObject *o : w->children()) {
        if (auto *c = qobject_cast<QWidget *>(o)) {
            children << c->objectName();
            placesBefore << c->geometry();
        }
    }
    // Equal lists mean the same widgets in the same stacking order. This also makes the lookups by
    // name below certain to succeed and keeps placesBefore in step with declared.
    QCOMPARE(children, declared);

    // Resizing moves no control, either way.
    for (const QSize size : {client.size() * 2, client.size() / 3}) {
        // The how-to page goes from 315 by 330 to 630 by 660 and then to 105 by 110. Size changes
        // pass through the window system, so the new size is awaited before the places are read.
        w->resize(size);
        QTRY_COMPARE(w->size(), size);
        QList<QRect> places;
        for (const QString &c : declared)
            places << w->findChild<QWidget *>(c, Qt::FindDirectChildrenOnly)->geometry();
        QCOMPARE(places, placesBefore);
    }
}

// Captions are compared character by character, so double spaces, spelling and the & of an access
// key belong to the expected text. Neighboring string literals join with nothing between them, so
// a space at the end of a piece must stay.
void tst_PageLayout::texts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");

    // Raw literals keep the many quotation marks readable. Both tags serve the rows of Form4 and
    // of Form6, which holds the two usage pages to the same text.
    const QString colorNameTag =
        QStringLiteral(R"(<BODY BGCOLOR="red" TEXT="orange"  LINK="yellow" ALINK="green"  VLINK="blue">)");
    const QString hexCodeTag =
        QStringLiteral(R"(<BODY BGCOLOR="#FF0000" TEXT="#FFAA00"  LINK="#FFFF00" ALINK="#00FF00"  VLINK="#0000FF">)");

    QTest::newRow("howto Command1") << "howto" << "Command1" << "&Ok";
    QTest::newRow("howto Label3")
        << "howto" << "Label3"
        << QStringLiteral("Most people likes to have an image as background on their web page. So if you would like "
                          "to see how a text looks whit a picture as bacground just go to the File menu and select "
                          "the background option. Find your background image and make your selection. Then use the "
                          "scrollbars  to find your text color.");
    QTest::newRow("howto Label2")
        << "howto" << "Label2"
        << QStringLiteral("The Tintorama is very simple to use. All you have to do is slide the scrollbars to set "
                          "the different amount of red, green and blue you want. Then you Dbl. Click the \"color "
                          "image\" to set it as background color. Now you can keep sliding the scrollbar to see what "
                          "font color you would like to use.");
    QTest::newRow("howto Label1") << "howto" << "Label1" << "How to use the Tintorama";

    QTest::newRow("Form3 Command1") << "Form3" << "Command1" << "&OK!!";
    QTest::newRow("Form3 Label4")
        << "Form3" << "Label4"
        << QStringLiteral("There is a simple reason why you would like to know the HEX value of a color. "
                          "Webbrowsers like Netscape and Internet explorer do not support RGB. This means that you "
                          "have to write the color tags in HTML using HEX values. Please be aware that IE and "
                          "Netscape \"see\" the color a bit differently.");
    QTest::newRow("Form3 Label1") << "Form3" << "Label1" << "Why HEX and not RGB?";
    QTest::newRow("Form3 Label3")
        << "Form3" << "Label3"
        << QStringLiteral("The HEX color is based on the hex. number system. That means that any number between 0 "
                          "and 9 and any letter between A and F are valid combinations. So the color RED has this "
                          "code  #FF0000 and white has this code #FFFFFF. In  VB thees codes would look a bit "
                          "different becouse  VB reads the first two numbers as blue and the last two numbers as "
                          "red.");
    QTest::newRow("Form3 Label2")
        << "Form3" << "Label2"
        << QStringLiteral("An  RGB code are made by tree colors: RED, GREEN and BLUE. All of thees colors can be "
                          "given a value between 0 and 255. This means that the color RED has the RGB value "
                          "(255,0,0). White would be: RGB(255,255,255) etc.");

    // pagestest::open() depends on these two captions: it presses Alt+E and Alt+N, the letters
    // marked here, to get from the chooser to a usage page.
    QTest::newRow("Form5 Command2") << "Form5" << "Command2" << "&ENGLISH";
    QTest::newRow("Form5 Command1") << "Form5" << "Command1" << "&NORSK";
    QTest::newRow("Form5 Label1") << "Form5" << "Label1" << "Please choose your language";

    QTest::newRow("Form4 Command1") << "Form4" << "Command1" << "&OK!!";
    QTest::newRow("Form4 Label4")
        << "Form4" << "Label4"
        << QStringLiteral("Kode linjene under vil gi omtrent det samme resultatet. Så i dette tilfellet ville det "
                          "ikke være nødvendig med hex koder i det hele tatt. Men hvis du vil tilpasse fargene litt "
                          "må du straks igang med blandingen. Si f.eks at du mener at rødfargen er litt vel klar.. "
                          "Da er det bare å mikse en ny o putte in hex koden, det har du ikke muligheten til når du "
                          "skriver red. Synd, men sant datamaskinen skjønner ikke litt darker red please!!!  Lykke "
                          "til");
    // Index 1 carries the hex codes and index 0 the color names. The rows follow the order in
    // which windows_data() lists the controls.
    QTest::newRow("Form4 Label3(1)") << "Form4" << "Label3(1)" << hexCodeTag;
    QTest::newRow("Form4 Label3(0)") << "Form4" << "Label3(0)" << colorNameTag;
    QTest::newRow("Form4 Label2")
        << "Form4" << "Label2"
        << QStringLiteral("Den hex koden du får kan puttes rett inn i html koden på hjemmesiden du jobber med. En "
                          "lite tips før jeg kommer med eksempler på koder. Husk å la det være sammsvar mellom "
                          "bakgrunns -og skriftfargen. En side som er lett og lese er alltid mer tiltalende. Det er "
                          "også verdt å merke seg at en del surfere ikke har 16 millioner farger, dvs at noen farger "
                          "som ser bra ut oss deg kan se rare ut på en annen skjerm. Til slutt vil jeg nevne at det "
                          "slettes ikke er nødvendig å bruke koder, man kommer langt med vanlige farger som red green "
                          "black osv. Men som vi alle vet mangfold er jo viktig! I den siste versjonen av Tintorama "
                          "har du dessuten muligheten tilå sette inn ett bakgrunnsbilde for å se hvilken tekst farge "
                          "som passer best til din yndlingsbakgrunn.");
    QTest::newRow("Form4 Label1")
        << "Form4" << "Label1"
        << QStringLiteral("Ved å forflytte markøren på de tre forskjellige skalane vil du regulere mengden av "
                          "aktuell farge i blandingen. Ved oppstart står alle uten verdi. Med en gang du rører vi du "
                          "se at fargen i vinduet forandrer seg. Tips ved å sette en fader til maks mens de andre "
                          "står på null vil gi deg en ren farge. Settes alle til verdi null, vil fargen blir svart. "
                          "Alle på maks gir hvit. Settes alle faderene likt vil fargen bli grå, jo høyere tall jo "
                          "lysere grå. Prøv deg frem!! Du skal alt i alt klare å mikse  16.581.375 farger. "
                          "Forskjellen på dem er dog ikke stor :-) Jeg er allikvell overbevist at dette er alle "
                          "fargene du trenger!");

    QTest::newRow("Form6 Command1") << "Form6" << "Command1" << "&OK";
    QTest::newRow("Form6 Label4") << "Form6" << "Label4"
                                  << "Please email me to find out if there are an newer version of tintorama";
    QTest::newRow("Form6 Label2") << "Form6" << "Label2"
                                  << "Sorry this page is not ready in this version of tintorama";
    QTest::newRow("Form6 Label3(0)") << "Form6" << "Label3(0)" << colorNameTag;
    // Here the hex tag stands in the single label Label1, while Form4 keeps it in its array;
    // controlArrays() compares the two captions.
    QTest::newRow("Form6 Label1") << "Form6" << "Label1" << hexCodeTag;
}

void tst_PageLayout::texts()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, caption);

    // Loading is enough to read a caption, so nothing is shown. The search is limited to direct
    // children because the controls sit straight on the window.
    QWidget *c = loadForm(window).findChild<QWidget *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY2(c, qPrintable(control));
    if (auto *l = qobject_cast<ui::Label *>(c)) {
        QCOMPARE(l->caption(), caption);
        // With automatic format detection Qt could take a caption that is an HTML tag for rich
        // text and not show the tag itself. Plain text keeps it literal.
        QCOMPARE(l->textFormat(), Qt::PlainText);
    } else {
        QCOMPARE(qobject_cast<QPushButton *>(c)->text(), caption);
    }
}

void tst_PageLayout::controls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("design"); // in twips
    QTest::addColumn<int>("alignment"); // horizontal; buttons: 0
    QTest::addColumn<Face>("face");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("color"); // text color number, or systemText

    const int left = Qt::AlignLeft;
    const int center = Qt::AlignHCenter;
    const int right = Qt::AlignRight;
    // Color numbers hold red in the low byte and blue in the high one, so 0x800000 is blue 128
    // with no red or green.
    const int navy = 0x800000;

    // For buttons the alignment 0 and the color are fillers: controls() returns from its button
    // branch before it reads either.
    QTest::newRow("howto Command1") << "howto" << "Command1" << QRect(1680, 4320, 1455, 495) << 0 << Face::Sans
                                    << 8.25 << false << systemText;
    QTest::newRow("howto Label3") << "howto" << "Label3" << QRect(120, 2520, 4455, 1575) << center << Face::Serif
                                  << 9.75 << false << systemText;
    QTest::newRow("howto Label2") << "howto" << "Label2" << QRect(240, 960, 4335, 1455) << center << Face::Serif
                                  << 9.75 << false << systemText;
    // The only bold row; the other 18-point headings are of normal weight.
    QTest::newRow("howto Label1") << "howto" << "Label1" << QRect(240, 240, 4215, 495) << left << Face::Serif
                                  << 18.0 << true << navy;

    QTest::newRow("Form3 Command1") << "Form3" << "Command1" << QRect(1920, 5040, 1095, 495) << 0 << Face::Sans
                                    << 8.25 << false << systemText;
    QTest::newRow("Form3 Label4") << "Form3" << "Label4" << QRect(240, 1200, 4575, 1095) << center << Face::Sans
                                  << 8.25 << false << systemText;
    QTest::newRow("Form3 Label1") << "Form3" << "Label1" << QRect(600, 360, 3855, 615) << right << Face::Serif
                                  << 18.0 << false << navy;
    QTest::newRow("Form3 Label3") << "Form3" << "Label3" << QRect(240, 3600, 4575, 1335) << center << Face::Sans
                                  << 8.25 << false << systemText;
    QTest::newRow("Form3 Label2") << "Form3" << "Label2" << QRect(240, 2520, 4575, 855) << center << Face::Sans
                                  << 8.25 << false << systemText;

    QTest::newRow("Form5 Command2") << "Form5" << "Command2" << QRect(240, 840, 1455, 495) << 0 << Face::Sans
                                    << 8.25 << false << systemText;
    QTest::newRow("Form5 Command1") << "Form5" << "Command1" << QRect(2400, 840, 1455, 495) << 0 << Face::Sans
                                    << 8.25 << false << systemText;
    // The label is 4215 twips wide, or 281 pixels, on a client area of 4200 twips, or 280 pixels,
    // so it overhangs the right edge by one pixel.
    QTest::newRow("Form5 Label1") << "Form5" << "Label1" << QRect(0, 120, 4215, 495) << left << Face::Serif << 18.0
                                  << false << navy;

    QTest::newRow("Form4 Command1") << "Form4" << "Command1" << QRect(3480, 5880, 1335, 495) << 0 << Face::Sans
                                    << 8.25 << false << systemText;
    QTest::newRow("Form4 Label4") << "Form4" << "Label4" << QRect(240, 3600, 7695, 975) << center << Face::Sans
                                  << 8.25 << false << systemText;
    // Starting at 240, this label ends at 8295 twips, past the client width of 8130: pixel 553
    // against 542. The full width is expected, not one cut at the window's edge.
    QTest::newRow("Form4 Label3(1)") << "Form4" << "Label3(1)" << QRect(240, 5160, 8055, 495) << left << Face::Sans
                                     << 8.25 << false << systemText;
    QTest::newRow("Form4 Label3(0)") << "Form4" << "Label3(0)" << QRect(240, 4800, 6975, 255) << left << Face::Sans
                                     << 8.25 << false << systemText;
    QTest::newRow("Form4 Label2") << "Form4" << "Label2" << QRect(240, 1800, 7695, 1575) << left << Face::Sans
                                  << 8.25 << false << systemText;
    QTest::newRow("Form4 Label1") << "Form4" << "Label1" << QRect(240, 240, 7575, 1335) << left << Face::Sans
                                  << 8.25 << false << systemText;

    QTest::newRow("Form6 Command1") << "Form6" << "Command1" << QRect(3240, 4440, 1575, 615) << 0 << Face::Sans
                                    << 8.25 << false << systemText;
    QTest::newRow("Form6 Label4") << "Form6" << "Label4" << QRect(1680, 1560, 5415, 375) << center << Face::Sans
                                  << 8.25 << false << systemText;
    QTest::newRow("Form6 Label2") << "Form6" << "Label2" << QRect(360, 120, 7575, 855) << center << Face::Serif
                                  << 18.0 << false << navy;
    // The array element lies below Label1 here, at 3360 against 2760 twips. On Form4 it is
    // Label3(0), with the same text, that lies above the hex tag.
    QTest::newRow("Form6 Label3(0)") << "Form6" << "Label3(0)" << QRect(720, 3360, 6975, 255) << left << Face::Sans
                                     << 8.25 << false << systemText;
    QTest::newRow("Form6 Label1") << "Form6" << "Label1" << QRect(120, 2760, 7935, 375) << left << Face::Sans
                                  << 8.25 << false << systemText;
}

// Checks place and font for both kinds of control, then splits: a push button gets its focus and
// accessibility checks and returns, and what is left has to be a label.
void tst_PageLayout::controls()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, design);
    QFETCH(int, alignment);
    QFETCH(Face, face);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, color);

    QWidget *c = loadForm(window).findChild<QWidget *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY2(c, qPrintable(control));
    QCOMPARE(c->geometry(), ui::twipsRect(design.x(), design.y(), design.width(), design.height()));

    // The expected families come from the program's own designFont(), so this checks which face
    // was chosen, not which fonts are installed.
    const QFont expected = ui::designFont(face == Face::Serif ? ui::Face::TimesNewRoman : ui::Face::MsSansSerif,
                                          points, bold);
    QCOMPARE(c->font().families(), expected.families());
    // pointSizeF() is needed because 8.25 and 9.75 are fractions, which the integer pointSize()
    // cannot give.
    QCOMPARE(c->font().pointSizeF(), points);
    QCOMPARE(c->font().bold(), bold);

    if (auto *b = qobject_cast<QPushButton *>(c)) {
        QCOMPARE(b->focusPolicy(), Qt::StrongFocus);
        QVERIFY(b->autoDefault());
        // Screen readers announce the caption without its access-key marker.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QString(b->text()).remove(QLatin1Char('&')));
        return;
    }

    auto *l = qobject_cast<ui::Label *>(c);
    QVERIFY(l);
    // alignment() returns the horizontal and vertical flags together, so the table's horizontal
    // value is joined with AlignTop; for left that is 1 | 32 = 33.
    QCOMPARE(int(l->alignment()), alignment | Qt::AlignTop);
    QVERIFY(l->wordWrap());
    QCOMPARE(l->focusPolicy(), Qt::NoFocus);
    QCOMPARE(l->backStyle(), ui::Label::BackStyle::Opaque);
    QCOMPARE(l->backColor(), ui::buttonFace);
    // Color numbers run from 0 to 0xFFFFFF, so -1 cannot collide with one and is free to stand for
    // the system's text color.
    QCOMPARE(l->foreColor(), color == systemText ? ui::buttonText : ui::HeldColor::number(color));
    QCOMPARE(l->frameShape(), QFrame::NoFrame);
}

// The elements of the control array share one name and are told apart by index.
void tst_PageLayout::controlArrays()
{
    // get() loads a window without showing it. Both usage pages are loaded, since the checks at
    // the end compare captions across them.
    Form4 &norwegian = ui::Forms::get<Form4>();
    QCOMPARE(norwegian.Label3[0]->objectName(), QStringLiteral("Label3(0)"));
    QCOMPARE(norwegian.Label3[1]->objectName(), QStringLiteral("Label3(1)"));
    // y grows downward, so the smaller value lies higher: 4800 twips, or 320 pixels, against 5160,
    // or 344.
    QVERIFY2(norwegian.Label3[0]->y() < norwegian.Label3[1]->y(), "the tag with color names lies above");

    Form6 &english = ui::Forms::get<Form6>();
    // The expected 1 is written as std::size_t so that both sides of QCOMPARE have the same type.
    QCOMPARE(english.Label3.size(), std::size_t(1));
    QCOMPARE(english.Label3[0]->objectName(), QStringLiteral("Label3(0)"));
    QCOMPARE(english.Label1->caption(), norwegian.Label3[1]->caption());
    QCOMPARE(english.Label3[0]->caption(), norwegian.Label3[0]->caption());
    QVERIFY2(english.Label1->y() < english.Label3[0]->y(), "the tag with hex codes lies above");
}

// A label chosen here needs a last line clearly shorter than the label is wide, otherwise its
// alignment cannot be measured.
void tst_PageLayout::linesUpInPixels_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("alignment");

    QTest::newRow("how-to heading, left") << "howto" << "Label1" << int(Qt::AlignLeft);
    QTest::newRow("how-to paragraph, centered") << "howto" << "Label2" << int(Qt::AlignHCenter);
    QTest::newRow("color-systems heading, right") << "Form3" << "Label1" << int(Qt::AlignRight);
    QTest::newRow("color-systems paragraph, centered") << "Form3" << "Label2" << int(Qt::AlignHCenter);
    QTest::newRow("Norwegian tag, left") << "Form4" << "Label3(0)" << int(Qt::AlignLeft);
    QTest::newRow("English heading, centered") << "Form6" << "Label2" << int(Qt::AlignHCenter);
    QTest::newRow("English request, centered") << "Form6" << "Label4" << int(Qt::AlignHCenter);
}

void tst_PageLayout::linesUpInPixels()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(int, alignment);

    ui::Form &w = loadForm(window);
    w.show();
    // This test needs pixels, so it shows the window and waits until it is exposed before the
    // label is drawn.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *l = w.findChild<ui::Label *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(l);
    const QImage image = l->grab().toImage();
    // This box covers the whole text and gives its top and bottom rows. Its width says little
    // about alignment, since full lines may reach both edges.
    const QRect ink = inkBox(image, l->backColor().shown());
    QVERIFY2(!ink.isEmpty(), "the label shows its text");

    // The text starts in the label's first line, whatever its height.
    QVERIFY2(ink.top() < l->fontMetrics().height() / 2, qPrintable(QString::number(ink.top())));

    // A paragraph's longer lines fill the label, so the alignment shows in its
    // last line: the lower half of its letters, below the line above.
    const int half = l->fontMetrics().height() / 2;
    // With a line height of 20 and the lowest ink in row 50, half is 10 and the band covers the 11
    // rows from 40 to 50. It keeps the full width from x = 0, so columns in the copy are columns
    // of the label.
    const QRect band(0, ink.bottom() - half, image.width(), half + 1);
    const QRect lastLine = inkBox(image.copy(band), l->backColor().shown());
    const int leftGap = lastLine.left();
    // Columns run from 0 to width - 1: ink ending in column 270 of a label 281 wide leaves 280 -
    // 270 = 10 free.
    const int rightGap = image.width() - 1 - lastLine.right();
    const QByteArray gaps = QByteArray::number(leftGap) + " left, " + QByteArray::number(rightGap) + " right";
    switch (alignment) {
    case Qt::AlignLeft:
        // Up to 3 pixels are allowed at the near edge, as glyphs may keep a little space beside
        // them. The far gap must exceed 10, or a line filling the label would pass for any
        // alignment.
        QVERIFY2(leftGap <= 3 && rightGap > 10, gaps.constData());
        break;
    case Qt::AlignRight:
        QVERIFY2(rightGap <= 3 && leftGap > 10, gaps.constData());
        break;
    default:
        // Centered text has nearly equal gaps. The 3 pixels allow for an odd remainder and for
        // glyph spacing, and the lower bound again rules out a full line.
        QVERIFY2(qAbs(leftGap - rightGap) <= 3 && leftGap > 10, gaps.constData());
        break;
    }
}

// QTEST_MAIN supplies a main() with the QApplication that widgets need. The class is defined in
// this source file, so its moc output is included after it.
QTEST_MAIN(tst_PageLayout)
#include "tst_pagelayout.moc"
