/*
 * Shows the color history and the palettes of the program's color store in two tabs, and lets
 * their colors be taken into the mixer, copied, named, moved and removed, and palettes be imported
 * and exported. The lists are views of m_store: a change goes to the store first, then the list is
 * filled again from it or the edited item is corrected in place. Items carry their store id, color
 * and last accepted name in data roles, so the handlers need no index back into the store.
 * m_filling is raised while code rewrites items, so that the lists' signals are not taken for the
 * user's edits. attachColorsWindow() adds the action that creates, places, refills and shows the
 * window.
 */
#include "ui/colors/colorswindow.h"

#include "ui/mixer/form1.h"
#include "ui/mixer/taken.h"

#include "core/csscolor.h"
#include "ui/accessible.h"
#include "ui/forms.h"
#include "ui/store/colorstore.h"
#include "ui/store/palettefiles.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Item data: the store's id of the entry, palette or color; the color as a number; and the name
// the store last accepted, which an edit is compared with and falls back to.
constexpr int idRole = Qt::UserRole;
constexpr int colorRole = Qt::UserRole + 1;
constexpr int nameRole = Qt::UserRole + 2;

// A 16 by 16 icon of the color. The one-pixel outline of drawRect(0, 0, 15, 15) runs through
// pixels 0 to 15, the outermost ones; its translucent black keeps a white swatch visible on a
// white list.
QIcon swatch(core::ColorNumber color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(core::redOf(color), core::greenOf(color), core::blueOf(color)));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 0, 96));
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

QString upperHex(core::ColorNumber color)
{
    return QString::fromStdString(core::hexCode(color, true));
}

// Auto-default is off because in a dialog such a button would be pressed by Return, which here is
// the lists' key for Take.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Only local files count, since importFile() reads from a path. The ending is compared without
// case, so "Sky.GPL" is accepted too.
bool isPaletteFile(const QUrl &url)
{
    return url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".gpl"), Qt::CaseInsensitive);
}

// One entry of the export menu: format is the key handed to exportPalette() and the store's export
// functions, and it also ends the action's object name, as in "export-gpl". The text holds a
// non-ASCII ellipsis and is therefore read as UTF-8.
struct FormatName {
    const char *format;
    const char *text;
};
constexpr FormatName formatNames[] = {
    {"gpl", "GIMP palette (.gpl)…"},
    {"css", "CSS custom properties (.css)…"},
    {"tailwind", "Tailwind CSS 4 theme (.css)…"},
    {"tokens", "Design tokens (.tokens.json)…"},
    {"text", "Plain text, one code a line (.txt)…"},
};

} // namespace

// Builds the pages, then the menus and list actions, then the connections, and fills the lists
// last, so that the row changes of the first fill already reach showColors() and updateButtons().
// The order of the tabs matters: chosenColor() takes index 0 for the history, and newPalette() and
// importFile() switch to index 1.
ColorsWindow::ColorsWindow()
    : ui::Form(QStringLiteral("Colors")), m_store(store::ColorStore::program()),
      m_announcer(new ui::Announcer(this, this))
{
    setWindowTitle(QStringLiteral("Colors"));
    setAcceptDrops(true);
    setGeometry(QRect(120, 120, 560, 440));

    auto *layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("colorsTabs"));
    tabs->setAccessibleName(QStringLiteral("History and palettes"));
    layout->addWidget(tabs);

    // History.
    auto *historyPage = new QWidget(tabs);
    historyPage->setObjectName(QStringLiteral("historyPage"));
    auto *hl = new QVBoxLayout(historyPage);
    historyList = new QListWidget(historyPage);
    historyList->setObjectName(QStringLiteral("historyList"));
    historyList->setAccessibleName(QStringLiteral("History, newest first"));
    historyList->setUniformItemSizes(true);
    hl->addWidget(historyList);
    auto *hb = new QHBoxLayout;
    historyTake = button(QStringLiteral("historyTake"), QStringLiteral("&Take"), historyPage);
    historyCopy = button(QStringLiteral("historyCopy"), QStringLiteral("&Copy"), historyPage);
    historyAdd = button(QStringLiteral("historyAdd"), QStringLiteral("&Add to palette"), historyPage);
    historyRemove = button(QStringLiteral("historyRemove"), QStringLiteral("&Remove"), historyPage);
    historyClear = button(QStringLiteral("historyClear"), QStringLiteral("C&lear history…"), historyPage);
    for (QPushButton *b : {historyTake, historyCopy, historyAdd, historyRemove, historyClear})
        hb->addWidget(b);
    hl->addLayout(hb);
    tabs->addTab(historyPage, QStringLiteral("&History"));

    // Palettes: their names on the left, the chosen one's colors on the right.
    auto *palettePage = new QWidget(tabs);
    palettePage->setObjectName(QStringLiteral("palettePage"));
    auto *pl = new QGridLayout(palettePage);
    paletteList = new QListWidget(palettePage);
    paletteList->setObjectName(QStringLiteral("paletteList"));
    paletteList->setAccessibleName(QStringLiteral("Palettes"));
    paletteList->setAccessibleDescription(QStringLiteral("F2 renames the palette"));
    paletteList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    colorList = new QListWidget(palettePage);
    colorList->setObjectName(QStringLiteral("colorList"));
    colorList->setAccessibleName(QStringLiteral("Colors of the palette"));
    colorList->setAccessibleDescription(QStringLiteral("F2 names the color"));
    // Unlike the palette list, this one does not edit on a double click: that activates the item,
    // which takes its color into the mixer.
    colorList->setEditTriggers(QAbstractItemView::EditKeyPressed);
    colorList->setUniformItemSizes(true);
    pl->addWidget(paletteList, 0, 0);
    pl->addWidget(colorList, 0, 1);
    pl->setColumnStretch(0, 2);
    pl->setColumnStretch(1, 3);
    auto *pb = new QVBoxLayout;
    paletteNew = button(QStringLiteral("paletteNew"), QStringLiteral("&New palette"), palettePage);
    paletteDelete = button(QStringLiteral("paletteDelete"), QStringLiteral("&Delete palette…"), palettePage);
    paletteImport = button(QStringLiteral("paletteImport"), QStringLiteral("&Import .gpl…"), palettePage);
    paletteExport = button(QStringLiteral("paletteExport"), QStringLiteral("E&xport"), palettePage);
    for (QPushButton *b : {paletteNew, paletteDelete, paletteImport, paletteExport})
        pb->addWidget(b);
    pb->addStretch();
    auto *cb = new QVBoxLayout;
    colorAddMix = button(QStringLiteral("colorAddMix"), QStringLiteral("Add the &mix"), palettePage);
    colorTake = button(QStringLiteral("colorTake"), QStringLiteral("&Take"), palettePage);
    colorUp = button(QStringLiteral("colorUp"), QStringLiteral("Move &up"), palettePage);
    colorDown = button(QStringLiteral("colorDown"), QStringLiteral("Move do&wn"), palettePage);
    colorRemove = button(QStringLiteral("colorRemove"), QStringLiteral("&Remove"), palettePage);
    for (QPushButton *b : {colorAddMix, colorTake, colorUp, colorDown, colorRemove})
        cb->addWidget(b);
    cb->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addLayout(pb);
    buttons->addLayout(cb);
    pl->addLayout(buttons, 0, 2);
    tabs->addTab(palettePage, QStringLiteral("&Palettes"));

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("colorsStatus"));
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    layout->addWidget(status);

    setTabOrder(tabs, historyList);
    setTabOrder(paletteList, colorList);
    // The list is what the window is for: it has the focus when it opens.
    historyList->setFocus();

    // The copy menu, and the add-to-palette menu, filled as they open.
    auto *copyMenu = new QMenu(historyCopy);
    copyMenu->setObjectName(QStringLiteral("copyMenu"));
    historyCopy->setMenu(copyMenu);
    // Filled at each opening, so the entries belong to the color chosen at that moment and not to
    // the one chosen when the window was built.
    connect(copyMenu, &QMenu::aboutToShow, this, [this, copyMenu] { fillCopyMenu(copyMenu); });
    auto *addMenu = new QMenu(historyAdd);
    addMenu->setObjectName(QStringLiteral("addMenu"));
    historyAdd->setMenu(addMenu);
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] { fillAddMenu(addMenu); });
    auto *exportMenu = new QMenu(paletteExport);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    for (const FormatName &f : formatNames) {
        QAction *a = exportMenu->addAction(QString::fromUtf8(f.text));
        a->setObjectName(QStringLiteral("export-") + QLatin1String(f.format));
        connect(a, &QAction::triggered, this, [this, format = QString::fromLatin1(f.format)] { exportPalette(format); });
    }
    paletteExport->setMenu(exportMenu);

    // The keys of the lists, also their right-click menus.
    const auto listAction = [this](QListWidget *list, const QString &text, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, list);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        list->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    historyList->setContextMenuPolicy(Qt::ActionsContextMenu);
    colorList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Shared by both lists and their Take buttons: chosenColor() decides by the open tab which
    // list is meant.
    const auto takeChosen = [this] {
        if (const auto c = chosenColor())
            take(*c);
    };
    const auto copyChosen = [this] {
        if (const auto c = chosenColor())
            copy(upperHex(*c));
    };
    listAction(historyList, QStringLiteral("Take"), QKeySequence(Qt::Key_Return), takeChosen);
    listAction(historyList, QStringLiteral("Copy #RRGGBB"), QKeySequence::Copy, copyChosen);
    const auto removeEntry = [this] {
        if (QListWidgetItem *item = historyList->currentItem())
            if (m_store.removeHistory(item->data(idRole).toLongLong()))
                showHistory();
    };
    listAction(historyList, QStringLiteral("Remove"), QKeySequence::Delete, removeEntry);
    listAction(colorList, QStringLiteral("Take"), QKeySequence(Qt::Key_Return), takeChosen);
    listAction(colorList, QStringLiteral("Copy #RRGGBB"), QKeySequence::Copy, copyChosen);
    // The row is read before the list is filled again, so the selection stays where it was.
    // Removing row 2 of three colors leaves two, and min(2, 1) selects row 1; removing the last
    // color left gives min(0, -1), and row -1 selects nothing.
    const auto removeColor = [this] {
        const int row = colorList->currentRow();
        if (const qint64 id = currentColorId(); id && m_store.removeColor(id)) {
            showColors();
            colorList->setCurrentRow(std::min(row, colorList->count() - 1));
        }
    };
    listAction(colorList, QStringLiteral("Remove"), QKeySequence::Delete, removeColor);
    listAction(colorList, QStringLiteral("Move up"), QKeySequence(Qt::ALT | Qt::Key_Up), [this] { moveColor(-1); });
    listAction(colorList, QStringLiteral("Move down"), QKeySequence(Qt::ALT | Qt::Key_Down), [this] { moveColor(1); });

    connect(historyList, &QListWidget::itemActivated, this, takeChosen);
    connect(colorList, &QListWidget::itemActivated, this, takeChosen);
    connect(historyTake, &QPushButton::clicked, this, takeChosen);
    connect(colorTake, &QPushButton::clicked, this, takeChosen);
    connect(historyRemove, &QPushButton::clicked, this, removeEntry);
    connect(colorRemove, &QPushButton::clicked, this, removeColor);
    connect(historyClear, &QPushButton::clicked, this, &ColorsWindow::clearHistory);
    connect(paletteNew, &QPushButton::clicked, this, &ColorsWindow::newPalette);
    connect(paletteDelete, &QPushButton::clicked, this, &ColorsWindow::deletePalette);
    connect(paletteImport, &QPushButton::clicked, this, &ColorsWindow::importChosen);
    connect(colorAddMix, &QPushButton::clicked, this, &ColorsWindow::addMix);
    connect(colorUp, &QPushButton::clicked, this, [this] { moveColor(-1); });
    connect(colorDown, &QPushButton::clicked, this, [this] { moveColor(1); });
    // Clearing and filling the palette list changes its current row as well; without the guard the
    // colors would be looked up from a half-filled list. showPalettes() calls showColors() itself
    // when it is done.
    connect(paletteList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            showColors();
    });
    connect(historyList, &QListWidget::currentRowChanged, this, &ColorsWindow::updateButtons);
    connect(colorList, &QListWidget::currentRowChanged, this, &ColorsWindow::updateButtons);
    connect(tabs, &QTabWidget::currentChanged, this, &ColorsWindow::updateButtons);

    // A name edited in place is kept, or put back when the store refuses it.
    // The item is changed where it is: the list's editor is still closing.
    connect(paletteList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        const qint64 id = item->data(idRole).toLongLong();
        const QString before = item->data(nameRole).toString();
        const QString name = item->text().trimmed();
        const bool renamed = name != before && m_store.renamePalette(id, name);
        if (!renamed && name != before)
            say(m_store.isOn() ? QStringLiteral("Not renamed: another palette has that name, or it is empty")
                               : m_store.problem());
        m_filling = true;
        item->setText(renamed ? name : before);
        item->setData(nameRole, item->text());
        m_filling = false;
    });
    // For the item "#FF8000  Rust", typing "#FF8000  Amber" or just "Amber" gives the name Amber,
    // and the item is shown with its code in front again. When the store refuses, the name comes
    // back from nameRole. With an empty name the item shows the code alone.
    connect(colorList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        const qint64 id = item->data(idRole).toLongLong();
        const QString code = upperHex(item->data(colorRole).toInt());
        QString name = item->text().trimmed();
        // The item shows "#RRGGBB  name"; the editor may keep the code in front.
        if (name.startsWith(code))
            name = name.mid(code.size()).trimmed();
        if (!m_store.renameColor(id, name))
            name = item->data(nameRole).toString();
        m_filling = true;
        item->setText(name.isEmpty() ? code : code + QStringLiteral("  ") + name);
        item->setData(nameRole, name);
        m_filling = false;
    });

    // The buttons are set again because most of them depend on m_store.isOn(), which may differ
    // after a failure.
    connect(&m_store, &store::ColorStore::failed, this, [this](const QString &problem) {
        say(problem);
        updateButtons();
    });
    // A color taken in the mixer while the window is open shows at once; the
    // steps of one paste or pick make one refill, after them.
    connect(&m_store, &store::ColorStore::changed, this, [this] {
        if (m_historyQueued)
            return;
        m_historyQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_historyQueued = false;
            showHistory();
        });
    });
    reload();
}

// The mixer's window, or null when it is not loaded. It is asked for at each use instead of being
// kept, so callers must check the result.
Form1 *ColorsWindow::mixer() const
{
    return ui::Forms::loaded<Form1>();
}

// Puts the text in the status line and also hands it to the announcer, so a result is not only
// visible.
void ColorsWindow::say(const QString &text)
{
    status->setText(text);
    m_announcer->announce(text);
}

// Fills both tabs from the store again and keeps the chosen palette: its id is read as the
// argument, before showPalettes() clears the list. A store that is off has its problem put in the
// status line without an announcement.
void ColorsWindow::reload()
{
    if (!m_store.isOn())
        status->setText(m_store.problem());
    showHistory();
    showPalettes(currentPalette());
}

// Keeps the row number, not the entry: row 2 stays selected even if a new color at the top has
// pushed its former entry to row 3. The row must be read before clear(). On the first fill it is
// -1, which the clamp turns into 0; an empty list gets no selection.
void ColorsWindow::showHistory()
{
    const int row = historyList->currentRow();
    m_filling = true;
    historyList->clear();
    const QLocale locale;
    for (const store::HistoryEntry &e : m_store.history()) {
        QString text = upperHex(e.color) + QStringLiteral("   ") + e.how;
        // The source text is quoted when it says more than the code itself, and cut to 60
        // characters.
        if (!e.text.isEmpty() && e.text != upperHex(e.color))
            text += QStringLiteral(" \u201C") + e.text.left(60) + QStringLiteral("\u201D");
        text += QStringLiteral("   ") + locale.toString(e.when.toLocalTime(), QLocale::ShortFormat);
        // simplified() turns line breaks in the quoted text into spaces, so an entry stays on one
        // line, as the list's uniform item sizes expect. It also shrinks the runs of spaces put
        // between the parts to one.
        auto *item = new QListWidgetItem(swatch(e.color), text.simplified(), historyList);
        item->setData(idRole, e.id);
        item->setData(colorRole, e.color);
    }
    m_filling = false;
    if (historyList->count() > 0)
        historyList->setCurrentRow(std::clamp(row, 0, historyList->count() - 1));
    updateButtons();
}

// Selects the palette with the given id, or the first one when no palette has it.
void ColorsWindow::showPalettes(qint64 select)
{
    m_filling = true;
    paletteList->clear();
    int selectRow = 0;
    for (const store::Palette &p : m_store.palettes()) {
        // The count before the item is added is the row the item will get.
        if (p.id == select)
            selectRow = paletteList->count();
        auto *item = new QListWidgetItem(p.name, paletteList);
        item->setData(idRole, p.id);
        item->setData(nameRole, p.name);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
    if (paletteList->count() > 0)
        paletteList->setCurrentRow(selectRow);
    // Needed besides the row change above: with no palettes left there is none to react to, and
    // the colors of the former palette would stay in the list.
    showColors();
}

// Selects the color with the given id. Without a match the former row is kept as far as the list
// reaches: row 5 in a palette of three colors becomes row 2. With no palette chosen the list is
// left empty.
void ColorsWindow::showColors(qint64 select)
{
    const qint64 palette = currentPalette();
    const int row = colorList->currentRow();
    m_filling = true;
    colorList->clear();
    int selectRow = -1;
    if (palette) {
        for (const store::Palette &p : m_store.palettes()) {
            if (p.id != palette)
                continue;
            for (const store::PaletteColor &c : p.colors) {
                if (c.id == select)
                    selectRow = colorList->count();
                QString text = upperHex(c.color);
                if (!c.name.isEmpty())
                    text += QStringLiteral("  ") + c.name;
                auto *item = new QListWidgetItem(swatch(c.color), text, colorList);
                item->setData(idRole, c.id);
                item->setData(colorRole, c.color);
                item->setData(nameRole, c.name);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            }
        }
    }
    m_filling = false;
    if (colorList->count() > 0)
        colorList->setCurrentRow(selectRow >= 0 ? selectRow : std::clamp(row, 0, colorList->count() - 1));
    updateButtons();
}

// The chosen palette's id, or 0 for none; callers test for 0, so no palette in the store may have
// that id. currentColorId() follows the same rule for colors.
qint64 ColorsWindow::currentPalette() const
{
    const QListWidgetItem *item = paletteList->currentItem();
    return item ? item->data(idRole).toLongLong() : 0;
}

qint64 ColorsWindow::currentColorId() const
{
    const QListWidgetItem *item = colorList->currentItem();
    return item ? item->data(idRole).toLongLong() : 0;
}

// Goes by the open tab, so a selection on the hidden tab is not used. The color comes from the
// item's own data, not from the store.
std::optional<core::ColorNumber> ColorsWindow::chosenColor() const
{
    const QListWidget *list = tabs->currentIndex() == 0 ? historyList : colorList;
    const QListWidgetItem *item = list->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(colorRole).toInt();
}

// Taking and copying a history entry do not need the store, as the item holds the color; what
// changes the store needs isOn(). Of three colors, row 0 can only move down (0 + 1 < 3) and row 2
// only up (2 + 1 is not below 3). A current row of -1 means no color and disables its buttons.
void ColorsWindow::updateButtons()
{
    const bool on = m_store.isOn();
    const bool entry = historyList->currentItem() != nullptr;
    historyTake->setEnabled(entry && mixer());
    historyCopy->setEnabled(entry);
    historyAdd->setEnabled(entry && on);
    historyRemove->setEnabled(entry && on);
    historyClear->setEnabled(historyList->count() > 0 && on);
    const bool palette = paletteList->currentItem() != nullptr;
    const int row = colorList->currentRow();
    paletteNew->setEnabled(on);
    paletteDelete->setEnabled(palette && on);
    paletteImport->setEnabled(on);
    paletteExport->setEnabled(palette);
    colorAddMix->setEnabled(palette && on && mixer() && !mixer()->Label10->caption().isEmpty());
    colorTake->setEnabled(row >= 0 && mixer());
    colorUp->setEnabled(row > 0 && on);
    colorDown->setEnabled(row >= 0 && row + 1 < colorList->count() && on);
    colorRemove->setEnabled(row >= 0 && on);
}

void ColorsWindow::take(core::ColorNumber color)
{
    // Checked here although the Take buttons are disabled without a mixer: Return, the right-click
    // menu and a double click come here without passing those buttons.
    Form1 *form = mixer();
    if (!form)
        return;
    // As a paste moves them: each slider's own Change does the rest.
    form->farge->setValue(core::redOf(color));
    form->farge1->setValue(core::greenOf(color));
    form->farge2->setValue(core::blueOf(color));
    say(QStringLiteral("Taken into the mixer: ") + upperHex(color));
}

void ColorsWindow::copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    say(QStringLiteral("Copied ") + text);
}

// Each action holds its own copy of the text it shows, so what is copied is exactly what the menu
// offered.
void ColorsWindow::fillCopyMenu(QMenu *menu)
{
    menu->clear();
    const auto color = chosenColor();
    if (!color)
        return;
    const QString texts[] = {upperHex(*color), QString::fromStdString(core::bgrHex(*color)),
                             QString::fromStdString(core::rgbNotation(*color)),
                             QString::fromStdString(core::hslNotation(*color)),
                             QString::fromStdString(core::oklchNotation(*color))};
    for (const QString &text : texts) {
        QAction *a = menu->addAction(QStringLiteral("Copy ") + text);
        connect(a, &QAction::triggered, this, [this, text] { copy(text); });
    }
}

void ColorsWindow::fillAddMenu(QMenu *menu)
{
    menu->clear();
    const auto color = chosenColor();
    if (!color)
        return;
    for (const store::Palette &p : m_store.palettes()) {
        QAction *a = menu->addAction(p.name);
        a->setData(p.id);
        // Id, name and color are copied into the action, because the loop's palette is gone when
        // it is triggered. The list is filled again whether or not the store took the color, and
        // the palette chosen there stays chosen.
        connect(a, &QAction::triggered, this, [this, id = p.id, name = p.name, c = *color] {
            if (m_store.addToPalette(id, c))
                say(QStringLiteral("Added %1 to %2").arg(upperHex(c), name));
            showPalettes(currentPalette());
        });
    }
    menu->addSeparator();
    QAction *fresh = menu->addAction(QStringLiteral("New palette"));
    fresh->setObjectName(QStringLiteral("addToNewPalette"));
    // Creating and adding are two steps: if the second fails, the new palette still exists, empty,
    // and is selected without a message of success. If creating fails, id 0 matches no palette and
    // the first is selected.
    connect(fresh, &QAction::triggered, this, [this, c = *color] {
        const auto id = m_store.createPalette(m_store.freeName(QStringLiteral("Palette")));
        if (id && m_store.addToPalette(*id, c))
            say(QStringLiteral("Added %1 to a new palette").arg(upperHex(c)));
        showPalettes(id.value_or(0));
    });
}

// The tab is opened and the new palette selected before the editor is opened, since the item
// edited is the list's current one. The name from freeName() stays if the edit is given up.
void ColorsWindow::newPalette()
{
    const auto id = m_store.createPalette(m_store.freeName(QStringLiteral("Palette")));
    if (!id)
        return;
    tabs->setCurrentIndex(1);
    showPalettes(*id);
    // Named at once, in place.
    paletteList->setFocus();
    if (QListWidgetItem *item = paletteList->currentItem())
        paletteList->editItem(item);
}

void ColorsWindow::deletePalette()
{
    const QListWidgetItem *item = paletteList->currentItem();
    if (!item)
        return;
    // Copied before the question is shown: exec() runs an event loop, and the item is not touched
    // again after it.
    const QString name = item->text();
    const qint64 id = item->data(idRole).toLongLong();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Delete palette"),
                    QStringLiteral("Delete the palette \u201C%1\u201D and its colors?").arg(name),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("confirmDelete"));
    // The name is the user's own text; as plain text, a name like "<b>" is shown and not taken for
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    if (m_store.deletePalette(id))
        say(QStringLiteral("Deleted the palette ") + name);
    showPalettes();
}

void ColorsWindow::clearHistory()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Clear history"),
                    QStringLiteral("Remove all %1 colors from the history?").arg(historyList->count()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("confirmClear"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    if (m_store.clearHistory())
        say(QStringLiteral("The history is cleared"));
    showHistory();
}

// Reads the file, stores it as a palette and selects it. Returns false with the reason in the
// status line when the file cannot be read or the store refuses it; the tab and the lists are then
// left as they were.
bool ColorsWindow::importFile(const QString &path)
{
    const store::GplFile read = store::readGplFile(path);
    if (!read.error.isEmpty()) {
        say(QStringLiteral("Not imported: ") + read.error);
        return false;
    }
    const auto name = m_store.importPalette(read.name, read.colors);
    if (!name) {
        say(QStringLiteral("Not imported: ") + m_store.problem());
        return false;
    }
    tabs->setCurrentIndex(1);
    showPalettes();
    // Looked up by the name the store returned, which is the one the list shows, and not by the
    // name in the file.
    for (int i = 0; i < paletteList->count(); ++i)
        if (paletteList->item(i)->text() == *name)
            paletteList->setCurrentRow(i);
    // The number goes in first and the name last, so a name that itself contains "%1" is not
    // filled in as a placeholder.
    say(QStringLiteral("Imported %1 colors as the palette \u201C%2\u201D").arg(read.colors.size()).arg(*name));
    return true;
}

void ColorsWindow::importChosen()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import a GIMP palette"), QString(),
                                                      QStringLiteral("GIMP palettes (*.gpl);;All files (*)"));
    if (!path.isEmpty())
        importFile(path);
}

// Writes the chosen palette to a file in the given format. The format must be one that
// store::exportPalette() knows, as its result is dereferenced at once. An empty path means the
// dialog was canceled, and nothing is said.
void ColorsWindow::exportPalette(const QString &format)
{
    const QListWidgetItem *item = paletteList->currentItem();
    if (!item)
        return;
    const auto palette = m_store.palette(item->text());
    if (!palette)
        return;
    // cssNames() turns a list of colors into names; here a list of one, with the palette's name
    // and a color number that serves no purpose, gives the suggested file name without its suffix.
    QString base = QString::fromStdString(core::cssNames({{0, palette->name.toStdString()}}).front());
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export the palette"),
                                                      base + store::exportSuffix(format));
    if (path.isEmpty())
        return;
    QString error;
    if (store::saveFile(path, *store::exportPalette(*palette, format), &error))
        say(QStringLiteral("Exported to ") + QFileInfo(path).fileName());
    else
        say(QStringLiteral("Not exported: ") + error);
}

// Adds the mixer's color to the chosen palette. Label10's caption is a hex code without "#", so
// the sign is put in front; a caption that gives no color adds nothing. Selecting the last row
// counts on the store adding at the end.
void ColorsWindow::addMix()
{
    const Form1 *form = mixer();
    const qint64 palette = currentPalette();
    if (!form || !palette)
        return;
    const auto color = store::colorOfHex(QLatin1Char('#') + form->Label10->caption().toLower());
    if (color && m_store.addToPalette(palette, *color)) {
        showColors();
        colorList->setCurrentRow(colorList->count() - 1);
        say(QStringLiteral("Added ") + upperHex(*color));
    }
}

// Moves the chosen color by -1 (up) or 1 (down). The keys reach this even where the buttons are
// disabled, so the ends are checked here: row 0 with -1 gives -1, row 2 of three with 1 gives 3,
// and both are left alone. Selecting by id afterwards lets the selection follow the color to its
// new row.
void ColorsWindow::moveColor(int by)
{
    const int row = colorList->currentRow();
    const qint64 id = currentColorId();
    if (!id || row + by < 0 || row + by >= colorList->count())
        return;
    if (m_store.moveColor(id, row + by))
        showColors(id);
}

// One palette file among the dragged ones is enough to accept the drag; without acceptance here no
// drop would follow. dropEvent() passes over the others.
void ColorsWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), isPaletteFile))
        event->acceptProposedAction();
}

// Imports the palette files one after another, so the status line ends with the result of the
// last. The drop counts as accepted once it held a palette file, even if the import failed.
void ColorsWindow::dropEvent(QDropEvent *event)
{
    bool any = false;
    for (const QUrl &url : event->mimeData()->urls())
        if (isPaletteFile(url)) {
            importFile(url.toLocalFile());
            any = true;
        }
    if (any)
        event->acceptProposedAction();
}

void attachColorsWindow(Form1 *form, QMenu *menu)
{
    auto *open = new QAction(QStringLiteral("Colors…"), form);
    open->setObjectName(QStringLiteral("openColors"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    open->setShortcutContext(Qt::WindowShortcut);
    // The key is shown in the menu on every desktop, as "Pick from screen" shows its own.
    open->setShortcutVisibleInContextMenu(true);
    // Added to the form as well as to the menu, so that the shortcut works in the form's window
    // while the menu is closed.
    form->addAction(open);
    menu->addAction(open);
    QObject::connect(open, &QAction::triggered, form, [form] {
        // Asked before get(), which creates the window when there is none. Only a new window is
        // placed, so one that the user has moved keeps its position.
        const bool fresh = !ui::Forms::loaded<ColorsWindow>();
        ColorsWindow &w = ui::Forms::get<ColorsWindow>();
        // Beside the mixer, where the swatch stays in sight; a window that
        // would reach past the screen is moved onto it as it shows.
        if (fresh)
            w.setGeometry(QRect(form->geometry().topRight() + QPoint(24, 0), w.size()));
        w.reload();
        ui::Forms::show<ColorsWindow>();
    });
}
