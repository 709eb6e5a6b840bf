#pragma once

#include "core/colormodel.h"
#include "core/suggestion.h"
#include "ui/titlebackdrop.h"

#include <QObject>
#include <QTimer>

#include <vector>

class Form1;

// The contrast of the mixer's title against what lies behind it, kept up to
// date with the window: the title's color, the window's back color and the
// picture, if one is shown. The pixels under the title's letters are found
// once per picture and layout, so each new text color costs little.
class TitleContrast : public QObject
{
    Q_OBJECT

public:
    explicit TitleContrast(Form1 *form, QObject *parent = nullptr);

    core::ColorNumber text() const;
    // Whether the title still writes in the system's text color (no slider moved yet).
    bool systemText() const;
    core::ColorNumber back() const;
    bool overPicture() const;

    // What the title is measured against, as it is now.
    ui::TitleScene scene() const;
    // The colors under the title's letters (the back color alone without a picture).
    const std::vector<core::ColorNumber> &colorsUnder();
    const core::Backdrop &backdrop();
    core::Figures figures();

    // The size in CSS pixels the title's face is drawn at, and its weight.
    double titlePixelSize() const;
    int titleWeight() const;

    // The |Lc| that APCA's font table asks for the title's face.
    double neededLc();

    // The figures in one line: "Contrast 4.62:1 — passes ...; APCA Lc 63.0, the title needs Lc 41.6".
    QString line();

signals:
    // Once after every change of what the contrast depends on, when the
    // handlers that made it are done.
    void changed();

private:
    // What decides which of the picture's pixels lie under the title's glyphs.
    struct Key
    {
        qint64 picture = 0;
        QPoint offset;
        QSize size;
        qreal ratio = 0;
        QString text;
        QFont font;
        int alignment = 0;
        core::ColorNumber back = 0;
        bool shown = false;
        bool operator==(const Key &) const = default;
    };
    Key currentKey() const;
    void refresh();

    Form1 *m_form;
    Key m_key;
    bool m_scanned = false;
    std::vector<core::ColorNumber> m_colors;
    core::Backdrop m_backdrop;
    // The title's need, worked out again only when its face changes.
    double m_needFor = -1;
    double m_need = 0;
    QTimer m_changeTimer;
};
