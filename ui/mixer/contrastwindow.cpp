/*
 * Measures how well the mixer's title reads against what lies behind it and offers colors that
 * would reach each contrast level. A change reported by TitleContrast runs update, which writes
 * figures and verdicts at once and raises m_generation; startSearch then copies the inputs and
 * runs search on a worker thread, one at a time. The result returns through m_watcher to
 * showFound, which fills the rows and views only if its generation is still the current one.
 * takeText and takeBack put a suggestion into Form1. Levels and visions are matched by index
 * throughout, in the order of core::levels and core::visions.
 */
#include "ui/mixer/contrastwindow.h"

#include "ui/mixer/form1.h"
#include "ui/mixer/taken.h"
#include "ui/mixer/titlecontrast.h"

#include "core/apca.h"
#include "core/contrast.h"
#include "ui/accessible.h"
#include "ui/controls.h"
#include "ui/forms.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <unordered_map>

namespace {

// Red goes into the high byte whatever order ColorNumber keeps its parts in, and the zero padding
// keeps six digits: red 0, green 128, blue 255 gives "#0080FF".
QString codeOf(core::ColorNumber c)
{
    return QStringLiteral("#%1").arg((core::redOf(c) << 16) | (core::greenOf(c) << 8) | core::blueOf(c), 6, 16,
                                     QLatin1Char('0')).toUpper();
}

QColor colorOf(core::ColorNumber c)
{
    return QColor(core::redOf(c), core::greenOf(c), core::blueOf(c));
}

QString levelCaption(core::Level level)
{
    // There is no default case, so a compiler can warn when a Level is added without a caption;
    // the empty string after the switch serves only a value outside the enumeration.
    switch (level) {
    case core::Level::AALarge:
        return QStringLiteral("WCAG AA large text (3:1)");
    case core::Level::AA:
        return QStringLiteral("WCAG AA (4.5:1)");
    case core::Level::AAA:
        return QStringLiteral("WCAG AAA (7:1)");
    case core::Level::Lc45:
        return QStringLiteral("APCA Lc 45");
    case core::Level::Lc60:
        return QStringLiteral("APCA Lc 60");
    case core::Level::Lc75:
        return QStringLiteral("APCA Lc 75");
    case core::Level::Lc90:
        return QStringLiteral("APCA Lc 90");
    }
    return {};
}

QString visionCaption(core::Vision vision)
{
    switch (vision) {
    case core::Vision::Protanopia:
        return QStringLiteral("Protanopia");
    case core::Vision::Deuteranopia:
        return QStringLiteral("Deuteranopia");
    case core::Vision::Tritanopia:
        return QStringLiteral("Tritanopia");
    case core::Vision::Achromatopsia:
        return QStringLiteral("Achromatopsia");
    }
    return {};
}

QString ratioText(double ratio)
{
    // The ratio as the contrast line shows it: "Contrast 4.62:1 — ...".
    const std::string line = core::contrastLine(ratio);
    // "Contrast " is nine characters long, so the number starts at index 9 and ends before the
    // first colon from there: in "Contrast 4.62:1" the colon is at 13, and 13 - 9 = 4 characters
    // give "4.62". This depends on the wording of core::contrastLine; a change there must be
    // followed here.
    return QString::fromStdString(line.substr(9, line.find(':', 9) - 9));
}

QLabel *plainLabel(const QString &name, QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *swatch(const QString &name, QWidget *parent)
{
    QLabel *s = plainLabel(name, parent);
    s->setFixedSize(36, 18);
    s->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without this the label would not fill itself with its palette's Window color, which is the
    // role paintSwatch sets.
    s->setAutoFillBackground(true);
    return s;
}

// With no color the swatch takes its parent's background, so only its frame is seen, and a screen
// reader gets "none" instead of a code.
void paintSwatch(QLabel *s, std::optional<core::ColorNumber> color)
{
    QPalette p = s->palette();
    p.setColor(QPalette::Window, color ? colorOf(*color) : s->parentWidget()->palette().color(QPalette::Window));
    s->setPalette(p);
    s->setAccessibleName(color ? codeOf(*color) : QStringLiteral("none"));
}

// What a search is given: a copy of everything it reads, so that the window
// may change or go while it runs.
struct Input
{
    // The value of m_generation when the search was started; search hands it back untouched so
    // that showFound can tell a late answer from a current one.
    quint64 generation;
    core::ColorNumber text;
    core::ColorNumber back;
    bool overPicture;
    std::vector<core::ColorNumber> colors;
    QImage behind;
    // Only the alpha of each pixel is used, as the title's coverage there. search reads the rows
    // as QRgb, so the image must have 32-bit pixels with alpha.
    QImage mask;
};

// Runs on a worker thread, so it may read only its Input and must not touch a widget or a member
// of the window.
ContrastWindow::Found search(const Input &in)
{
    ContrastWindow::Found found;
    found.generation = in.generation;
    const core::Backdrop backdrop = core::Backdrop::of(in.colors);
    for (size_t i = 0; i < core::levels.size(); ++i) {
        // The search starts from the present text color and looks for the nearest one that reaches
        // the level against the whole backdrop. Over a picture there is no single background to
        // replace, so found.back is left unset for every level.
        found.text[i] = core::nearestText(core::levels[i], backdrop, in.text);
        if (!in.overPicture)
            found.back[i] = core::nearestBackground(core::levels[i], in.text, in.back);
    }
    // The title over what lies behind it, blended as the window draws it,
    // then every pixel as the reader sees it.
    QImage drawn = in.behind.convertToFormat(QImage::Format_RGB32);
    const QRgb text = colorOf(in.text).rgb();
    for (int y = 0; y < drawn.height() && y < in.mask.height(); ++y) {
        // The non-const scanLine gives drawn its own pixels before they are written, so the image
        // in Input stays as it was. Where the mask is smaller than the picture, the rest of the
        // picture is left without text.
        auto *line = reinterpret_cast<QRgb *>(drawn.scanLine(y));
        const auto *cover = reinterpret_cast<const QRgb *>(in.mask.constScanLine(y));
        for (int x = 0; x < drawn.width() && x < in.mask.width(); ++x) {
            const int a = qAlpha(cover[x]);
            if (a == 0)
                continue;
            const QRgb b = line[x];
            // Weights text and background by coverage; the added 127 rounds to the nearest value
            // instead of down. Text 200 over 100 at coverage 130 gives (26000 + 12500 + 127) / 255
            // = 151, where the exact value is 150.98 and a plain division would give 150.
            auto mixed = [a](int t, int u) { return (t * a + u * (255 - a) + 127) / 255; };
            line[x] = qRgb(mixed(qRed(text), qRed(b)), mixed(qGreen(text), qGreen(b)), mixed(qBlue(text), qBlue(b)));
        }
    }
    for (size_t v = 0; v < core::visions.size(); ++v) {
        const core::Vision vision = core::visions[v];
        // Remembers the simulated color of each distinct pixel color, so that a color filling many
        // pixels is worked out once per vision.
        std::unordered_map<QRgb, QRgb> seen;
        // A cheap shared copy that separates at the first scanLine; drawn keeps the unsimulated
        // pixels for the next vision.
        QImage view = drawn;
        for (int y = 0; y < view.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(view.scanLine(y));
            for (int x = 0; x < view.width(); ++x) {
                // The top byte is forced to 255 so that pixels with equal red, green and blue
                // share one entry whatever that byte held.
                auto [it, added] = seen.try_emplace(line[x] | 0xFF000000u, 0);
                if (added) {
                    const core::ColorNumber c =
                        core::simulateVision(vision, core::colorNumber(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
                    it->second = qRgb(core::redOf(c), core::greenOf(c), core::blueOf(c));
                }
                line[x] = it->second;
            }
        }
        // The pixels are device pixels; with the mask's ratio set, the label shows the view at the
        // title's logical size.
        view.setDevicePixelRatio(in.mask.devicePixelRatio());
        found.seen[v] = view;
        std::vector<core::ColorNumber> under;
        under.reserve(in.colors.size());
        for (core::ColorNumber c : in.colors)
            under.push_back(core::simulateVision(vision, c));
        // These figures come from the simulated colors under the title and the simulated text
        // color, not from the view's pixels, where blended glyph edges would count as colors of
        // their own.
        found.seenFigures[v] =
            core::worstFigures(core::Backdrop::of(under), core::simulateVision(vision, in.text));
    }
    return found;
}

} // namespace

ContrastWindow::ContrastWindow() : ui::Form(QStringLiteral("contrastWindow"))
{
    ui::setPageFrame(this, QStringLiteral("Contrast"), ui::MinMax::None);
    setAccessibleName(QStringLiteral("Contrast"));
    setFont(ui::defaultFont());
    m_announcer = new ui::Announcer(this, this);
    // Asks for the mixer without loading it. If it is not loaded, the window still opens, but
    // update and startSearch return at once and the take buttons do nothing.
    m_form = ui::Forms::loaded<Form1>();
    if (m_form)
        m_contrast = new TitleContrast(m_form, this);

    auto *layout = new QVBoxLayout(this);
    auto *figures = new QGridLayout;
    layout->addLayout(figures);
    figures->addWidget(plainLabel(QStringLiteral("wcagCaption"), this, QStringLiteral("WCAG 2.x ratio:")), 0, 0);
    wcagFigure = plainLabel(QStringLiteral("wcagFigure"), this);
    figures->addWidget(wcagFigure, 0, 1);
    figures->addWidget(plainLabel(QStringLiteral("apcaCaption"), this, QStringLiteral("APCA Lc:")), 1, 0);
    apcaFigure = plainLabel(QStringLiteral("apcaFigure"), this);
    figures->addWidget(apcaFigure, 1, 1);
    need = plainLabel(QStringLiteral("apcaNeed"), this);
    figures->addWidget(need, 2, 0, 1, 2);
    against = plainLabel(QStringLiteral("against"), this);
    figures->addWidget(against, 3, 0, 1, 2);
    figures->setColumnStretch(1, 1);

    auto *table = new QGridLayout;
    layout->addLayout(table);
    table->addWidget(plainLabel(QStringLiteral("levelHeading"), this, QStringLiteral("Level")), 0, 0);
    table->addWidget(plainLabel(QStringLiteral("textHeading"), this, QStringLiteral("Nearest text color")), 0, 2, 1, 3);
    table->addWidget(plainLabel(QStringLiteral("backHeading"), this, QStringLiteral("Nearest background")), 0, 5, 1, 3);
    for (size_t i = 0; i < core::levels.size(); ++i) {
        const core::Level level = core::levels[i];
        const QString key = QString::fromLatin1(core::levelName(level).data(), qsizetype(core::levelName(level).size()));
        // Row i belongs to core::levels[i]; the click handlers below capture the same i, and
        // takeText and takeBack use it to index the found colors.
        LevelRow &r = rows[i];
        r.name = plainLabel(QStringLiteral("level") + key, this, levelCaption(level));
        r.verdict = plainLabel(QStringLiteral("verdict") + key, this);
        r.textSwatch = swatch(QStringLiteral("textSwatch") + key, this);
        r.textCode = plainLabel(QStringLiteral("textCode") + key, this);
        // A code can be selected and copied from here as well.
        r.textCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
        r.takeText = new QPushButton(QStringLiteral("Take"), this);
        r.takeText->setObjectName(QStringLiteral("takeText") + key);
        r.backSwatch = swatch(QStringLiteral("backSwatch") + key, this);
        r.backCode = plainLabel(QStringLiteral("backCode") + key, this);
        r.backCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
        r.takeBack = new QPushButton(QStringLiteral("Set"), this);
        r.takeBack->setObjectName(QStringLiteral("takeBack") + key);
        const int row = int(i) + 1;
        table->addWidget(r.name, row, 0);
        table->addWidget(r.verdict, row, 1);
        table->addWidget(r.textSwatch, row, 2);
        table->addWidget(r.textCode, row, 3);
        table->addWidget(r.takeText, row, 4);
        table->addWidget(r.backSwatch, row, 5);
        table->addWidget(r.backCode, row, 6);
        table->addWidget(r.takeBack, row, 7);
        connect(r.takeText, &QPushButton::clicked, this, [this, i] { takeText(int(i)); });
        connect(r.takeBack, &QPushButton::clicked, this, [this, i] { takeBack(int(i)); });
    }
    table->setColumnStretch(3, 1);
    table->setColumnStretch(6, 1);

    layout->addWidget(plainLabel(QStringLiteral("visionHeading"), this,
                                 QStringLiteral("As readers with a color-vision deficiency see the title:")));
    auto *seen = new QGridLayout;
    layout->addLayout(seen);
    for (size_t v = 0; v < core::visions.size(); ++v) {
        const std::string_view name = core::visionName(core::visions[v]);
        const QString key = QString::fromLatin1(name.data(), qsizetype(name.size()));
        VisionView &view = views[v];
        view.figures = plainLabel(key + QStringLiteral("Figures"), this);
        view.picture = plainLabel(key + QStringLiteral("View"), this);
        view.picture->setAccessibleName(visionCaption(core::visions[v]) + QStringLiteral(" view of the title"));
        // Two visions stand side by side, each with its figures above its picture: the fourth, v =
        // 3, has its figures in row 2, column 1 and its picture in row 3.
        const int row = int(v / 2) * 2, column = int(v % 2);
        seen->addWidget(view.figures, row, column);
        seen->addWidget(view.picture, row + 1, column);
    }

    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    // Unloading hides the window now and deletes it from the event loop, so the button still
    // exists while its own click is being handled.
    connect(closeButton, &QPushButton::clicked, this, [this] { unload(); });

    if (m_contrast)
        connect(m_contrast, &TitleContrast::changed, this, &ContrastWindow::update);
    // Connected before the first update starts a search, so its end cannot be missed. The answer
    // is offered to showFound first; if changes came in meanwhile it is dropped there as stale,
    // and one new search starts with the latest values.
    connect(&m_watcher, &QFutureWatcher<Found>::finished, this, [this] {
        showFound(m_watcher.result());
        if (m_pending) {
            m_pending = false;
            startSearch();
        }
    });
    // Fills in the first figures and starts the first search. It comes before sizeHint below, so
    // that the size allows for these texts.
    update();

    // Beside the mixer window, where it does not cover the title.
    const QSize size = sizeHint().expandedTo(QSize(560, 0));
    const QRect mixer = m_form ? m_form->geometry() : QRect(0, 0, 0, 0);
    // right() is the last column inside the mixer: one at x = 100 and 400 wide ends at 499, so
    // this window starts at 511. Without a mixer right() is -1 and the window starts at 11.
    setGeometry(mixer.right() + 12, mixer.top(), size.width(), size.height());
    // A button that is always there: the Take buttons come and go with the suggestions.
    closeButton->setFocus();
}

ContrastWindow::~ContrastWindow() = default;

// Hides QWidget::update: inside this class a plain update() measures the title again and does not
// ask for a repaint.
void ContrastWindow::update()
{
    if (!m_form)
        return;
    m_text = m_contrast->text();
    m_back = m_contrast->back();
    m_overPicture = m_contrast->overPicture();
    const core::Figures f = m_contrast->figures();
    wcagFigure->setText(ratioText(f.wcag) + QStringLiteral(":1"));
    apcaFigure->setText(QStringLiteral("Lc ") + QString::fromStdString(core::apcaText(f.apca)));
    const double px = m_contrast->titlePixelSize();
    need->setText(QStringLiteral("The title, %1 px %2, needs Lc %3 by APCA's font table")
                      .arg(px)
                      .arg(m_contrast->titleWeight() >= 700 ? QStringLiteral("bold") : QStringLiteral("normal"))
                      .arg(QString::number(m_contrast->neededLc(), 'f', 1)));
    against->setText(m_overPicture
                         ? QStringLiteral("Text %1 over the picture: the worst under the title's letters")
                               .arg(codeOf(m_text))
                         : QStringLiteral("Text %1 on the background %2").arg(codeOf(m_text), codeOf(m_back)));
    for (size_t i = 0; i < core::levels.size(); ++i) {
        // Verdicts depend only on the figures, so they are right at once, while the suggestions
        // beside them remain those of the last search shown until the new one ends.
        const bool pass = core::reaches(core::levels[i], f);
        rows[i].verdict->setText(pass ? QStringLiteral("passes") : QStringLiteral("fails"));
        rows[i].name->setAccessibleDescription(rows[i].verdict->text());
    }
    // Must be raised before startSearch, which copies it into the Input; from here on the answer
    // of a search already running counts as stale.
    ++m_generation;
    startSearch();
}

void ContrastWindow::startSearch()
{
    if (!m_form)
        return;
    if (m_watcher.isRunning()) {
        // However many changes come during a search, they leave one flag. If generation 4 is being
        // searched while 5, 6 and 7 arrive, 5 and 6 are never searched: when 4 ends, the next
        // search takes 7.
        m_pending = true;
        return;
    }
    const ui::TitleScene scene = m_contrast->scene();
    // The background and mask images are made here, on the thread that owns the widgets; the
    // worker receives finished copies.
    Input in{m_generation, m_text, m_back, m_overPicture, m_contrast->colorsUnder(), ui::behindTitle(scene),
             ui::titleMask(scene)};
    m_watcher.setFuture(QtConcurrent::run([in] { return search(in); }));
}

void ContrastWindow::showFound(const Found &found)
{
    if (found.generation != m_generation)
        return;
    m_shownGeneration = found.generation;
    // Kept for the take buttons, so that a click takes the color its row shows, even when a newer
    // search is already under way.
    m_textFound = found.text;
    m_backFound = found.back;
    for (size_t i = 0; i < core::levels.size(); ++i) {
        LevelRow &r = rows[i];
        const QString level = levelCaption(core::levels[i]);
        const auto &t = found.text[i];
        paintSwatch(r.textSwatch, t);
        r.textCode->setText(!t ? QStringLiteral("no color reaches it")
                               : *t == m_text ? codeOf(*t) + QStringLiteral(" (the mix)") : codeOf(*t));
        // Taking the color already in use would change nothing, so the button is enabled only for
        // a different one.
        r.takeText->setEnabled(t && *t != m_text);
        r.takeText->setAccessibleName(t ? QStringLiteral("Take text color %1 for %2").arg(codeOf(*t), level)
                                        : QStringLiteral("No text color reaches %1").arg(level));
        const auto &b = found.back[i];
        paintSwatch(r.backSwatch, b);
        // The picture is tested first because b is empty there too, and "no color reaches it"
        // would then give the wrong reason.
        r.backCode->setText(m_overPicture ? QStringLiteral("over a picture: none")
                            : !b          ? QStringLiteral("no color reaches it")
                            : *b == m_back ? codeOf(*b) + QStringLiteral(" (as now)")
                                           : codeOf(*b));
        r.takeBack->setEnabled(b && *b != m_back && !m_overPicture);
        r.takeBack->setAccessibleName(b ? QStringLiteral("Set background %1 for %2").arg(codeOf(*b), level)
                                        : QStringLiteral("No background reaches %1").arg(level));
    }
    for (size_t v = 0; v < core::visions.size(); ++v) {
        const core::Figures &f = found.seenFigures[v];
        views[v].figures->setText(QStringLiteral("%1: %2:1, Lc %3")
                                      .arg(visionCaption(core::visions[v]), ratioText(f.wcag),
                                           QString::fromStdString(core::apcaText(f.apca))));
        views[v].picture->setPixmap(QPixmap::fromImage(found.seen[v]));
        views[v].picture->setAccessibleDescription(views[v].figures->text());
    }
}

// As paste does: each slider moves by setValue, so every handler runs.
void ContrastWindow::takeText(int level)
{
    const auto color = m_textFound[size_t(level)];
    // The buttons start out enabled, so a click may come before any search has been shown and find
    // no color here.
    if (!color || !m_form)
        return;
    m_form->takeColor(core::redOf(*color), core::greenOf(*color), core::blueOf(*color));
    emit ColorsTaken::instance().taken(*color, TakenHow::Suggested, {});
    m_announcer->announce(QStringLiteral("Text color ") + codeOf(*color) + QStringLiteral(" taken"));
}

// As the swatch's double-click does, with the suggested color.
void ContrastWindow::takeBack(int level)
{
    const auto color = m_backFound[size_t(level)];
    // The picture is checked again because it may have come back since the row was filled, while
    // m_backFound still holds colors found for a plain background.
    if (!color || !m_form || m_overPicture)
        return;
    const ui::HeldColor held = ui::HeldColor::number(*color);
    m_form->setBackColor(held);
    m_form->Label7->setBackColor(held);
    m_form->Label11->setBackColor(held);
    // Label14 gets the digits of core::bgrHex passed through core::bytt, not the red-first code
    // that codeOf gives and that is announced below.
    m_form->Label14->setCaption(QString::fromStdString(core::bytt(core::bgrHex(*color))));
    m_form->Label13->setVisible(true);
    m_form->Label14->setVisible(true);
    // With the picture hidden, the color just set is what lies behind the title; it is already in
    // place when the picture goes.
    m_form->Image1->setVisible(false);
    emit ColorsTaken::instance().taken(*color, TakenHow::Suggested, {});
    m_announcer->announce(QStringLiteral("Background set to ") + codeOf(*color));
}
