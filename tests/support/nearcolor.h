#pragma once

// Colors compared as a decoded picture gives them back.

#include <QColor>

namespace testsupport {

// Less than 24 apart on each channel: what a JPEG's loss and the blend of a
// scaled picture leave of a plain color.
inline bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

} // namespace testsupport
