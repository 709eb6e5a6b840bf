/*
 * Builds a window of plain Qt labels and scroll bars over a picture and keeps it in step with
 * three channel values. The constructor creates the children and ties each bar to channelChanged,
 * which updates that channel's readout and then calls showMix to work out the swatch, the title
 * color and both hex codes from all three bars. The swatch's palette and the web code label also
 * hold the current mix, and takeMixAsBackground reads it back from them.
 */
#include "stockmixer.h"

#include "core/colormodel.h"
#include "ui/fonts.h"
#include "ui/twips.h"

#include <QMenu>

namespace bench {

namespace {

using ui::Face;
using ui::twipsRect;

QColor rgb(core::ColorNumber c)
{
    return QColor(core::redOf(c), core::greenOf(c), core::blueOf(c));
}

// Changes one role in a copy of the widget's palette, so roles set earlier survive: a readout
// keeps its white text when its background changes.
void setRole(QWidget *w, QPalette::ColorRole role, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
}

QLabel *label(QWidget *parent, QRect rect, const QFont &font, const QString &text = {},
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool opaque = true)
{
    auto *l = new QLabel(text, parent);
    // Plain format makes Qt show the text literally instead of looking for markup in it.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setGeometry(rect);
    l->setFont(font);
    // An opaque label keeps the button face when the window takes another back color.
    l->setAutoFillBackground(opaque);
    if (opaque)
        setRole(l, QPalette::Window, l->palette().color(QPalette::Button));
    return l;
}

QScrollBar *bar(QWidget *parent, QRect rect)
{
    auto *b = new QScrollBar(Qt::Horizontal, parent);
    // One byte per channel: the shifts in channelChanged rely on values staying within 0 to 255,
    // or one channel would spill into the next.
    b->setRange(0, 255);
    b->setPageStep(10);
    // While the thumb is dragged, valueChanged waits for its release; a value set from code is
    // still announced at once.
    b->setTracking(false);
    b->setGeometry(rect);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

StockMixer::StockMixer()
{
    setWindowTitle(QStringLiteral("stock"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFont(ui::defaultFont());
    setAutoFillBackground(true);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setFont(ui::defaultFont());
    QMenu *file = m_menuBar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Exit"));
    // Asked for only after the font and the menu are in place, as both affect the height.
    const int menuHeight = m_menuBar->sizeHint().height();
    const QRect clientArea = twipsRect(1755, 2550, 6705, 4050);
    m_client = new QWidget(this);
    m_client->setGeometry(0, menuHeight, clientArea.width(), clientArea.height());
    m_menuBar->setGeometry(0, 0, clientArea.width(), menuHeight);
    // The top edge moves up by the menu's height, so that the client area itself lands on the
    // rectangle: a menu of 20 pixels makes the window start 20 pixels higher and be 20 taller.
    setGeometry(clientArea.adjusted(0, -menuHeight, 0, 0));

    QWidget *c = m_client;
    const QFont sans = ui::designFont(Face::MsSansSerif, 8.25);
    const QFont sansBold = ui::designFont(Face::MsSansSerif, 8.25, true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    m_activeCode = label(c, twipsRect(4920, 3600, 1215, 255), sans);
    m_activeCode->hide();
    m_activeCaption = label(c, twipsRect(2400, 3600, 2415, 255), sans, QStringLiteral("Active background color:#"), right);
    m_activeCaption->hide();
    label(c, twipsRect(4080, 2640, 735, 255), ui::designFont(Face::TimesNewRoman, 8.25), QStringLiteral("VB Hex: "), right);
    m_webHex = label(c, twipsRect(4920, 3120, 1215, 255), sans);
    m_swatch = label(c, twipsRect(4800, 960, 1815, 1455), sans);
    m_swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    label(c, twipsRect(2400, 3120, 2415, 255), sans, QStringLiteral("Mixed color HEX value  WWW:#"), right);
    m_bgrHex = label(c, twipsRect(4920, 2640, 1215, 255), sans);
    m_title = label(c, twipsRect(600, 120, 5415, 615), ui::designFont(Face::Arial, 21.75, true),
                    QStringLiteral("Mix your own colors! "), Qt::AlignHCenter | Qt::AlignTop, false);
    const struct
    {
        int top;
        const char *name;
        QColor color;
    } rows[] = {{960, "Red", Qt::red}, {1560, "Green", QColor(0, 255, 0)}, {2160, "Blue", Qt::blue}};
    for (int i = 0; i < 3; ++i) {
        QLabel *name = label(c, twipsRect(3050, rows[i].top, 615, 255), sansBold, QString::fromLatin1(rows[i].name));
        setRole(name, QPalette::WindowText, rows[i].color);
        m_readouts[i] = label(c, twipsRect(3720, rows[i].top, 855, 255), sans);
        m_readouts[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        setRole(m_readouts[i], QPalette::WindowText, Qt::white);
    }
    m_credit = label(c, twipsRect(120, 3600, 2175, 255), sans, QStringLiteral("Author author@example.org"),
                     Qt::AlignLeft | Qt::AlignTop, false);

    m_picture = new QLabel(c);
    m_picture->setGeometry(twipsRect(0, 0, 6735, 4095));
    // Created after the labels, the picture would cover them; lowering it puts it beneath its
    // siblings.
    m_picture->lower();

    red = bar(c, twipsRect(120, 960, 2895, 255));
    green = bar(c, twipsRect(120, 1560, 2895, 255));
    blue = bar(c, twipsRect(120, 2160, 2895, 255));
    // Connected once the labels exist, because a change of one bar also writes to labels outside
    // its own row. The last argument is the channel's bit position in a color number.
    connect(red, &QScrollBar::valueChanged, this, [this] { channelChanged(red, m_readouts[0], 0); });
    connect(green, &QScrollBar::valueChanged, this, [this] { channelChanged(green, m_readouts[1], 8); });
    connect(blue, &QScrollBar::valueChanged, this, [this] { channelChanged(blue, m_readouts[2], 16); });
    red->setFocus();
}

void StockMixer::channelChanged(QScrollBar *bar, QLabel *readout, int shift)
{
    readout->setText(QString::number(bar->value()));
    // Shows this channel alone: green at 128 gives 128 << 8 = 32768, which unpacks to (0, 128, 0).
    setRole(readout, QPalette::Window, rgb(core::ColorNumber(bar->value()) << shift));
    showMix();
}

void StockMixer::showMix()
{
    const core::ColorNumber mix = core::colorNumber(red->value(), green->value(), blue->value());
    setRole(m_swatch, QPalette::Window, rgb(mix));
    setRole(m_title, QPalette::WindowText, rgb(mix));
    const QString bgr = QString::fromStdString(core::bgrHex(mix));
    // The label doubles as the memory of the last code. It starts empty and bgrHex gives at least
    // "0", so the first mix is written even when it is black.
    if (bgr != m_bgrHex->text()) {
        m_bgrHex->setText(bgr);
        m_webHex->setText(QString::fromStdString(core::bytt(bgr.toStdString())));
    }
}

void StockMixer::takeMixAsBackground()
{
    // The client widget does not fill its own background, so this color shows through where no
    // picture covers it.
    setRole(this, QPalette::Window, m_swatch->palette().color(QPalette::Window));
    m_activeCode->setText(m_webHex->text());
    m_activeCaption->show();
    m_activeCode->show();
}

void StockMixer::setPicture(const QImage &picture)
{
    // Scaled to device pixels and then marked with the ratio, so it is drawn at the label's
    // logical size: at ratio 2, a label of 400 by 200 gets a pixmap of 800 by 400.
    QPixmap scaled = QPixmap::fromImage(picture.scaled(m_picture->size() * devicePixelRatioF(),
                                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(devicePixelRatioF());
    m_picture->setPixmap(scaled);
}

} // namespace bench
