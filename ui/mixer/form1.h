#pragma once

#include "ui/form.h"
#include "ui/hscrollbar.h"
#include "ui/image.h"
#include "ui/label.h"

#include <optional>

class QAction;
class QMenu;
class QMenuBar;

// The mixer window: three sliders, the swatch, the readouts and the title whose
// text takes the mixed color, over a background color or picture.
class Form1 : public ui::Form
{
    Q_OBJECT

public:
    Form1();

    // The area below the menu bar; control positions count from its corner.
    QWidget *client() const { return m_client; }

    // Moves the sliders to a color taken from elsewhere (a paste, a pick) and
    // shows it whole: a slider that moves runs its Change, and for one that
    // already stands at its channel the same handler runs, so that its
    // readout, the swatch, the title and the codes all show the color.
    void takeColor(int red, int green, int blue);

    // Controls in declared order: among labels and the image an earlier one lies
    // in front, and the sliders lie in front of all of them.
    ui::HScrollBar *farge2;
    ui::HScrollBar *farge1;
    ui::HScrollBar *farge;
    ui::Label *Label14;
    ui::Label *Label13;
    ui::Label *Label12;
    ui::Label *Label10;
    ui::Label *bilde;
    ui::Label *Label9;
    ui::Label *Label8;
    ui::Label *Label7;
    ui::Label *Label6;
    ui::Label *Label5;
    ui::Label *Label4;
    ui::Label *Label3;
    ui::Label *Label2;
    ui::Label *Label1;
    ui::Label *Label11;
    ui::Image *Image1;

    QMenuBar *menuBar;
    QMenu *mnu_hjelp;
    QAction *mnu_how;
    QAction *mnu_farger;
    QAction *mnu_bruk;
    QAction *mnu_background;
    QAction *mnu_strek;
    QAction *mnu_om;
    QAction *mnu_strek2;
    QAction *mnu_exit;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void farge_Change();
    void farge1_Change();
    void farge2_Change();
    void Label8_Change();
    void bilde_DblClick();
    void mnu_how_Click();
    void mnu_farger_Click();
    void mnu_bruk_Click();
    void mnu_background_Click();
    void mnu_om_Click();
    void mnu_exit_Click();

private:
    void Form_Load();
    void buildMenu();
    // Steps 3 to 5 of every slider's Change: swatch, title and BGR hex code.
    void showMix();

    QWidget *m_client;
    // Where the left button went down on the background, until it comes up or
    // the window's move starts.
    std::optional<QPoint> m_movePress;
};
