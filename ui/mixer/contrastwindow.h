#pragma once

#include "core/suggestion.h"
#include "core/vision.h"
#include "ui/form.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPointer>

#include <array>
#include <optional>

class Form1;
class QLabel;
class QPushButton;
class TitleContrast;
namespace ui {
class Announcer;
}

// The title's contrast at length: the WCAG ratio and the APCA Lc beside what
// the title's size and weight need, every level with pass or fail, the
// nearest text color (and, on a flat background, the nearest background
// color) that reaches each level with a button that takes it, and the title
// as readers with each color-vision deficiency see it. It follows the mixer
// window live; the suggestions are searched beside the main thread.
class ContrastWindow : public ui::Form
{
    Q_OBJECT

public:
    ContrastWindow();
    ~ContrastWindow() override;

    struct LevelRow
    {
        QLabel *name;
        QLabel *verdict;
        QLabel *textSwatch;
        QLabel *textCode;
        QPushButton *takeText;
        QLabel *backSwatch;
        QLabel *backCode;
        QPushButton *takeBack;
    };
    struct VisionView
    {
        QLabel *picture;
        QLabel *figures;
    };

    QLabel *wcagFigure;
    QLabel *apcaFigure;
    QLabel *need;
    QLabel *against;
    std::array<LevelRow, core::levels.size()> rows;
    std::array<VisionView, core::visions.size()> views;
    QPushButton *closeButton;

    // Whether the suggestions shown are those of the colors as they are now.
    bool suggestionsCurrent() const { return m_shownGeneration == m_generation && !m_pending; }

    // What a search finds for one state of the mixer.
    struct Found
    {
        quint64 generation = 0;
        std::array<std::optional<core::ColorNumber>, core::levels.size()> text;
        std::array<std::optional<core::ColorNumber>, core::levels.size()> back;
        std::array<QImage, core::visions.size()> seen;
        std::array<core::Figures, core::visions.size()> seenFigures;
    };

private:
    void update();
    void startSearch();
    void showFound(const Found &found);
    void takeText(int level);
    void takeBack(int level);

    // The mixer may go first, as the program ends.
    QPointer<Form1> m_form;
    TitleContrast *m_contrast = nullptr;
    ui::Announcer *m_announcer;
    core::ColorNumber m_text = 0;
    core::ColorNumber m_back = 0;
    bool m_overPicture = false;
    quint64 m_generation = 0;
    quint64 m_shownGeneration = 0;
    bool m_pending = false;
    std::array<std::optional<core::ColorNumber>, core::levels.size()> m_textFound;
    std::array<std::optional<core::ColorNumber>, core::levels.size()> m_backFound;
    QFutureWatcher<Found> m_watcher;
};
