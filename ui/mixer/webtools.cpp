#include "ui/mixer/webtools.h"

#include "ui/mixer/eyedropper.h"
#include "ui/mixer/form1.h"

#include "core/colorparse.h"
#include "core/contrast.h"
#include "core/csscolor.h"
#include "ui/accessible.h"
#include "ui/clipboardowner.h"
#include "ui/fonts.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int noticeLength = 40;
constexpr int noticeMilliseconds = 5000;
// How long a paste waits for the program that holds the clipboard.
constexpr int clipboardOwnerMilliseconds = 2000;

core::ColorNumber numberOf(const QColor &c)
{
    return core::colorNumber(c.red(), c.green(), c.blue());
}

// What the clipboard held, fit to be shown in one short line: at most 40
// characters, and every control or format character (a line break, a tab, a
// direction override) written out as an escape, so the text cannot break or
// reorder the line around it.
QString shownText(const QString &text)
{
    const QList<uint> chars = text.toUcs4();
    QString shown;
    for (qsizetype i = 0; i < chars.size() && i < noticeLength; ++i) {
        const char32_t c = chars[i];
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
            if (c == '\n')
                shown += QStringLiteral("\\n");
            else if (c == '\r')
                shown += QStringLiteral("\\r");
            else if (c == '\t')
                shown += QStringLiteral("\\t");
            else if (c > 0xFFFF)
                shown += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
            else
                shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            break;
        default:
            shown += QString::fromUcs4(&c, 1);
        }
    }
    if (chars.size() > noticeLength)
        shown += QChar(0x2026);
    return shown;
}

class WebTools : public QObject
{
    Q_OBJECT

public:
    explicit WebTools(Form1 *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What decides which of the picture's pixels lie under the title's glyphs.
    struct Scene {
        qint64 picture = 0;
        QPoint offset; // the title's corner on the picture, in device pixels
        QSize size;    // the title's size in device pixels
        qreal ratio = 0;
        QString text;
        QFont font;
        int alignment = 0;
        core::ColorNumber back = 0;
        bool operator==(const Scene &) const = default;
    };

    void copyWebHex();
    void copyVbHex();
    void copyNotation(const QAction *action);
    void updateNotations();
    void pasteColor();
    // Moves the sliders to the color and shows it whole.
    void takeColor(core::ColorNumber color);
    void updateCopyEnabled();
    void showNotice(const QString &text);
    void hideNotice();
    // The menu, asked for from the keyboard where no control has a menu of its own.
    void popupFromKeyboard();
    void colorsChanged();
    void describeTitle();
    // The contrast of the title's text against what lies behind it, in words.
    QString contrastText();
    double worstOverPicture(core::ColorNumber text);
    Scene currentScene() const;
    void scanPicture(const Scene &scene);

    Form1 *m_form;
    // The watched controls, held apart from the window: their events still
    // come while the window is being taken down, when it is no Form1 any more.
    const QObject *m_title;
    std::array<const QObject *, 3> m_menuOwners;
    const QObject *m_window;
    QAction *m_contrast;
    QAction *m_copy;
    QAction *m_copyVb;
    // "Copy rgb(…)", "Copy hsl(…)", "Copy oklch(…)": each shows what it copies.
    struct Notation {
        QAction *action;
        QString name;
        std::string (*write)(core::ColorNumber);
    };
    std::array<Notation, 3> m_notations;
    QAction *m_paste;
    QAction *m_setBackground;
    ui::Announcer *m_announcer;
    QAction *m_pick;
    Eyedropper *m_eyedropper;
    // Top-level popups of their own, so that the window keeps exactly the
    // children it was designed with.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<ui::Notice> m_notice;
    QTimer m_noticeTimer;
    QTimer m_describeTimer;

    Scene m_scene;
    // Luminances of the pixels under the title's glyphs, sorted and without
    // repeats; found once per picture and title, so each text color costs a
    // binary search.
    std::vector<double> m_luminances;
};

WebTools::WebTools(Form1 *form)
    : QObject(form),
      m_form(form),
      m_title(form->Label7),
      m_menuOwners{form->bilde, form->Label8, form->Label10},
      m_window(form),
      m_contrast(new QAction(this)),
      m_copy(new QAction(QStringLiteral("Copy #RRGGBB"), this)),
      m_copyVb(new QAction(QStringLiteral("Copy VB hex"), this)),
      m_notations{{{new QAction(this), QStringLiteral("rgb"), core::rgbNotation},
                   {new QAction(this), QStringLiteral("hsl"), core::hslNotation},
                   {new QAction(this), QStringLiteral("oklch"), core::oklchNotation}}},
      m_paste(new QAction(QStringLiteral("Paste color"), this)),
      m_setBackground(new QAction(QStringLiteral("Set as background"), this)),
      m_announcer(new ui::Announcer(form, this)),
      m_pick(new QAction(QStringLiteral("Pick from screen"), this)),
      m_eyedropper(new Eyedropper(form, this)),
      m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("webTools"));
    m_contrast->setObjectName(QStringLiteral("contrastLine"));
    m_contrast->setEnabled(false);
    m_copy->setObjectName(QStringLiteral("copyWebHex"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copyVb->setObjectName(QStringLiteral("copyVbHex"));
    m_paste->setObjectName(QStringLiteral("pasteColor"));
    m_paste->setShortcut(QKeySequence::Paste);
    m_pick->setObjectName(QStringLiteral("pickFromScreen"));
    m_pick->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Shown in the menu on every desktop: the key is the way to pick from the keyboard.
    m_pick->setShortcutVisibleInContextMenu(true);
    for (QAction *a : {m_copy, m_paste, m_pick}) {
        a->setShortcutContext(Qt::WindowShortcut);
        form->addAction(a);
    }
    connect(m_copy, &QAction::triggered, this, &WebTools::copyWebHex);
    connect(m_copyVb, &QAction::triggered, this, &WebTools::copyVbHex);
    connect(m_paste, &QAction::triggered, this, &WebTools::pasteColor);
    for (const Notation &n : m_notations) {
        n.action->setObjectName(QStringLiteral("copy") + n.name.at(0).toUpper() + n.name.mid(1));
        connect(n.action, &QAction::triggered, this, [this, a = n.action] { copyNotation(a); });
    }

    // The swatch's double-click from the keyboard, and the swatch's accessible
    // action: the swatch itself takes no focus.
    m_setBackground->setObjectName(QStringLiteral("setBackground"));
    m_setBackground->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    m_setBackground->setShortcutContext(Qt::WindowShortcut);
    form->bilde->addAction(m_setBackground);
    connect(m_setBackground, &QAction::triggered, form->bilde, &ui::Label::DblClick);
    // Nothing shows where the focus is: the reader hears the new background.
    connect(m_setBackground, &QAction::triggered, this, [this] {
        const QString code = m_form->Label14->caption();
        m_announcer->announce(code.isEmpty() ? QStringLiteral("Background set to the swatch's color")
                                             : QStringLiteral("Active background color ") + code);
    });

    connect(m_pick, &QAction::triggered, m_eyedropper, &Eyedropper::start);
    connect(m_eyedropper, &Eyedropper::picked, this, [this](const QColor &c) {
        hideNotice();
        takeColor(numberOf(c));
    });
    connect(m_eyedropper, &Eyedropper::failed, this, &WebTools::showNotice);

    m_menu->setObjectName(QStringLiteral("webToolsMenu"));
    m_menu->setFont(ui::defaultFont());
    m_menu->addAction(m_contrast);
    m_menu->addSeparator();
    m_menu->addAction(m_copy);
    m_menu->addAction(m_copyVb);
    for (const Notation &n : m_notations)
        m_menu->addAction(n.action);
    m_menu->addSeparator();
    m_menu->addAction(m_paste);
    m_menu->addAction(m_pick);
    m_menu->addSeparator();
    m_menu->addAction(m_setBackground);
    // The entries that name what they copy are written when the menu opens,
    // not at every slider step.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        m_contrast->setText(contrastText());
        updateNotations();
    });

    // The web hex code is the last thing each mix sets; before the first mix
    // there is nothing to copy.
    updateCopyEnabled();
    updateNotations();
    connect(form->Label10, &ui::Label::Change, this, &WebTools::updateCopyEnabled);
    // The swatch shows no words: a screen reader reads its color.
    connect(form->Label10, &ui::Label::Change, this,
            [form] { form->bilde->setSpokenText(QLatin1Char('#') + form->Label10->caption()); });

    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, this, &WebTools::hideNotice);

    // The menu's and the tooltip's events; the window's own for the menu key
    // and Shift+F10, which come to it from whatever control has the focus.
    for (QWidget *w : {static_cast<QWidget *>(form), static_cast<QWidget *>(form->bilde),
                       static_cast<QWidget *>(form->Label8), static_cast<QWidget *>(form->Label10),
                       static_cast<QWidget *>(form->Label7)})
        w->installEventFilter(this);

    // What the title's contrast depends on: its color, the window's back color
    // and the picture behind it, if one is shown.
    connect(form->Label7, &ui::Label::colorChanged, this, &WebTools::colorsChanged);
    connect(form, &ui::Form::backColorChanged, this, &WebTools::colorsChanged);
    connect(form->Image1, &ui::Image::pictureChanged, this, &WebTools::colorsChanged);
    connect(form->Image1, &ui::Image::shownChanged, this, &WebTools::colorsChanged);

    // The title's accessible description is kept up to date after each change
    // of the colors, once the handlers that changed them are done.
    m_describeTimer.setSingleShot(true);
    m_describeTimer.setInterval(0);
    connect(&m_describeTimer, &QTimer::timeout, this, &WebTools::describeTitle);
    describeTitle();
}

bool WebTools::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (std::find(m_menuOwners.begin(), m_menuOwners.end(), watched) != m_menuOwners.end()) {
            m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        // The menu key as the X11 platform delivers it; a right-click on the
        // background or a slider opens nothing.
        if (watched == m_window && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            popupFromKeyboard();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == m_window) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
                popupFromKeyboard();
                return true;
            }
        }
        break;
    case QEvent::ToolTip:
        if (watched == m_title) {
            // Worked out now, so that it is as fresh as the moment it is asked for.
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), contrastText(),
                               static_cast<QWidget *>(watched));
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Where the menu belongs: by the swatch, whose codes it copies.
void WebTools::popupFromKeyboard()
{
    // The X11 platform sends the menu key both as a key and as a menu request.
    if (m_menu->isVisible())
        return;
    const QWidget *swatch = m_form->bilde;
    m_menu->popup(swatch->mapToGlobal(swatch->rect().center()));
}

// Runs inside the mixer's handlers on every slider move, so it computes
// nothing: three slider moves of one paste make one new description, after them.
void WebTools::colorsChanged()
{
    if (!m_describeTimer.isActive())
        m_describeTimer.start();
}

void WebTools::describeTitle()
{
    const QString line = contrastText();
    if (line != m_form->Label7->accessibleDescription())
        m_form->Label7->setAccessibleDescription(line);
}

void WebTools::updateCopyEnabled()
{
    const bool mixed = !m_form->Label10->caption().isEmpty();
    m_copy->setEnabled(mixed);
    m_copyVb->setEnabled(mixed);
    if (m_menu->isVisible())
        updateNotations();
}

// The entries name the very text they copy, or only what they would copy before any mix.
void WebTools::updateNotations()
{
    // Before the first mix there is no code to read.
    const QString code = m_form->Label10->caption();
    const QString vb = m_form->Label8->caption();
    m_copy->setText(code.isEmpty() ? QStringLiteral("Copy #RRGGBB") : QStringLiteral("Copy #") + code);
    m_copyVb->setText(vb.isEmpty() ? QStringLiteral("Copy VB hex") : QStringLiteral("Copy VB hex ") + vb);
    const auto mix = code.isEmpty() ? std::nullopt : core::parseColor((QLatin1Char('#') + code).toStdString());
    for (const Notation &n : m_notations) {
        n.action->setEnabled(mix.has_value());
        n.action->setData(mix ? QString::fromStdString(n.write(*mix)) : QString());
        n.action->setText(QStringLiteral("Copy ") +
                          (mix ? n.action->data().toString() : n.name + QStringLiteral("()")));
    }
}

void WebTools::copyNotation(const QAction *action)
{
    const QString text = action->data().toString();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void WebTools::copyWebHex()
{
    const QString code = m_form->Label10->caption();
    if (!code.isEmpty())
        QGuiApplication::clipboard()->setText(QLatin1Char('#') + code);
}

void WebTools::copyVbHex()
{
    const QString code = m_form->Label8->caption();
    if (!code.isEmpty())
        QGuiApplication::clipboard()->setText(code);
}

void WebTools::pasteColor()
{
    if (ui::probeClipboardOwner(clipboardOwnerMilliseconds) == ui::ClipboardOwner::Silent) {
        showNotice(QStringLiteral("Not pasted: the program holding the clipboard did not answer"));
        return;
    }
    const QString text = QGuiApplication::clipboard()->text();
    const core::ColorReading reading = core::readColor(text.toStdString());
    if (!reading.color) {
        const std::string_view reason = core::refusalReason(reading.refusal);
        if (text.isEmpty())
            showNotice(QStringLiteral("Not a color: the clipboard holds no text"));
        else if (!reason.empty())
            showNotice(QStringLiteral("Not taken: ") +
                       QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
        else
            showNotice(QStringLiteral("Not a color: ") + shownText(text));
        return;
    }
    // The mix is opaque, and sRGB: say what of the text it could not keep.
    QStringList leftAside;
    if (reading.alpha < 1) {
        QString percent = QString::number(reading.alpha * 100, 'f', 1);
        if (percent.endsWith(QLatin1String(".0")))
            percent.chop(2);
        leftAside << QStringLiteral("alpha %1 % left aside").arg(percent);
    }
    if (reading.outOfGamut)
        leftAside << QStringLiteral("outside sRGB, brought inside");
    if (leftAside.isEmpty()) {
        hideNotice();
    } else {
        showNotice(leftAside.join(QStringLiteral("; ")));
    }
    takeColor(*reading.color);
}

void WebTools::takeColor(core::ColorNumber color)
{
    m_form->takeColor(core::redOf(color), core::greenOf(color), core::blueOf(color));
    // The focus stays where it was, so the reader hears the new code from here.
    m_announcer->announce(QStringLiteral("Web hex code ") + m_form->Label10->caption());
}

// A tooltip of its own: Qt's tooltip closes on the release of the V of Ctrl+V,
// before anyone could read it, and would take clipboard text for markup.
void WebTools::showNotice(const QString &text)
{
    if (!m_notice) {
        // A notification: a screen reader speaks it as it shows.
        m_notice = std::make_unique<ui::Notice>();
        m_notice->setObjectName(QStringLiteral("pasteNotice"));
        m_notice->setForegroundRole(QPalette::ToolTipText);
        m_notice->setBackgroundRole(QPalette::ToolTipBase);
        m_notice->setPalette(QToolTip::palette());
        m_notice->setFont(QToolTip::font());
        m_notice->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_notice->setMargin(3);
        m_notice->setAutoFillBackground(true);
    }
    // Its title, for tools that read windows by name.
    m_notice->setWindowTitle(text);
    // Below the sliders, left of the VB hex code's caption and above the web
    // hex code's: the free part of the window wide enough for words, where it
    // covers no readout and stays inside the window at any scale.
    const int gap = 3;
    const QRect room(QPoint(m_form->farge2->x(), m_form->farge2->geometry().bottom() + 1 + gap),
                     QPoint(m_form->Label12->x() - 1 - gap, m_form->Label9->y() - 1 - gap));
    m_notice->showWithin(text, QRect(m_form->client()->mapToGlobal(room.topLeft()), room.size()));
    m_noticeTimer.start(noticeMilliseconds);
}

void WebTools::hideNotice()
{
    if (m_notice)
        m_notice->hide();
}

QString WebTools::contrastText()
{
    const ui::Label *title = m_form->Label7;
    const core::ColorNumber text = numberOf(title->foreColor().shown());
    const bool picture = m_form->Image1->isVisibleTo(m_form) && m_form->Image1->hasPicture();
    const double ratio = picture ? worstOverPicture(text)
                                 : core::contrastRatio(text, numberOf(m_form->backColor().shown()));
    QString line = QString::fromStdString(core::contrastLine(ratio));
    if (title->foreColor().isSystem())
        line += QStringLiteral("; the title is in the system's text color until a slider moves");
    return line;
}

WebTools::Scene WebTools::currentScene() const
{
    const ui::Label *title = m_form->Label7;
    const ui::Image *image = m_form->Image1;
    Scene s;
    s.picture = image->picture().cacheKey();
    s.ratio = title->devicePixelRatioF();
    const QPoint corner = title->mapTo(m_form, QPoint()) - image->mapTo(m_form, QPoint());
    s.offset = QPoint(qRound(corner.x() * s.ratio), qRound(corner.y() * s.ratio));
    s.size = QSize(qRound(title->width() * s.ratio), qRound(title->height() * s.ratio));
    s.text = title->text();
    s.font = title->font();
    s.alignment = int(title->alignment()) | (title->wordWrap() ? int(Qt::TextWordWrap) : 0);
    s.back = numberOf(m_form->backColor().shown());
    return s;
}

double WebTools::worstOverPicture(core::ColorNumber text)
{
    const Scene scene = currentScene();
    if (!(scene == m_scene)) {
        scanPicture(scene);
        m_scene = scene;
    }
    if (m_luminances.empty()) // no glyph at all: nothing to read
        return core::contrastRatio(text, scene.back);
    // The worst contrast is against the luminance nearest the text's own.
    const double l = core::relativeLuminance(text);
    const auto it = std::lower_bound(m_luminances.begin(), m_luminances.end(), l);
    double worst = 21.0;
    if (it != m_luminances.end())
        worst = std::min(worst, core::contrastRatio(l, *it));
    if (it != m_luminances.begin())
        worst = std::min(worst, core::contrastRatio(l, *std::prev(it)));
    return worst;
}

// Draws the title's text as the title draws itself, into a mask at device
// pixels, and collects the luminance of the picture under every pixel that a
// glyph touches, an edge pixel as much as a solid one.
void WebTools::scanPicture(const Scene &scene)
{
    m_luminances.clear();
    if (scene.size.isEmpty())
        return;
    QImage mask(scene.size, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(scene.ratio);
    mask.fill(Qt::transparent);
    // Without DrawWindowBackground only the glyphs land in the mask.
    m_form->Label7->render(&mask, QPoint(), QRegion(), QWidget::DrawChildren);

    // The part of the title that lies on the picture; the rest of its glyphs,
    // if any, stand on the window's back color.
    const QRect title(scene.offset, scene.size);
    const QRect onPicture = title & m_form->Image1->picture().rect();
    const QImage picture = m_form->Image1->picture().copy(onPicture).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inMask = onPicture.translated(-scene.offset);

    std::array<double, 256> linear{};
    for (int v = 0; v < 256; ++v)
        linear[v] = core::linearChannel(v);
    const double backLuminance = core::relativeLuminance(scene.back);
    for (int y = 0; y < mask.height(); ++y) {
        const auto *maskLine = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            if (qAlpha(maskLine[x]) == 0)
                continue;
            if (!inMask.contains(x, y)) {
                m_luminances.push_back(backLuminance);
                continue;
            }
            const QRgb c = picture.pixel(x - inMask.x(), y - inMask.y());
            // The same sum as core::relativeLuminance, from a table of the channels.
            m_luminances.push_back(0.2126 * linear[qRed(c)] + 0.7152 * linear[qGreen(c)] +
                                   0.0722 * linear[qBlue(c)]);
        }
    }
    std::sort(m_luminances.begin(), m_luminances.end());
    m_luminances.erase(std::unique(m_luminances.begin(), m_luminances.end()), m_luminances.end());
}

} // namespace

void attachWebTools(Form1 *form)
{
    new WebTools(form);
}

#include "webtools.moc"
