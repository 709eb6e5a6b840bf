/*
 * Builds the mixer window and joins its controls so that one slider change refreshes everything
 * that shows the color. A slider's handler writes its own readout and then calls showMix, which
 * colors the swatch and the title and writes the BGR code; that caption's Change in turn writes
 * the web code. Double-clicking the swatch makes the mix the window's background, and takeColor
 * feeds an outside color through the same handlers. The constructor creates the menu and controls
 * first, connects them afterwards, and calls Form_Load last.
 */
#include "ui/mixer/form1.h"

#include "ui/mixer/webtools.h"

#include "core/colormodel.h"
#include "ui/buildinfo.h"
#include "ui/desktop.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/forms.h"
#include "ui/pages/form2.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/howto.h"
#include "ui/picker/form7.h"
#include "ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QWindow>

#include <algorithm>

namespace {
// The program icon, compiled in: the same picture as :/icons/tintorama.xpm, read
// without a file, a format probe or the image format plug-ins at start.
#include "assets/icons/tintorama.xpm"
} // namespace

using ui::Face;
using ui::HeldColor;
using ui::Label;
using ui::twipsRect;

namespace {

// The mixer's captions and readouts are Latin: their glyphs all come from the
// face itself. The credit line is set at build time and may not be.
QFont latin(Face face, qreal pointSize, bool bold = false)
{
    return ui::latinCaptionFont(ui::designFont(face, pointSize, bold));
}

QFont sans()
{
    return latin(Face::MsSansSerif, 8.25);
}

QFont sansBold()
{
    return latin(Face::MsSansSerif, 8.25, true);
}

// One character at or above U+0250, where the Latin blocks used here end, sends the whole credit
// to the plain design font. An é (U+00E9) still counts as Latin, a Greek alpha (U+03B1) does not.
// An empty credit counts as Latin too.
QFont fontFor(const QString &credit)
{
    const bool isLatin = std::all_of(credit.begin(), credit.end(), [](QChar ch) { return ch.unicode() < 0x250; });
    return isLatin ? sans() : ui::designFont(Face::MsSansSerif, 8.25);
}

// Color numbers carry red in the lowest byte and blue in the highest: 0x0000FF is the red of the
// "Red" caption and 0xFF0000 the blue of "Blue". A web code copied in here unchanged would swap
// the two.
HeldColor number(core::ColorNumber c)
{
    return HeldColor::number(c);
}

} // namespace

Form1::Form1() : ui::Form(QStringLiteral("Form1"), Kind::Main)
{
    setWindowTitle(QStringLiteral("Tintorama"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QPixmap::fromImage(QImage(tintorama))));
    setFont(ui::designFont(Face::TimesNewRoman, 6));

    // The menu must be complete before its height is asked for, because the size hint depends on
    // its font and entries, and both the client area and the window are placed by that height.
    buildMenu();
    const int menuHeight = menuBar->sizeHint().height();
    const QRect clientArea = twipsRect(1755, 2550, 6705, 4050);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(0, menuHeight, clientArea.width(), clientArea.height());
    menuBar->setGeometry(0, 0, clientArea.width(), menuHeight);
    // The window grows upward by the menu's height, so the client area keeps the screen position
    // given in twips and the menu bar sits above it.
    setGeometry(clientArea.adjusted(0, -menuHeight, 0, 0));

    // With FirstInFront the order of the calls below is also the stacking order: moving a line
    // changes which control covers which.
    const ui::ControlTable table(m_client, ui::ControlTable::Stacking::FirstInFront);
    farge2 = table.hScrollBar(QStringLiteral("farge2"), twipsRect(120, 2160, 2895, 255), 255, 10);
    farge2->setAccessibleName(QStringLiteral("Blue"));
    farge1 = table.hScrollBar(QStringLiteral("farge1"), twipsRect(120, 1560, 2895, 255), 255, 10);
    farge1->setAccessibleName(QStringLiteral("Green"));
    farge = table.hScrollBar(QStringLiteral("farge"), twipsRect(120, 960, 2895, 255), 255, 10);
    farge->setAccessibleName(QStringLiteral("Red"));

    // Label14 and Label13 stay hidden until a double click on the swatch sets a background for
    // them to report.
    Label14 = table.label(QStringLiteral("Label14"), twipsRect(4920, 3600, 1215, 255), sans());
    Label14->setVisible(false);
    Label14->setAccessibleName(QStringLiteral("Active background color"));
    Label13 = table.label(QStringLiteral("Label13"), twipsRect(2400, 3600, 2415, 255), sans(),
                          QStringLiteral("Active background color:#"), Qt::AlignRight);
    Label13->setVisible(false);
    Label12 = table.label(QStringLiteral("Label12"), twipsRect(4080, 2640, 735, 255), latin(Face::TimesNewRoman, 8.25),
                          QStringLiteral("VB Hex: "), Qt::AlignRight);
    Label10 = table.label(QStringLiteral("Label10"), twipsRect(4920, 3120, 1215, 255), sans());
    Label10->setAccessibleName(QStringLiteral("Web hex code"));
    bilde = table.label(QStringLiteral("bilde"), twipsRect(4800, 960, 1815, 1455), sans());
    bilde->setSingleBorder(true);
    // Red and green bytes full, blue empty: 0x00FFFF is yellow in this byte order.
    bilde->setForeColor(number(0x00FFFF));
    bilde->setAccessibleName(QStringLiteral("Mixed color swatch"));
    Label9 = table.label(QStringLiteral("Label9"), twipsRect(2400, 3120, 2415, 255), sans(),
                         QStringLiteral("Mixed color HEX value  WWW:#"), Qt::AlignRight);
    Label8 = table.label(QStringLiteral("Label8"), twipsRect(4920, 2640, 1215, 255), sans());
    Label8->setForeColor(number(0x000000));
    Label8->setAccessibleName(QStringLiteral("VB hex code"));
    Label7 = table.label(QStringLiteral("Label7"), twipsRect(600, 120, 5415, 615), latin(Face::Arial, 21.75, true),
                         QStringLiteral("Mix your own colors! "), Qt::AlignHCenter);
    Label7->setBackStyle(Label::BackStyle::Transparent);
    Label6 = table.label(QStringLiteral("Label6"), twipsRect(3050, 2160, 615, 255), sansBold(), QStringLiteral("Blue"));
    Label6->setForeColor(number(0xFF0000));
    Label5 = table.label(QStringLiteral("Label5"), twipsRect(3050, 1560, 615, 255), sansBold(),
                         QStringLiteral("Green"));
    Label5->setForeColor(number(0x00FF00));
    Label4 = table.label(QStringLiteral("Label4"), twipsRect(3050, 960, 615, 255), sansBold(), QStringLiteral("Red"));
    Label4->setForeColor(number(0x0000FF));
    Label3 = table.label(QStringLiteral("Label3"), twipsRect(3720, 2160, 855, 255), sans());
    Label3->setAccessibleName(QStringLiteral("Blue value"));
    Label2 = table.label(QStringLiteral("Label2"), twipsRect(3720, 1560, 855, 255), sans());
    Label2->setAccessibleName(QStringLiteral("Green value"));
    Label1 = table.label(QStringLiteral("Label1"), twipsRect(3720, 960, 855, 255), sans());
    Label1->setAccessibleName(QStringLiteral("Red value"));
    for (Label *readout : {Label3, Label2, Label1}) {
        readout->setSingleBorder(true);
        readout->setForeColor(number(0xFFFFFF));
    }
    // Both macros have to be string literals: the compiler joins them around the single space, and
    // QStringLiteral accepts nothing computed at run time.
    const QString credit = QStringLiteral(TINTORAMA_AUTHOR " " TINTORAMA_EMAIL);
    Label11 = table.label(QStringLiteral("Label11"), twipsRect(120, 3600, 2175, 255), fontFor(credit), credit);
    Label11->setBackStyle(Label::BackStyle::Transparent);
    // The picture comes last so that it lies behind the labels. At 6735 by 4095 twips it reaches
    // past the 6705 by 4050 client area, which leaves no strip of back color along the right or
    // bottom edge.
    Image1 = table.image(QStringLiteral("Image1"), twipsRect(0, 0, 6735, 4095));
    Image1->setAccessibleName(QStringLiteral("Background picture"));

    // The sliders were created blue first for the stacking order, so the tab order is set by hand
    // to run red, green, blue.
    setTabOrder(farge, farge1);
    setTabOrder(farge1, farge2);
    farge->setFocus();

    // The connections wait until every control exists, because a slider's handler reaches its
    // readout, the swatch, the title and Label8, and reads all three sliders.
    connect(farge, &ui::HScrollBar::Change, this, &Form1::farge_Change);
    connect(farge1, &ui::HScrollBar::Change, this, &Form1::farge1_Change);
    connect(farge2, &ui::HScrollBar::Change, this, &Form1::farge2_Change);
    connect(Label8, &Label::Change, this, &Form1::Label8_Change);
    connect(bilde, &Label::DblClick, this, &Form1::bilde_DblClick);

    // The tools are handed a form whose controls, menu and connections are already in place.
    attachWebTools(this);
    ui::keepOffTaskbar(this);
    Form_Load();
}

void Form1::buildMenu()
{
    // The File menu stays in the window, above the controls it was laid out
    // with, also on desktops that gather menus into a bar of their own. Qt
    // would otherwise ask the session bus for that bar before the window can
    // show, which holds up the start by a round trip to the bus, or by
    // starting one where there is none.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setFont(ui::latinCaptionFont(ui::defaultFont()));
    ui::useDialogFontForPopups();
    // The menu bar is not part of the client area: it keeps the system's menu
    // colors whatever back color or picture the window takes. Every role is
    // its own, so that none follows the window's palette.
    QPalette menuColors = QApplication::palette(menuBar);
    menuColors.setResolveMask(~QPalette::ResolveMask(0));
    menuBar->setPalette(menuColors);
    mnu_hjelp = menuBar->addMenu(QStringLiteral("&File"));
    mnu_hjelp->setObjectName(QStringLiteral("mnu_hjelp"));
    // Each entry gets an object name equal to its member's name and is wired straight to a member
    // function taking no arguments, so the checked flag of triggered is dropped.
    auto item = [this](const char *name, const QString &caption, void (Form1::*handler)()) {
        QAction *a = mnu_hjelp->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto separator = [this](const char *name) {
        QAction *a = mnu_hjelp->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnu_how = item("mnu_how", QStringLiteral("&How to use Tintorama"), &Form1::mnu_how_Click);
    mnu_farger = item("mnu_farger", QStringLiteral("&Colors and colorsystems"), &Form1::mnu_farger_Click);
    mnu_bruk = item("mnu_bruk", QStringLiteral("&Usage/HTML tags"), &Form1::mnu_bruk_Click);
    mnu_background = item("mnu_background", QStringLiteral("Set &background image"), &Form1::mnu_background_Click);
    mnu_strek = separator("mnu_strek");
    mnu_om = item("mnu_om", QStringLiteral("&About"), &Form1::mnu_om_Click);
    mnu_strek2 = separator("mnu_strek2");
    mnu_exit = item("mnu_exit", QStringLiteral("&Exit"), &Form1::mnu_exit_Click);
}

// Leaves these four forms hidden at start; the menu handlers show a form when the user asks for
// it. Form5 and Form7 are not touched here.
void Form1::Form_Load()
{
    ui::Forms::get<Form2>().setVisible(false);
    ui::Forms::get<Form3>().setVisible(false);
    ui::Forms::get<Form4>().setVisible(false);
    ui::Forms::get<howto>().setVisible(false);
}

// The readout's back color shows this channel alone, with the other two at zero: at 200 it is the
// pure red (200, 0, 0), whatever green and blue stand at. Only showMix combines the three.
void Form1::farge_Change()
{
    Label1->setCaption(QString::fromStdString(core::channelText(farge->value())));
    Label1->setBackColor(number(core::colorNumber(farge->value(), 0, 0)));
    showMix();
}

void Form1::farge1_Change()
{
    Label2->setCaption(QString::fromStdString(core::channelText(farge1->value())));
    Label2->setBackColor(number(core::colorNumber(0, farge1->value(), 0)));
    showMix();
}

void Form1::farge2_Change()
{
    Label3->setCaption(QString::fromStdString(core::channelText(farge2->value())));
    Label3->setBackColor(number(core::colorNumber(0, 0, farge2->value())));
    showMix();
}

// The channels are set one after another, so showMix also runs on mixtures of old and new. Going
// from (10, 20, 30) to (10, 50, 60), the swatch passes through (10, 20, 30) and (10, 50, 30)
// before it reaches the color asked for. Whoever reacts to the swatch or the codes at once sees
// those steps too.
void Form1::takeColor(int red, int green, int blue)
{
    const struct {
        ui::HScrollBar *slider;
        int value;
        void (Form1::*change)();
    } channels[] = {{farge, red, &Form1::farge_Change},
                    {farge1, green, &Form1::farge1_Change},
                    {farge2, blue, &Form1::farge2_Change}};
    for (const auto &c : channels) {
        if (c.slider->value() != c.value)
            c.slider->setValue(c.value);
        else
            (this->*c.change)();
    }
}

// The swatch must be colored first, since the hex code below is read back from it and not from the
// sliders.
void Form1::showMix()
{
    bilde->setBackColor(number(core::colorNumber(farge->value(), farge1->value(), farge2->value())));
    Label7->setForeColor(number(core::colorNumber(farge->value(), farge1->value(), farge2->value())));
    // Setting this caption is what drives the web code: Label8's Change runs Label8_Change.
    // Writing the code elsewhere would leave Label10 at the previous color.
    Label8->setCaption(QString::fromStdString(core::bgrHex(bilde->backColor().colorNumber())));
}

// The web code is worked out from the text in Label8, so both codes describe the same mix. For red
// 255, green 128, blue 0 the color number is 0x0080FF, while web order reads FF8000.
void Form1::Label8_Change()
{
    Label10->setCaption(QString::fromStdString(core::bytt(Label8->caption().toStdString())));
}

// Takes the mix as the background. Label14 receives a copy of the web code, so it keeps naming the
// background while the sliders move on and Label10 changes.
void Form1::bilde_DblClick()
{
    setBackColor(bilde->backColor());
    Label7->setBackColor(bilde->backColor());
    Label11->setBackColor(bilde->backColor());
    Label14->setCaption(Label10->caption());
    Label13->setVisible(true);
    Label14->setVisible(true);
    // The picture lies over the window's back color and would hide the color just set.
    Image1->setVisible(false);
}

void Form1::mnu_how_Click()
{
    ui::Forms::show<howto>();
}

void Form1::mnu_farger_Click()
{
    ui::Forms::show<Form3>();
}

void Form1::mnu_bruk_Click()
{
    ui::Forms::show<Form5>();
}

void Form1::mnu_background_Click()
{
    ui::Forms::show<Form7>();
}

void Form1::mnu_om_Click()
{
    Form2 &about = ui::Forms::show<Form2>();
    // If the mixer's back color equals the About window's own, the label would vanish into its
    // surroundings, so it takes blue (0xFF0000) instead.
    if (backColor() == about.backColor())
        about.Label1->setBackColor(number(0xFF0000));
    else
        about.Label1->setBackColor(backColor());
}

void Form1::mnu_exit_Click()
{
    ui::Forms::end();
}

// The window has no border: the user moves it by dragging any part of the
// client area that no control covers. The window manager's move starts only
// once the pointer has gone the drag distance with the button held: one
// started on the press of a quick tap would find the button already up and
// go on moving with the pointer until a click or Escape.
void Form1::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the move; pressing another button during the drag disarms it.
    if (event->button() == Qt::LeftButton)
        m_movePress = event->globalPosition().toPoint();
    else
        m_movePress.reset();
    ui::Form::mousePressEvent(event);
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a drag distance of 10, going 6 right and 4 down
    // is enough. windowHandle() is null until the window has a native handle, so it is checked
    // before use.
    if (m_movePress && (event->buttons() & Qt::LeftButton) && windowHandle()
        && (event->globalPosition().toPoint() - *m_movePress).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before the move is handed over, so that later mouse moves of the same press do
        // not ask for a second one.
        m_movePress.reset();
        windowHandle()->startSystemMove();
    }
    ui::Form::mouseMoveEvent(event);
}

void Form1::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of any button disarms, not just the left one.
    m_movePress.reset();
    ui::Form::mouseReleaseEvent(event);
}
