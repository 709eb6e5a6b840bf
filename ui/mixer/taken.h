#pragma once

#include "core/colormodel.h"

#include <QObject>
#include <QString>

// How a color came into the mixer (or went out of it as a copy).
enum class TakenHow { Pasted, Picked, Typed, Background, Suggested, Copied };

// Announces every color the user takes: a paste, a pick from the screen, a
// typed text, a swatch set as background, a contrast suggestion taken, a
// copy. Whoever keeps colors listens here, so that the places a color is
// taken know nothing of where it is kept.
class ColorsTaken : public QObject
{
    Q_OBJECT
public:
    static ColorsTaken &instance();

signals:
    // text: what the user gave (the pasted or typed text), else empty.
    void taken(core::ColorNumber color, TakenHow how, const QString &text);
};
