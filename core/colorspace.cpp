/*
 * Converts colors between the CSS color spaces and fits them into 8-bit sRGB. XYZ relative to D65
 * is the hub: toXyzD65 undoes a space's polar form or transfer curve and applies its matrix, and
 * fromXyzD65 runs the same steps backwards, while sRGB, HSL and HWB convert among themselves
 * without the hub. Channels may lie outside 0 to 1 along the way. gamutMapToSrgb brings such a
 * color back by lowering its OKLab chroma, and clampedColorNumber then rounds to bytes. The lookup
 * table and inverted matrices are built on first use and constant afterwards.
 */
#include "core/colorspace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace core {

namespace {

using Matrix = std::array<Triple, 3>;

Triple mul(const Matrix &m, const Triple &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

template <typename F>
Triple each(const Triple &v, F f)
{
    return {f(v[0]), f(v[1]), f(v[2])};
}

// sRGB and Display P3 share this transfer function.
double srgbToLinearFormula(double c)
{
    const double a = std::abs(c);
    // Colors outside the gamut have negative channels, and pow of a negative base with this
    // exponent is NaN. The curve is therefore applied to the magnitude and the sign put back, as
    // in the other curves here.
    return a <= 0.04045 ? c / 12.92 : std::copysign(std::pow((a + 0.055) / 1.055, 2.4), c);
}

// The same, looked up for the 256 channel values of a color number, which the
// notations of every mix start from.
double srgbToLinear(double c)
{
    static const std::array<double, 256> bytes = [] {
        std::array<double, 256> t{};
        for (std::size_t v = 0; v < t.size(); ++v)
            t[v] = srgbToLinearFormula(static_cast<double>(v) / 255);
        return t;
    }();
    const double v = std::floor(c * 255 + 0.5);
    // The table serves a channel only if it is exactly v / 255, so a lookup never rounds the
    // input: 0.5 finds the candidate 128, does not equal 128 / 255 and goes to the formula. NaN
    // fails the comparisons and goes there too.
    if (v >= 0 && v <= 255 && c == v / 255)
        return bytes[static_cast<std::size_t>(v)];
    return srgbToLinearFormula(c);
}

double srgbFromLinear(double c)
{
    const double a = std::abs(c);
    return a > 0.0031308 ? std::copysign(1.055 * std::pow(a, 1 / 2.4) - 0.055, c) : 12.92 * c;
}

double a98ToLinear(double c)
{
    return std::copysign(std::pow(std::abs(c), 563.0 / 256), c);
}

double prophotoToLinear(double c)
{
    // This is the linear threshold 1/512 of prophotoFromLinear times the slope 16, so both
    // directions change branch at the same color.
    constexpr double et2 = 16.0 / 512;
    const double a = std::abs(c);
    return a <= et2 ? c / 16 : std::copysign(std::pow(a, 1.8), c);
}

// The BT.2020 camera curve, as browsers ship it (not a pure 2.4 gamma).
constexpr double rec2020Alpha = 1.09929682680944;
constexpr double rec2020Beta = 0.018053968510807;

double rec2020ToLinear(double c)
{
    const double a = std::abs(c);
    // rec2020Beta is a linear value; times the slope 4.5 it becomes the encoded threshold, about
    // 0.081.
    return a < rec2020Beta * 4.5 ? c / 4.5
                                 : std::copysign(std::pow((a + rec2020Alpha - 1) / rec2020Alpha, 1 / 0.45), c);
}

double rec2020FromLinear(double c)
{
    const double a = std::abs(c);
    return a < rec2020Beta ? c * 4.5 : std::copysign(rec2020Alpha * std::pow(a, 0.45) - (rec2020Alpha - 1), c);
}

double a98FromLinear(double c)
{
    return std::copysign(std::pow(std::abs(c), 256.0 / 563), c);
}

double prophotoFromLinear(double c)
{
    constexpr double et = 1.0 / 512;
    const double a = std::abs(c);
    return a >= et ? std::copysign(std::pow(a, 1 / 1.8), c) : 16 * c;
}

// Rows give X, Y and Z, columns the shares of red, green and blue. The middle row adds up to 1, so
// white has a Y of 1.
constexpr Matrix linearSrgbToXyz{{
    {506752.0 / 1228815, 87881.0 / 245763, 12673.0 / 70218},
    {87098.0 / 409605, 175762.0 / 245763, 12673.0 / 175545},
    {7918.0 / 409605, 87881.0 / 737289, 1001167.0 / 1053270},
}};

// Has to remain the inverse of linearSrgbToXyz, or colors drift on a round trip. The other RGB
// spaces have their inverses computed in fromXyzD65.
constexpr Matrix xyzToLinearSrgb{{
    {12831.0 / 3959, -329.0 / 214, -1974.0 / 3959},
    {-851781.0 / 878810, 1648619.0 / 878810, 36519.0 / 878810},
    {705.0 / 12673, -2585.0 / 12673, 705.0 / 667},
}};

constexpr Matrix linearP3ToXyz{{
    {608311.0 / 1250200, 189793.0 / 714400, 198249.0 / 1000160},
    {35783.0 / 156275, 247089.0 / 357200, 198249.0 / 2500400},
    {0.0, 32229.0 / 714400, 5220557.0 / 5000800},
}};

constexpr Matrix linearA98ToXyz{{
    {573536.0 / 994567, 263643.0 / 1420810, 187206.0 / 994567},
    {591459.0 / 1989134, 6239551.0 / 9945670, 374412.0 / 4972835},
    {53769.0 / 1989134, 351524.0 / 4972835, 4929758.0 / 4972835},
}};

// Relative to D50.
constexpr Matrix linearProphotoToXyzD50{{
    {0.7977666449006423, 0.13518129740053308, 0.0313477341283922858},
    {0.2880748288194013, 0.711835234241873, 0.00008993693872564},
    {0.0, 0.0, 0.8251046025104602},
}};

constexpr Matrix linearRec2020ToXyz{{
    {63426534.0 / 99577255, 20160776.0 / 139408157, 47086771.0 / 278816314},
    {26158966.0 / 99577255, 472592308.0 / 697040785, 8267143.0 / 139408157},
    {0.0, 19567812.0 / 697040785, 295819943.0 / 278816314},
}};

// Bradford chromatic adaptation from D50 to D65.
constexpr Matrix d50ToD65{{
    {0.955473421488075, -0.02309845494876471, 0.06325924320057072},
    {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
    {0.012314014864481998, -0.020507649298898964, 1.330365926242124},
}};

constexpr Matrix xyzToLms{{
    {0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
    {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
    {0.0481771893596242, 0.2642395317527308, 0.6335478284694309},
}};

constexpr Matrix lmsToOklab{{
    {0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
    {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
    {0.0259040424655478, 0.7827717124575296, -0.8086757549230774},
}};

// The first column is all ones, so a gray, with both other coordinates 0, gets three equal values.
constexpr Matrix oklabToLms{{
    {1.0000000000000000, 0.3963377773761749, 0.2158037573099136},
    {1.0000000000000000, -0.1055613458156586, -0.0638541728258133},
    {1.0000000000000000, -0.0894841775298119, -1.2914855480194092},
}};

constexpr Matrix lmsToXyz{{
    {1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
    {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
    {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816},
}};

// The matrix must have a nonzero determinant, which is not checked here.
Matrix inverse(const Matrix &m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The cofactor of m[j][i], divided by the determinant.
            const auto a = static_cast<std::size_t>((j + 1) % 3), b = static_cast<std::size_t>((j + 2) % 3);
            // Taking the indices cyclically puts the alternating sign of the cofactors into the
            // order of the products, so no separate sign factor is needed.
            const auto c = static_cast<std::size_t>((i + 1) % 3), d = static_cast<std::size_t>((i + 2) % 3);
            r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    }
    return r;
}

// CIE Lab, relative to the D50 white.
constexpr Triple d50White{0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};
constexpr double labKappa = 24389.0 / 27;
// labKappa * labEpsilon is exactly 8, the lightness where the cube gives way to the straight line.
// At L = 8 both branches give a y of about 0.00886.
constexpr double labEpsilon = 216.0 / 24389;

Triple labToXyzD50(const Triple &lab)
{
    const double f1 = (lab[0] + 16) / 116;
    const double f0 = lab[1] / 500 + f1;
    const double f2 = f1 - lab[2] / 200;
    const double x = f0 * f0 * f0 > labEpsilon ? f0 * f0 * f0 : (116 * f0 - 16) / labKappa;
    const double y = lab[0] > labKappa * labEpsilon ? f1 * f1 * f1 : lab[0] / labKappa;
    const double z = f2 * f2 * f2 > labEpsilon ? f2 * f2 * f2 : (116 * f2 - 16) / labKappa;
    return {x * d50White[0], y * d50White[1], z * d50White[2]};
}

Triple labFromXyzD50(const Triple &xyz)
{
    const auto f = [](double v) { return v > labEpsilon ? std::cbrt(v) : (labKappa * v + 16) / 116; };
    const double f0 = f(xyz[0] / d50White[0]);
    const double f1 = f(xyz[1] / d50White[1]);
    const double f2 = f(xyz[2] / d50White[2]);
    return {116 * f1 - 16, 500 * (f0 - f1), 200 * (f1 - f2)};
}

Triple oklabToXyz(const Triple &lab)
{
    return mul(lmsToXyz, each(mul(oklabToLms, lab), [](double c) { return c * c * c; }));
}

Triple xyzToOklab(const Triple &xyz)
{
    // cbrt accepts negative values, which colors outside the gamut can produce, so no sign
    // handling is needed as with pow.
    return mul(lmsToOklab, each(mul(xyzToLms, xyz), [](double c) { return std::cbrt(c); }));
}

// Polar to rectangular: lightness, chroma, hue in degrees.
Triple fromPolar(const Triple &lch)
{
    const double h = lch[2] * std::numbers::pi / 180;
    return {lch[0], lch[1] * std::cos(h), lch[1] * std::sin(h)};
}

Triple toPolar(const Triple &lab)
{
    double h = std::atan2(lab[2], lab[1]) * 180 / std::numbers::pi;
    // atan2 answers from -180 to 180 degrees. A gray with both coordinates 0 gets hue 0.
    if (h < 0)
        h += 360;
    return {lab[0], std::hypot(lab[1], lab[2]), h};
}

double wrapHue(double h)
{
    if (!std::isfinite(h))
        return 0;
    // fmod keeps the sign of its first argument: -390 leaves -30, which becomes 330.
    h = std::fmod(h, 360.0);
    return h < 0 ? h + 360 : h;
}

Triple hslToSrgb(const Triple &hsl)
{
    const double h = wrapHue(hsl[0]);
    const double s = hsl[1] / 100;
    const double l = hsl[2] / 100;
    // One formula serves the three channels, each shifted by n steps of 30 degrees. For hue 120,
    // saturation 100 and lightness 50, k is 4, 0 and 8 for red, green and blue, which gives 0, 1
    // and 0.
    const auto f = [&](double n) {
        const double k = std::fmod(n + h / 30, 12.0);
        const double a = s * std::min(l, 1 - l);
        return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {f(0), f(8), f(4)};
}

Triple hwbToSrgb(const Triple &hwb)
{
    const double w = hwb[1] / 100;
    const double b = hwb[2] / 100;
    // White and black that fill the whole color leave no room for the hue, so their ratio decides
    // the gray: 60% and 60% give 0.5. The sum is at least 1 here, so the division is sound.
    if (w + b >= 1) {
        const double gray = w / (w + b);
        return {gray, gray, gray};
    }
    // The pure hue is squeezed into the range from w to 1 - b: with 30% white and 50% black, 0
    // becomes 0.3 and 1 becomes 0.5.
    return each(hslToSrgb({hwb[0], 100, 50}), [&](double c) { return c * (1 - w - b) + w; });
}

double deltaEOK(const Triple &a, const Triple &b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

Triple clip(const Triple &rgb)
{
    return each(rgb, [](double c) { return std::clamp(c, 0.0, 1.0); });
}

} // namespace

Triple toXyzD65(ColorSpace space, const Triple &c)
{
    switch (space) {
    case ColorSpace::Srgb:
    case ColorSpace::Hsl:
    case ColorSpace::Hwb:
        // toSrgb calls back into this function for spaces outside the sRGB family. These three
        // cases must go on being handled there directly, or the two would call each other without
        // end.
        return mul(linearSrgbToXyz, each(toSrgb(space, c), srgbToLinear));
    case ColorSpace::SrgbLinear:
        return mul(linearSrgbToXyz, c);
    case ColorSpace::DisplayP3:
        return mul(linearP3ToXyz, each(c, srgbToLinear));
    case ColorSpace::A98Rgb:
        return mul(linearA98ToXyz, each(c, a98ToLinear));
    case ColorSpace::ProphotoRgb:
        // The matrix yields XYZ relative to D50, so the adaptation to D65 has to come last;
        // fromXyzD65 undoes it first.
        return mul(d50ToD65, mul(linearProphotoToXyzD50, each(c, prophotoToLinear)));
    case ColorSpace::Rec2020:
        return mul(linearRec2020ToXyz, each(c, rec2020ToLinear));
    case ColorSpace::XyzD50:
        return mul(d50ToD65, c);
    case ColorSpace::XyzD65:
        return c;
    case ColorSpace::Lab:
        return mul(d50ToD65, labToXyzD50(c));
    case ColorSpace::Lch:
        return mul(d50ToD65, labToXyzD50(fromPolar(c)));
    case ColorSpace::Oklab:
        return oklabToXyz(c);
    case ColorSpace::Oklch:
        return oklabToXyz(fromPolar(c));
    }
    return c;
}

Triple fromXyzD65(ColorSpace space, const Triple &xyz)
{
    // Inverting at run time keeps each pair of matrices in step: an edit to a forward matrix
    // carries over to its inverse.
    static const Matrix toP3 = inverse(linearP3ToXyz);
    static const Matrix toA98 = inverse(linearA98ToXyz);
    static const Matrix toProphoto = inverse(linearProphotoToXyzD50);
    static const Matrix toRec2020 = inverse(linearRec2020ToXyz);
    static const Matrix d65ToD50 = inverse(d50ToD65);
    switch (space) {
    case ColorSpace::Srgb:
        return srgbFromXyzD65(xyz);
    case ColorSpace::Hsl:
        return hslFromSrgb(srgbFromXyzD65(xyz));
    case ColorSpace::Hwb:
        return hwbFromSrgb(srgbFromXyzD65(xyz));
    case ColorSpace::SrgbLinear:
        return mul(xyzToLinearSrgb, xyz);
    case ColorSpace::DisplayP3:
        return each(mul(toP3, xyz), srgbFromLinear);
    case ColorSpace::A98Rgb:
        return each(mul(toA98, xyz), a98FromLinear);
    case ColorSpace::ProphotoRgb:
        return each(mul(toProphoto, mul(d65ToD50, xyz)), prophotoFromLinear);
    case ColorSpace::Rec2020:
        return each(mul(toRec2020, xyz), rec2020FromLinear);
    case ColorSpace::XyzD50:
        return mul(d65ToD50, xyz);
    case ColorSpace::XyzD65:
        return xyz;
    case ColorSpace::Lab:
        return labFromXyzD50(mul(d65ToD50, xyz));
    case ColorSpace::Lch:
        return toPolar(labFromXyzD50(mul(d65ToD50, xyz)));
    case ColorSpace::Oklab:
        return xyzToOklab(xyz);
    case ColorSpace::Oklch:
        return toPolar(xyzToOklab(xyz));
    }
    return xyz;
}

Triple convertColor(ColorSpace from, const Triple &c, ColorSpace to)
{
    // Returning the input untouched avoids the rounding of a trip through XYZ, and also leaves a
    // hue outside 0 to 360 as it was given.
    if (from == to)
        return c;
    const auto srgbFamily = [](ColorSpace s) {
        return s == ColorSpace::Srgb || s == ColorSpace::Hsl || s == ColorSpace::Hwb;
    };
    // Staying in encoded sRGB skips the transfer curve and both matrices, whose rounding could
    // turn a clean figure into a near miss.
    if (srgbFamily(from) && srgbFamily(to)) {
        const Triple rgb = toSrgb(from, c);
        return to == ColorSpace::Srgb ? rgb : to == ColorSpace::Hsl ? hslFromSrgb(rgb) : hwbFromSrgb(rgb);
    }
    return fromXyzD65(to, toXyzD65(from, c));
}

Triple hwbFromSrgb(const Triple &rgb)
{
    const double max = std::max({rgb[0], rgb[1], rgb[2]});
    const double min = std::min({rgb[0], rgb[1], rgb[2]});
    return {hslFromSrgb(rgb)[0], min * 100, (1 - max) * 100};
}

Triple srgbFromXyzD65(const Triple &xyz)
{
    return each(mul(xyzToLinearSrgb, xyz), srgbFromLinear);
}

Triple toSrgb(ColorSpace space, const Triple &c)
{
    switch (space) {
    case ColorSpace::Srgb:
        return c;
    case ColorSpace::Hsl:
        return hslToSrgb(c);
    case ColorSpace::Hwb:
        return hwbToSrgb(c);
    default:
        return srgbFromXyzD65(toXyzD65(space, c));
    }
}

Triple oklabFromSrgb(const Triple &rgb)
{
    return xyzToOklab(mul(linearSrgbToXyz, each(rgb, srgbToLinear)));
}

Triple srgbFromOklab(const Triple &lab)
{
    return srgbFromXyzD65(oklabToXyz(lab));
}

Triple oklchFromSrgb(const Triple &rgb)
{
    const Triple lab = oklabFromSrgb(rgb);
    // Unlike toPolar, this passes the angle through wrapHue, so a hue that is not finite becomes
    // 0.
    return {lab[0], std::hypot(lab[1], lab[2]), wrapHue(std::atan2(lab[2], lab[1]) * 180 / std::numbers::pi)};
}

Triple hslFromSrgb(const Triple &rgb)
{
    const double max = std::max({rgb[0], rgb[1], rgb[2]});
    const double min = std::min({rgb[0], rgb[1], rgb[2]});
    const double d = max - min;
    const double light = (min + max) / 2;
    double hue = 0;
    double sat = 0;
    if (d != 0) {
        // With d not 0, a lightness of exactly 0 or 1 needs channels outside the gamut, such as
        // -0.5 and 0.5; the test keeps the divisor from being 0.
        sat = light == 0 || light == 1 ? 0 : (max - light) / std::min(light, 1 - light);
        // Each channel as the maximum owns a third of the circle, counted in sixths. The 6 added
        // for red keeps hues below red positive: (1, 0, 0.5) gives 5.5, or 330 degrees.
        if (max == rgb[0])
            hue = (rgb[1] - rgb[2]) / d + (rgb[1] < rgb[2] ? 6 : 0);
        else if (max == rgb[1])
            hue = (rgb[2] - rgb[0]) / d + 2;
        else
            hue = (rgb[0] - rgb[1]) / d + 4;
        hue *= 60;
    }
    return {wrapHue(hue), sat * 100, light * 100};
}

bool inSrgbGamut(const Triple &rgb)
{
    // NaN fails both comparisons, so a triple with a NaN channel counts as outside.
    return std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= 0 && c <= 1; });
}

// Keeps the OKLab lightness and hue and bisects the chroma for a color whose clipped form lies
// just under the limit jnd away. In-gamut input comes back unchanged.
Triple gamutMapToSrgb(const Triple &rgb)
{
    if (inSrgbGamut(rgb))
        return rgb;
    const Triple lab = oklabFromSrgb(rgb);
    // Beyond what doubles hold (an infinite chroma, say), the nearest sRGB
    // channel is all that is left to go by.
    if (!std::all_of(lab.begin(), lab.end(), [](double c) { return std::isfinite(c); }))
        return clip(each(rgb, [](double c) { return std::isnan(c) ? 0.0 : c; }));
    if (!(lab[0] < 1))
        return {1, 1, 1};
    if (!(lab[0] > 0))
        return {0, 0, 0};
    constexpr double jnd = 0.02;
    constexpr double epsilon = 0.0001;
    const double hue = std::atan2(lab[2], lab[1]);
    const auto atChroma = [&](double chroma) {
        return Triple{lab[0], chroma * std::cos(hue), chroma * std::sin(hue)};
    };
    Triple current = lab;
    Triple clipped = clip(rgb);
    // When plain clipping already moves the color by less than jnd, the search is skipped and more
    // of the chroma survives.
    if (deltaEOK(oklabFromSrgb(clipped), current) < jnd)
        return clipped;
    double min = 0;
    double max = std::hypot(lab[1], lab[2]);
    bool minInGamut = true;
    // min is a chroma that fits or clips by less than jnd, max one taken as too strong. The
    // interval halves each time, so a chroma of 0.4 needs 12 steps; the limit of 200 bounds the
    // loop for enormous chromas.
    for (int step = 0; step < 200 && max - min > epsilon; ++step) {
        const double chroma = (min + max) / 2;
        current = atChroma(chroma);
        const Triple currentRgb = srgbFromOklab(current);
        // Once min itself needed clipping, the larger chromas still to be tried are judged by
        // their clipping distance alone.
        if (minInGamut && inSrgbGamut(currentRgb)) {
            min = chroma;
            continue;
        }
        clipped = clip(currentRgb);
        const double e = deltaEOK(oklabFromSrgb(clipped), current);
        if (e < jnd) {
            // Just below the limit is the goal: a stronger chroma would soon clip too far, a
            // weaker one would give away color.
            if (jnd - e < epsilon)
                return clipped;
            minInGamut = false;
            min = chroma;
        } else {
            max = chroma;
        }
    }
    // Holds the clip of the last color tried that did not take the in-gamut branch, or the first
    // clip if there was none.
    return clipped;
}

int srgbByte(double channel)
{
    if (!(channel > 0)) // NaN too
        return 0;
    // Together with the test above, this bounds the value before the cast; converting an infinite
    // or huge double to int is undefined.
    if (channel >= 1)
        return 255;
    // Exact halves round up, also when the arithmetic that led to them left
    // them a hair below: hwb(120 30% 50%) has a green of 127.5.
    return static_cast<int>(std::floor(channel * 255 + 0.5 + 1e-9));
}

ColorNumber clampedColorNumber(const Triple &rgb)
{
    // colorNumber simply adds its parts, so a channel outside 0 to 255 would spill into its
    // neighbor; srgbByte rules that out.
    return colorNumber(srgbByte(rgb[0]), srgbByte(rgb[1]), srgbByte(rgb[2]));
}

Triple srgbOf(ColorNumber color)
{
    // Dividing by 255.0 gives exactly the doubles that srgbToLinear looks up. Multiplying by a
    // rounded 1 / 255 could miss the table.
    return {redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0};
}

} // namespace core
