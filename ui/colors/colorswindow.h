#pragma once

#include "ui/form.h"

#include "core/colormodel.h"

class Form1;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabWidget;

namespace store {
class ColorStore;
}
namespace ui {
class Announcer;
}

// The colors kept between runs: the history of every color taken, newest
// first, and the named palettes. An entry is taken again into the mixer (its
// sliders move as a paste moves them), copied, added to a palette or
// removed; palettes are made, renamed (F2), deleted, imported from GIMP
// palette files (also by dropping them on the window) and exported for web
// projects. It opens from the mixer's swatch and hex codes' menu, or Ctrl+H.
class ColorsWindow : public ui::Form
{
    Q_OBJECT

public:
    ColorsWindow();

    QTabWidget *tabs;
    QListWidget *historyList;
    QPushButton *historyTake;
    QPushButton *historyCopy;
    QPushButton *historyAdd;
    QPushButton *historyRemove;
    QPushButton *historyClear;
    QListWidget *paletteList;
    QPushButton *paletteNew;
    QPushButton *paletteDelete;
    QPushButton *paletteImport;
    QPushButton *paletteExport;
    QListWidget *colorList;
    QPushButton *colorAddMix;
    QPushButton *colorTake;
    QPushButton *colorUp;
    QPushButton *colorDown;
    QPushButton *colorRemove;
    QLabel *status;

    // Reads the history and the palettes from the store again.
    void reload();
    // Imports a GIMP palette file as a new palette; says what came of it in
    // the status line. False when nothing was imported.
    bool importFile(const QString &path);
    // Asks before the whole history goes; false when the user said no.
    void clearHistory();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    store::ColorStore &m_store;
    Form1 *mixer() const;
    void say(const QString &text);
    void showHistory();
    void showPalettes(qint64 select = 0);
    void showColors(qint64 select = 0);
    qint64 currentPalette() const;
    qint64 currentColorId() const;
    // The color of the chosen entry of the history or of the palette, on the tab shown.
    std::optional<core::ColorNumber> chosenColor() const;
    void take(core::ColorNumber color);
    void copy(const QString &text);
    void fillCopyMenu(QMenu *menu);
    void fillAddMenu(QMenu *menu);
    void newPalette();
    void deletePalette();
    void importChosen();
    void exportPalette(const QString &format);
    void addMix();
    void moveColor(int by);
    void updateButtons();

    ui::Announcer *m_announcer;
    // Set while the lists are refilled, so that their changes write nothing.
    bool m_filling = false;
    bool m_historyQueued = false;
};

// Adds "Colors…" (Ctrl+H, shown in the menu) to the mixer's menu of the
// swatch and the hex codes, opening the Colors window.
void attachColorsWindow(Form1 *form, QMenu *menu);
