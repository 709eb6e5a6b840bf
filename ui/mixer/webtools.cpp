#include "ui/mixer/webtools.h"

#include "ui/mixer/contrastwindow.h"
#include "ui/mixer/form1.h"
#include "ui/mixer/taken.h"
#include "ui/mixer/titlecontrast.h"
#include "ui/mixer/typedline.h"

#include "ui/colors/colorswindow.h"
#include "ui/eyedropper/eyedropper.h"

#include "core/colorparse.h"
#include "core/contrast.h"
#include "core/csscolor.h"
#include "ui/accessible.h"
#include "ui/clipboardreader.h"
#include "ui/fonts.h"
#include "ui/forms.h"
#include "ui/visibletext.h"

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
#include <optional>
#include <vector>

namespace {

constexpr int noticeLength = 40;
constexpr int noticeMilliseconds = 5000;

core::ColorNumber numberOf(const QColor &c)
{
    return core::colorNumber(c.red(), c.green(), c.blue());
}

class WebTools : public QObject
{
    Q_OBJECT

public:
    explicit WebTools(Form1 *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void copyWebHex();
    void copyVbHex();
    void copyNotation(const QAction *action);
    void updateNotations();
    // The mix as the swatch holds it; nothing before the first mix.
    std::optional<core::ColorNumber> mixed() const;
    void pasteColor();
    void pasted(ui::ClipboardReader::Outcome outcome, const QString &text);
    // Reads a color text as paste does, says what of it could not be kept or
    // why it is no color, and moves the sliders to it; the color, if taken.
    // empty: what to say when there is no text at all.
    std::optional<core::ColorNumber> takeText(const QString &text, const QString &empty);
    // Moves the sliders to the color and shows it whole.
    void takeColor(core::ColorNumber color);
    void updateCopyEnabled();
    void showNotice(const QString &text);
    void hideNotice();
    // The menu, asked for from the keyboard where no control has a menu of its own.
    void popupFromKeyboard();
    void describeTitle();
    // The contrast of the title's text against what lies behind it, in words.
    QString contrastText();

    Form1 *m_form;
    // The watched controls, held apart from the window: their events still
    // come while the window is being taken down, when it is no Form1 any more.
    const QObject *m_title;
    std::array<const QObject *, 4> m_menuOwners;
    const QObject *m_window;
    QAction *m_contrast;
    QAction *m_openContrast;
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
    // The clipboard is read while the window goes on answering; a second
    // paste while it waits joins that read.
    ui::ClipboardReader *m_clipboard;
    QAction *m_setBackground;
    ui::Announcer *m_announcer;
    QAction *m_pick;
    Eyedropper *m_eyedropper;
    QAction *m_type;
    std::unique_ptr<TypedLine> m_typedLine;
    // Top-level popups of their own, so that the window keeps exactly the
    // children it was designed with.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<ui::Notice> m_notice;
    QTimer m_noticeTimer;
    TitleContrast *m_titleContrast;
};

WebTools::WebTools(Form1 *form)
    : QObject(form),
      m_form(form),
      m_title(form->Label7),
      m_menuOwners{form->bilde, form->Label8, form->Label10, form->Label7},
      m_window(form),
      m_contrast(new QAction(this)),
      m_openContrast(new QAction(QStringLiteral("Contrast and suggestions\u2026"), this)),
      m_copy(new QAction(QStringLiteral("Copy #RRGGBB"), this)),
      m_copyVb(new QAction(QStringLiteral("Copy VB hex"), this)),
      m_notations{{{new QAction(this), QStringLiteral("rgb"), core::rgbNotation},
                   {new QAction(this), QStringLiteral("hsl"), core::hslNotation},
                   {new QAction(this), QStringLiteral("oklch"), core::oklchNotation}}},
      m_paste(new QAction(QStringLiteral("Paste color"), this)),
      m_clipboard(new ui::ClipboardReader(this)),
      m_setBackground(new QAction(QStringLiteral("Set as background"), this)),
      m_announcer(new ui::Announcer(form, this)),
      m_pick(new QAction(QStringLiteral("Pick from screen"), this)),
      m_eyedropper(new Eyedropper(form, this)),
      m_type(new QAction(QStringLiteral("Type a color…"), this)),
      m_menu(std::make_unique<QMenu>()),
      m_titleContrast(new TitleContrast(form, this))
{
    setObjectName(QStringLiteral("webTools"));
    m_contrast->setObjectName(QStringLiteral("contrastLine"));
    m_contrast->setEnabled(false);
    // The contrast window, from the title's and the swatch's menus or by its key.
    m_openContrast->setObjectName(QStringLiteral("openContrast"));
    m_openContrast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_openContrast->setShortcutVisibleInContextMenu(true);
    m_openContrast->setShortcutContext(Qt::WindowShortcut);
    form->addAction(m_openContrast);
    connect(m_openContrast, &QAction::triggered, this, [] { ui::Forms::show<ContrastWindow>(); });
    m_copy->setObjectName(QStringLiteral("copyWebHex"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copyVb->setObjectName(QStringLiteral("copyVbHex"));
    m_paste->setObjectName(QStringLiteral("pasteColor"));
    m_paste->setShortcut(QKeySequence::Paste);
    m_pick->setObjectName(QStringLiteral("pickFromScreen"));
    m_pick->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Shown in the menu on every desktop: the key is the way to pick from the keyboard.
    m_pick->setShortcutVisibleInContextMenu(true);
    m_type->setObjectName(QStringLiteral("typeColor"));
    m_type->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_type->setShortcutVisibleInContextMenu(true);
    for (QAction *a : {m_copy, m_paste, m_pick, m_type}) {
        a->setShortcutContext(Qt::WindowShortcut);
        form->addAction(a);
    }
    connect(m_copy, &QAction::triggered, this, &WebTools::copyWebHex);
    connect(m_copyVb, &QAction::triggered, this, &WebTools::copyVbHex);
    connect(m_paste, &QAction::triggered, this, &WebTools::pasteColor);
    connect(m_clipboard, &ui::ClipboardReader::done, this, &WebTools::pasted);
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
    // Connected after the mixer's own handler, so the background is set when it is told.
    connect(form->bilde, &ui::Label::DblClick, this, [this] {
        const ui::HeldColor back = m_form->bilde->backColor();
        if (!back.isSystem())
            emit ColorsTaken::instance().taken(back.colorNumber(), TakenHow::Background, QString());
    });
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
        emit ColorsTaken::instance().taken(numberOf(c), TakenHow::Picked, QString());
    });
    connect(m_eyedropper, &Eyedropper::failed, this, &WebTools::showNotice);

    connect(m_type, &QAction::triggered, this, [this] {
        if (!m_typedLine)
            m_typedLine = std::make_unique<TypedLine>(m_form->bilde, [this](const QString &text) {
                const auto color = takeText(text, QStringLiteral("Not a color: nothing was typed"));
                if (color)
                    emit ColorsTaken::instance().taken(*color, TakenHow::Typed, text);
                return color.has_value();
            });
        m_typedLine->open();
    });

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
    m_menu->addAction(m_type);
    m_menu->addAction(m_pick);
    m_menu->addSeparator();
    m_menu->addAction(m_setBackground);
    m_menu->addSeparator();
    m_menu->addAction(m_openContrast);
    attachColorsWindow(form, m_menu.get());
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

    // The title's accessible description is kept up to date after each change
    // of what its contrast depends on, once the handlers that changed it are done.
    connect(m_titleContrast, &TitleContrast::changed, this, &WebTools::describeTitle);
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
    const auto mix = mixed();
    for (const Notation &n : m_notations) {
        n.action->setEnabled(mix.has_value());
        n.action->setData(mix ? QString::fromStdString(n.write(*mix)) : QString());
        n.action->setText(QStringLiteral("Copy ") +
                          (mix ? n.action->data().toString() : n.name + QStringLiteral("()")));
    }
}

std::optional<core::ColorNumber> WebTools::mixed() const
{
    const ui::HeldColor swatch = m_form->bilde->backColor();
    if (swatch.isSystem())
        return std::nullopt;
    return swatch.colorNumber();
}

void WebTools::copyNotation(const QAction *action)
{
    const QString text = action->data().toString();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    if (const auto mix = mixed())
        emit ColorsTaken::instance().taken(*mix, TakenHow::Copied, text);
}

void WebTools::copyWebHex()
{
    const QString code = m_form->Label10->caption();
    if (code.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(QLatin1Char('#') + code);
    if (const auto mix = mixed())
        emit ColorsTaken::instance().taken(*mix, TakenHow::Copied, QLatin1Char('#') + code);
}

void WebTools::copyVbHex()
{
    const QString code = m_form->Label8->caption();
    if (code.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(code);
    if (const auto mix = mixed())
        emit ColorsTaken::instance().taken(*mix, TakenHow::Copied, code);
}

void WebTools::pasteColor()
{
    m_clipboard->read();
}

void WebTools::pasted(ui::ClipboardReader::Outcome outcome, const QString &text)
{
    if (outcome == ui::ClipboardReader::Outcome::Silent) {
        showNotice(QStringLiteral("Not pasted: the program holding the clipboard did not answer"));
        return;
    }
    if (outcome == ui::ClipboardReader::Outcome::Closed) {
        showNotice(QStringLiteral("Not pasted: the program holding the clipboard closed before sending its text"));
        return;
    }
    if (const auto color = takeText(text, QStringLiteral("Not a color: the clipboard holds no text")))
        emit ColorsTaken::instance().taken(*color, TakenHow::Pasted, text);
}

std::optional<core::ColorNumber> WebTools::takeText(const QString &text, const QString &empty)
{
    const core::ColorReading reading = core::readColor(text.toStdString());
    if (!reading.color) {
        const std::string_view reason = core::refusalReason(reading.refusal);
        if (text.isEmpty())
            showNotice(empty);
        else if (!reason.empty())
            showNotice(QStringLiteral("Not taken: ") +
                       QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
        else // at most 40 characters, nothing in them that breaks or reorders the line
            showNotice(QStringLiteral("Not a color: ") +
                       ui::visibleText(text, ui::Escapes::Backslashes, noticeLength));
        return std::nullopt;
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
    return *reading.color;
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
    return m_titleContrast->line();
}

} // namespace

void attachWebTools(Form1 *form)
{
    new WebTools(form);
}

#include "webtools.moc"
