/*
 * Turns an 8-bit color into the one a reader with a given deficiency sees, by picking a constant
 * matrix and applying it between decoding to linear light and encoding back. Nothing is changed
 * after start-up, so calls may come in any order.
 */
#include "core/vision.h"

#include "core/colorspace.h"
#include "core/contrast.h"
#include "core/linearmean.h"

#include <algorithm>

namespace core {

namespace {

// Each row of these matrices sums to 1 within rounding, so greys, white and black stay as they
// are.
const Matrix3 protanopia{{{0.152286, 1.052583, -0.204868},
                          {0.114503, 0.786281, 0.099216},
                          {-0.003882, -0.048116, 1.051998}}};
const Matrix3 deuteranopia{{{0.367322, 0.860646, -0.227968},
                            {0.280085, 0.672501, 0.047413},
                            {-0.011820, 0.042940, 0.968881}}};
const Matrix3 tritanopia{{{1.255528, -0.076749, -0.178779},
                          {-0.078411, 0.930809, 0.147602},
                          {0.004733, 0.691367, 0.303900}}};
// Three equal rows give three equal channels, hence a grey.
const Matrix3 achromatopsia{{{0.2126, 0.7152, 0.0722}, {0.2126, 0.7152, 0.0722}, {0.2126, 0.7152, 0.0722}}};

} // namespace

std::string_view visionName(Vision vision)
{
    switch (vision) {
    case Vision::Protanopia:
        return "protanopia";
    case Vision::Deuteranopia:
        return "deuteranopia";
    case Vision::Tritanopia:
        return "tritanopia";
    case Vision::Achromatopsia:
        return "achromatopsia";
    }
    return {};
}

const Matrix3 &visionMatrix(Vision vision)
{
    switch (vision) {
    case Vision::Protanopia:
        return protanopia;
    case Vision::Deuteranopia:
        return deuteranopia;
    case Vision::Tritanopia:
        return tritanopia;
    case Vision::Achromatopsia:
        // Leaves the switch for the shared return, which also serves a value outside the enum;
        // visionName gives an empty view for such a value.
        break;
    }
    return achromatopsia;
}

ColorNumber simulateVision(Vision vision, ColorNumber color)
{
    const Matrix3 &m = visionMatrix(vision);
    const double in[3] = {linearChannel(redOf(color)), linearChannel(greenOf(color)), linearChannel(blueOf(color))};
    int out[3];
    for (int row = 0; row < 3; ++row) {
        const double c = m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2];
        // Rows with negative weights can leave the range: pure green under protanopia gives red
        // 1.052583 and blue -0.048116, clamped to 1 and 0 before encoding.
        out[row] = srgbByte(linearToSrgb(std::clamp(c, 0.0, 1.0)));
    }
    return colorNumber(out[0], out[1], out[2]);
}

} // namespace core
