/*
 * Checks the color reader and the color writers of core against fixed expectations, without a
 * browser. Most tests are table driven: a slot whose name ends in _data fills rows, and Qt Test
 * then runs the slot of the same name once per row. Texts go in through core::parseColor when the
 * 8-bit color is enough, and through core::readColor when alpha, the refusal or the gamut flag
 * matters. Some expected values are themselves color texts read by the same reader, so those rows
 * prove that two spellings agree, not that either is right. The last tests build their input in
 * loops, for the nesting and term limits, the full 24-bit round trip and malformed bytes.
 */
#include "core/colorparse.h"
#include "core/colorspace.h"
#include "core/csscolor.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

// Qt Test carries row values in QVariant, so a type used in addColumn() and QFETCH has to be known
// to the meta-type system. The macro must stand at global scope, which is why both lines come
// before the unnamed namespace.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(core::CssRefusal)

namespace {

// Gives the form that the "rgb" columns use, so a failed comparison prints two short decimal
// triples instead of one packed number.
QString rgbText(core::ColorNumber c)
{
    return QStringLiteral("%1 %2 %3").arg(core::redOf(c)).arg(core::greenOf(c)).arg(core::blueOf(c));
}

// "r g b" of what the text gives, or "refused".
QString readAs(const std::string &text)
{
    // parseColor() yields just a color or nothing, so alpha and the reason for a refusal are lost
    // here. Tests that care about those call core::readColor() themselves.
    const auto c = core::parseColor(text);
    return c ? rgbText(*c) : QStringLiteral("refused");
}

// Goes through the 8-bit color, so the result carries the rounding of the channels. gamutMapping()
// allows for that with its extra 0.004.
core::Triple oklch(core::ColorNumber c)
{
    return core::oklchFromSrgb(core::srgbOf(c));
}

// The shorter way round the hue circle, from 0 to 180. For 350 and 10 the difference is 340, and
// min(340, 20) gives 20. A plain subtraction would call these two near hues far apart.
double hueDistance(double a, double b)
{
    // The absolute value comes before fmod because fmod keeps the sign of its first argument.
    // Whole turns fall out here too: 370 and 10 differ by 360, which becomes 0.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

} // namespace

// The slot names are part of the logic: Qt Test pairs valid_data() with valid() by name, so
// renaming one half leaves the other without its rows. Slots that have no _data partner run once.
class tst_CssColor : public QObject
{
    Q_OBJECT

private slots:
    void valid_data();
    void valid();
    void level5_data();
    void level5();
    void conformance_data();
    void conformance();
    void limits();
    void alpha_data();
    void alpha();
    void refused_data();
    void refused();
    void gamutMapping_data();
    void gamutMapping();
    void notations_data();
    void notations();
    void everyColorRoundTrips();
    void anyBytesAreSafe();
};

// Rows whose color comes out the same in a browser and under plain CSS rules. Values must be
// streamed in the order of the addColumn() calls and with exactly those types, hence the explicit
// std::string around the literals.
void tst_CssColor::valid_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("rgb");

    // Hex and names.
    QTest::newRow("#rgb") << std::string("#f80") << "255 136 0";
    // A short hex digit is doubled: f is ff or 255, 8 is 88 or 136. The fourth digit is alpha,
    // which readAs() does not show; alpha_data() has a row for it.
    QTest::newRow("#rgba") << std::string("#f80c") << "255 136 0";
    QTest::newRow("#rrggbbaa") << std::string("#3b82f680") << "59 130 246";
    // Six hex digits are taken without the # when they stand alone, blanks around them included.
    // refused_data() holds the borders of this: three bare digits, and bare digits inside a
    // declaration, are not colors.
    QTest::newRow("bare RRGGBB") << std::string(" 3B82F6\n") << "59 130 246";
    QTest::newRow("name in any case") << std::string("RebeccaPurple") << "102 51 153";
    // A comment left open runs to the end of the text, as CSS tokenizing has it, so the name
    // before it still counts.
    QTest::newRow("comments around") << std::string("/* brand */ teal /* end") << "0 128 128";
    // In CSS, \72 is the letter r by its hex code, and the blank after it ends the escape and
    // belongs to it. The text is therefore "red" and not "r ed".
    QTest::newRow("escaped name") << std::string("\\72 ed") << "255 0 0";

    // rgb(), legacy and modern forms; clamped as computed values are.
    QTest::newRow("rgb commas") << std::string("rgb(255, 128, 0)") << "255 128 0";
    QTest::newRow("rgba commas, alpha") << std::string("rgba(1,2,3,0.5)") << "1 2 3";
    QTest::newRow("rgb spaces") << std::string("rgb(59 130 246)") << "59 130 246";
    QTest::newRow("rgb spaces, slash alpha") << std::string("rgb(59 130 246 / 50%)") << "59 130 246";
    QTest::newRow("rgba spaces") << std::string("rgba(59 130 246)") << "59 130 246";
    QTest::newRow("rgb none") << std::string("rgb(128 none none)") << "128 0 0";
    // Percentages are of 255, so 20% is 51, and none counts as 0.
    QTest::newRow("rgb percentages") << std::string("rgb(20% none none)") << "51 0 0";
    // 50% is 127.5, which rounds up to 128. Numbers and percentages may mix here because no commas
    // are used; the comma form with such a mix is in refused_data().
    QTest::newRow("rgb mixed in the modern form") << std::string("rgb(255 50% 0)") << "255 128 0";
    QTest::newRow("rgb 300 is 255") << std::string("rgb(300 0 0)") << "255 0 0";
    QTest::newRow("rgb negative is 0") << std::string("rgb(-2 3 4)") << "0 3 4";
    QTest::newRow("rgb 250%") << std::string("rgb(250% 20% 40%)") << "255 51 102";
    // 12.5 becomes 13 and 0.5 becomes 1, while 127.49 stays below the half and gives 127. Rounding
    // half to even would give 12 and 0 and fail this row.
    QTest::newRow("rgb fractions round half up") << std::string("rgb(12.5 0.5 127.49)") << "13 1 127";
    QTest::newRow("rgb exponent") << std::string("rgb(1e2 +2.5e1 .5e1)") << "100 25 5";
    // Exponents beyond the range of a double must end at the bounds: 1e999 clamps to 255, -1e999
    // to 0, and 1e-999 vanishes to 0.
    QTest::newRow("rgb huge exponent") << std::string("rgb(1e999 -1e999 1e-999)") << "255 0 0";
    QTest::newRow("RGB upper case, no blanks") << std::string("RGB(1/**/2/**/3)") << "1 2 3";
    // CSS closes open functions at the end of the input. What is left open must be complete apart
    // from the bracket: anyBytesAreSafe() has the same text ending in a slash, which is refused.
    QTest::newRow("unclosed at the end, as in a style sheet") << std::string("rgb(1 2 3") << "1 2 3";
    QTest::newRow("rgb calc(infinity)") << std::string("rgb(calc(infinity), 0, 0)") << "255 0 0";
    QTest::newRow("rgb calc(-infinity)") << std::string("rgb(0, calc(-infinity), 0)") << "0 0 0";
    // NaN has to be turned into 0 before clamping, because comparisons with NaN are false and a
    // plain min/max could let it through to the integer conversion.
    QTest::newRow("rgb calc(NaN) is 0") << std::string("rgb(calc(NaN), 10, 0)") << "0 10 0";
    QTest::newRow("rgb calc(0 / 0) is 0") << std::string("rgb(calc(0 / 0) 10 0)") << "0 10 0";

    // hsl() and hwb().
    QTest::newRow("hsl") << std::string("hsl(120 30% 50%)") << "89 166 89";
    // With lightness 0.5 and saturation 0.3 the channels span 0.5 ± 0.15. Green is 0.65 * 255 =
    // 165.75, so 166, and red and blue are 0.35 * 255 = 89.25, so 89.
    QTest::newRow("hsl commas") << std::string("hsla(120, 30%, 50%, 0.5)") << "89 166 89";
    QTest::newRow("hsl numbers") << std::string("hsl(120 30 50)") << "89 166 89";
    QTest::newRow("hsl none") << std::string("hsl(none none none)") << "0 0 0";
    // A negative saturation counts as 0, which leaves the gray of 60% lightness: 0.6 * 255 = 153.
    QTest::newRow("hsl negative saturation") << std::string("hsl(30, -50%, 60%)") << "153 153 153";
    QTest::newRow("hue 780 is 60") << std::string("hsl(780 100% 50%)") << "255 255 0";
    QTest::newRow("negative hue") << std::string("hsl(-300 100% 50%)") << "255 255 0";
    QTest::newRow("hue in turn") << std::string("hsl(0.5turn 100% 50%)") << "0 255 255";
    // A turn has 400 grad, so 200grad is 180 degrees, which is cyan.
    QTest::newRow("hue in grad") << std::string("hsl(200grad 100% 50%)") << "0 255 255";
    QTest::newRow("hue in rad") << std::string("hsl(3.14159265rad 100% 50%)") << "0 255 255";
    // An infinite angle has no remainder in 360, so the hue falls back to 0 and the color is red.
    QTest::newRow("hue calc(infinity) is 0") << std::string("hsl(calc(infinity) 100% 50%)") << "255 0 0";
    // The tokens part without blanks because + can begin a number and % ends one: 200grad, +.1%,
    // 62%, then the slash. With nearly no saturation the channels stay near 0.62 * 255 = 158.1.
    QTest::newRow("no blanks where tokens part") << std::string("hsl(200grad+.1%62%/1)") << "158 158 158";
    QTest::newRow("lightness over 100%") << std::string("hsl(120, 100%, 150%)") << "255 255 255";
    QTest::newRow("hwb") << std::string("hwb(120 30% 50%)") << "77 128 77";
    // Red is 1 - 0.4 = 0.6, so 153. Green is the whiteness, 76.5, which rounds to 77. Blue is two
    // thirds of the 0.3 between them on top of 0.3, so 0.5 or 127.5, which rounds to 128.
    QTest::newRow("hwb half rounds up") << std::string("hwb(320deg 30% 40%)") << "153 77 128";
    // Whiteness and blackness that add up to more than 100% are scaled to a gray: 100 / (100 + 50)
    // is two thirds, and two thirds of 255 is 170.
    QTest::newRow("hwb white and black over 100%") << std::string("hwb(0 100% 50%)") << "170 170 170";
    QTest::newRow("hwb numbers") << std::string("hwb(120 30 50%)") << "77 128 77";

    // The CIE and OK spaces; the Tailwind CSS 4 palette gives these hex codes.
    QTest::newRow("oklch red-500") << std::string("oklch(63.7% 0.237 25.331)") << "251 44 54";
    QTest::newRow("oklch blue-500") << std::string("oklch(62.3% 0.214 259.815)") << "43 127 255";
    QTest::newRow("oklch slate-50") << std::string("oklch(98.4% 0.003 247.858)") << "248 250 252";
    QTest::newRow("oklch numbers") << std::string("OKLCH(0.637 0.237 25.331)") << "251 44 54";
    // 100% chroma stands for 0.4 in oklch(), so 59.25% is 0.237, the same number as in the red-500
    // row.
    QTest::newRow("oklch chroma in %") << std::string("oklch(63.7% 59.25% 25.331deg)") << "251 44 54";
    QTest::newRow("oklab red") << std::string("oklab(62.8% 0.2249 0.1258)") << "255 0 0";
    QTest::newRow("oklab L over 1 is white") << std::string("oklab(4 0 0)") << "255 255 255";
    QTest::newRow("lab red") << std::string("lab(54.29% 80.82 69.88)") << "255 0 0";
    // Conformance reference pictures give these in sRGB percentages.
    QTest::newRow("lab of #008000") << std::string("lab(46.2775% -47.5621 48.5837)") << "0 128 0";
    QTest::newRow("lch of #008000") << std::string("lch(46.2775% 67.9892 134.3912)") << "0 128 0";
    QTest::newRow("lab positive a") << std::string("lab(50 50 0)") << "193 78 121";
    QTest::newRow("lab positive b") << std::string("lab(70 0 70)") << "195 169 14";
    QTest::newRow("lch hue 270") << std::string("lch(55% 60 270)") << "33 135 237";
    QTest::newRow("lch red") << std::string("lch(54.29 106.84 40.85)") << "255 0 0";
    QTest::newRow("lab negative L is black") << std::string("lab(-40 0 0)") << "0 0 0";
    // The expected value comes from the reader too. The row says that chroma -20 counts as 0,
    // whatever gray lab(50 0 0) gives.
    QTest::newRow("lch negative chroma is gray") << std::string("lch(50 -20 0)") << readAs("lab(50 0 0)");
    QTest::newRow("lch hue 380 is 20") << std::string("lch(50 20 380deg)") << readAs("lch(50 20 20)");

    // color().
    QTest::newRow("srgb") << std::string("color(srgb 1 0.5 0)") << "255 128 0";
    QTest::newRow("srgb percentages") << std::string("color(srgb 100% 50% none)") << "255 128 0";
    // The value is linear light and must be encoded: 1.055 * 0.5^(1/2.4) - 0.055 is about 0.7354,
    // and times 255 that is 187.5, rounded to 188. Without the encoding the result would be 128.
    QTest::newRow("srgb-linear gray") << std::string("color(srgb-linear 0.5 0.5 0.5)") << "188 188 188";
    QTest::newRow("display-p3 of sRGB red") << std::string("color(display-p3 0.9175 0.2003 0.1386)") << "255 0 0";
    QTest::newRow("a98-rgb of sRGB red") << std::string("color(a98-rgb 0.8584 0 0)") << "255 0 0";
    QTest::newRow("rec2020 white") << std::string("color(rec2020 1 1 1)") << "255 255 255";
    QTest::newRow("prophoto-rgb white") << std::string("color(prophoto-rgb 1 1 1)") << "255 255 255";
    // Red has other coordinates here than in the d65 rows because the reference white differs.
    // Confusing the two white points would tint both results.
    QTest::newRow("xyz-d50 red") << std::string("color(xyz-d50 0.4360 0.2225 0.0139)") << "255 0 0";
    QTest::newRow("xyz-d65 red") << std::string("color(xyz-d65 0.4124 0.2126 0.0193)") << "255 0 0";
    QTest::newRow("xyz is d65") << std::string("color(xyz 0.4124 0.2126 0.0193)") << "255 0 0";
    QTest::newRow("xyz white") << std::string("color(xyz 0.9505 1 1.089)") << "255 255 255";

    // calc() and the math functions.
    QTest::newRow("calc sum and product") << std::string("rgb(calc(100 + 2 * 10) 0 0)") << "120 0 0";
    QTest::newRow("calc percentages") << std::string("rgb(calc(50% - 10%) 0 0)") << "102 0 0";
    // Units are brought to degrees before adding: 0.25turn is 90, plus 30 is 120, which is green.
    QTest::newRow("calc angles") << std::string("hsl(calc(0.25turn + 30deg) 100% 50%)") << "0 255 0";
    QTest::newRow("calc nested parentheses") << std::string("rgb(calc((1 + 2) * (3 + 4)) 0 0)") << "21 0 0";
    QTest::newRow("pi and sin") << std::string("rgb(calc(255 * sin(pi / 2)) 0 0)") << "255 0 0";
    QTest::newRow("e") << std::string("rgb(calc(E * 10) 0 0)") << "27 0 0";
    QTest::newRow("min max clamp") << std::string("rgb(min(10, 20) max(10, 20) clamp(0, 300, 30))") << "10 20 30";
    // none as the first argument of clamp() means no lower bound, not 0. The upper bound still
    // holds, so 5 becomes 4.
    QTest::newRow("clamp with none") << std::string("rgb(clamp(none, 5, 4) 0 0)") << "4 0 0";
    // round(up, 12.1) uses the default step 1 and gives 13. mod() takes the sign of the divisor,
    // so mod(-1, 5) is 4 and not -1. The last value is 3 + 3 = 6.
    QTest::newRow("round, mod, rem, abs") << std::string("rgb(round(up, 12.1) mod(-1, 5) calc(abs(-3) + rem(7, 4)))")
                                          << "13 4 6";
    QTest::newRow("pow, sqrt, hypot") << std::string("rgb(pow(2, 4) sqrt(100) hypot(3, 4))") << "16 10 5";
    QTest::newRow("log, exp") << std::string("rgb(log(100, 10) calc(exp(0) * 5) 0)") << "2 5 0";
    QTest::newRow("atan2 gives an angle") << std::string("hsl(atan2(1, 0) 100% 50%)") << readAs("hsl(90 100% 50%)");
    // An inch is 96px, so the difference is 1px and its sign the plain number 1. The length is
    // gone by then, which is why the product is allowed in rgb(). With em in place of in the sign
    // depends on the page; see refused_data().
    QTest::newRow("sign of absolute lengths") << std::string("rgb(calc(100 * sign(1in - 95px)) 0 0)") << "100 0 0";
}

// The forms that CSS Color 5 and Values 4 add, in the manner of the public
// conformance cases (css-color parsing: color-mix, relative colors), each
// value as Chromium 156 computes it where the color lies inside sRGB. Apart:
// a98-rgb, where the exact mix is 129 0 129 and Chromium's own conversion
// strays to 128; and lightness at either end of lab() and the like, which is
// white or black as the CSS gamut mapping says, where a browser's canvas
// clips each channel instead.
void tst_CssColor::level5_data()
{
    // Here too the rows compare color without alpha, even where the text has one. The rows of
    // conformance_data() check mixed and relative alpha.
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QString>("rgb");

    // color-mix() of fixed colors, in every kind of space.
    QTest::newRow("mix in srgb") << std::string("color-mix(in srgb, red, blue)") << "128 0 128";
    // Must match the next row, which names oklab: that is the default when no space is given.
    QTest::newRow("mix without a space is oklab") << std::string("color-mix(red, blue)") << "140 83 162";
    QTest::newRow("mix in oklab") << std::string("color-mix(in oklab, red, blue)") << "140 83 162";
    // Half of each in linear light, 0.5 encoded, is 188. The two xyz rows after it give the same
    // because XYZ is a linear transform of linear sRGB.
    QTest::newRow("mix in srgb-linear") << std::string("color-mix(in srgb-linear, red, blue)") << "188 0 188";
    QTest::newRow("mix in xyz") << std::string("color-mix(in xyz, red, blue)") << "188 0 188";
    QTest::newRow("mix in xyz-d50") << std::string("color-mix(in xyz-d50, red, blue)") << "188 0 188";
    QTest::newRow("mix in lab") << std::string("color-mix(in lab, red, blue)") << "193 0 136";
    QTest::newRow("mix in display-p3") << std::string("color-mix(in display-p3, red, blue)") << "128 10 145";
    QTest::newRow("mix in rec2020") << std::string("color-mix(in rec2020, red, blue)") << "162 19 147";
    QTest::newRow("mix in prophoto-rgb") << std::string("color-mix(in prophoto-rgb, red, blue)") << "186 3 157";
    QTest::newRow("mix in a98-rgb") << std::string("color-mix(in a98-rgb, red, blue)") << "129 0 129";
    // Red has hue 0 and blue 240. The default takes the shorter arc, through 360, so the middle is
    // 300, magenta. The longer and increasing rows go from 0 up to 240 and land on 120, green.
    QTest::newRow("mix in hsl") << std::string("color-mix(in hsl, red, blue)") << "255 0 255";
    QTest::newRow("mix in hwb") << std::string("color-mix(in hwb, red, blue)") << "255 0 255";
    QTest::newRow("longer hue") << std::string("color-mix(in hsl longer hue, red, blue)") << "0 255 0";
    QTest::newRow("increasing hue") << std::string("color-mix(in hsl increasing hue, red, blue)") << "0 255 0";
    QTest::newRow("decreasing hue") << std::string("color-mix(in hsl decreasing hue, red, blue)") << "255 0 255";
    // 350 to 30 is crossed as 350 to 390, with the middle at 370, which is 10. Green is then 10/60
    // of 255, or 42.5, rounded to 43. A plain average of the two numbers would give 190, a cyan.
    QTest::newRow("shorter hue across 0") << std::string("color-mix(in hsl shorter hue, hsl(350 100% 50%), "
                                                         "hsl(30 100% 50%))")
                                          << "255 43 0";
    // A single percentage leaves the rest to the other color: 0.25 * 255 = 63.75 and 0.75 * 255 =
    // 191.25.
    QTest::newRow("percentage after") << std::string("color-mix(in srgb, red 25%, blue)") << "64 0 191";
    QTest::newRow("percentage before") << std::string("color-mix(in srgb, 25% red, blue)") << "64 0 191";
    QTest::newRow("second percentage only") << std::string("color-mix(in srgb, red, blue 75%)") << "64 0 191";
    // 10% and 30% add up to 40% and are scaled to 25% and 75%. A sum below 100% also lowers alpha,
    // which these columns do not show; the conformance row with 12.5% and 37.5% does.
    QTest::newRow("percentages scaled to 100") << std::string("color-mix(in srgb, red 10%, blue 30%)") << "64 0 191";
    QTest::newRow("percentage in calc()") << std::string("color-mix(in srgb, red calc(100% / 4), blue)")
                                          << "64 0 191";
    // A calculated percentage is clamped to 0 to 100, while the same excess written as a literal
    // is refused: compare "red 150%" in refused_data(). The two must not share one range check.
    QTest::newRow("calculated percentage over 100% is 100%")
        << std::string("color-mix(in srgb, red calc(50% + 60%), blue)") << "255 0 0";
    QTest::newRow("calculated percentage below 0 is 0") << std::string("color-mix(in srgb, red calc(-10%), blue)")
                                                        << "0 0 255";
    // Channels are weighted by alpha before mixing. Alpha is 0.5 * 0.5 + 0.5 * 1 = 0.75, red is
    // 0.25 / 0.75 = 1/3 or 85, and blue is 0.5 / 0.75 = 2/3 or 170.
    QTest::newRow("premultiplied alpha") << std::string("color-mix(in srgb, rgb(255 0 0 / 0.5), blue)")
                                         << "85 0 170";
    QTest::newRow("none takes the other's") << std::string("color-mix(in srgb, rgb(none 0 0), rgb(200 0 0))")
                                            << "200 0 0";
    // White has no hue of its own, so blue's 240 is kept, but its saturation 0 does count. The mix
    // is hsl(240 50% 75%), whose channels are 0.625 and 0.875, or 159 and 223.
    QTest::newRow("white's hue is powerless") << std::string("color-mix(in hsl, white, blue)") << "159 159 223";
    QTest::newRow("mix of mixes") << std::string("color-mix(in srgb, color-mix(in srgb, red, blue), blue)")
                                  << "64 0 191";

    // The examples of the public documentation and feature tests.
    QTest::newRow("hsl, coral 80%") << std::string("color-mix(in hsl, hsl(200 50 80), coral 80%)") << "247 103 149";
    // Coral's hue is about 16.1, more than 180 away from 200, so the arc runs from 200 to 376.1.
    // One fifth and four fifths of these give 340.9, a pink, with saturation 90% and lightness
    // 68.6%.
    QTest::newRow("lch longer hue, coral") << std::string("color-mix(in lch longer hue, hsl(200deg 50% 80%), coral)")
                                           << "136 202 134";
    // The percentages add up to 110% and are scaled down to about 54.5% and 45.5%. Unlike a sum
    // below 100%, this leaves alpha alone.
    QTest::newRow("lab, plum 60%, red 50%") << std::string("color-mix(in lab, plum 60%, #f00 50%)") << "247 112 125";
    QTest::newRow("srgb, teal 65%") << std::string("color-mix(in srgb, teal 65%, olive)") << "45 128 83";
    // Premultiplied weights are 0.2 * 0.65 = 0.13 for red and 0.35 for olive, together 0.48. Red
    // comes to (0.13 + 0.502 * 0.35) / 0.48 = 0.637, or 162, though red was given 65% of the mix.
    QTest::newRow("srgb, legacy rgb with alpha")
        << std::string("color-mix(in srgb, rgb(255, 0, 0, .2) 65%, olive)") << "162 93 0";
    QTest::newRow("lch, teal 65%") << std::string("color-mix(in lch, teal 65%, olive)") << "20 134 95";
    // Hues 180 and 60 mix to 180 * 0.65 + 60 * 0.35 = 138. Green keeps the level 128 that both
    // colors have, and blue is 18/60 of it, or 38.
    QTest::newRow("hwb, teal 65%") << std::string("color-mix(in hwb, teal 65%, olive)") << "0 128 38";
    QTest::newRow("xyz, teal 65%") << std::string("color-mix(in xyz, teal 65%, olive)") << "78 128 105";
    QTest::newRow("lab, teal 65%") << std::string("color-mix(in lab, teal 65%, olive)") << "80 128 93";
    QTest::newRow("rgb from indianred") << std::string("rgb(from indianred 255 g b)") << "255 92 92";
    // Turning the hue by 180 keeps the highest and lowest level of 32 178 170 and moves them: red
    // gets 178, green 32, and blue, 8 below the top before, is now 8 above the bottom.
    QTest::newRow("hsl from lightseagreen") << std::string("hsl(from lightseagreen calc(h + 180) s l)")
                                            << "178 32 40";
    QTest::newRow("lab from orchid") << std::string("lab(from orchid l 0 0)") << "152 152 152";
    QTest::newRow("lch from peru") << std::string("lch(from peru calc(l * 0.8) c h)") << "169 101 32";

    // Relative colors from a fixed origin, channel keywords in calc().
    QTest::newRow("rgb from red") << std::string("rgb(from red r g b)") << "255 0 0";
    // The keywords stand for the origin's values 59, 130 and 246, and may be used in any place of
    // the new color.
    QTest::newRow("rgb channels swapped") << std::string("rgb(from #3b82f6 b r g)") << "246 59 130";
    // In rgb() the keyword r runs from 0 to 255, so half is 127.5, rounded to 128. In color()
    // spaces the same letter runs from 0 to 1.
    QTest::newRow("rgb channel in calc") << std::string("rgb(from red calc(r / 2) g b)") << "128 0 0";
    QTest::newRow("rgb channel from hsl") << std::string("rgb(from hsl(120 100% 25%) r g b)") << "0 128 0";
    QTest::newRow("oklch lighter") << std::string("oklch(from #3b82f6 calc(l * 0.9) c h)") << "39 110 224";
    QTest::newRow("hsl half as light") << std::string("hsl(from red h s calc(l / 2))") << "128 0 0";
    QTest::newRow("hsl hue turned") << std::string("hsl(from red calc(h + 120) s l)") << "0 255 0";
    QTest::newRow("hwb from red") << std::string("hwb(from red h w b)") << "255 0 0";
    QTest::newRow("lab from red") << std::string("lab(from red l a b)") << "255 0 0";
    QTest::newRow("lch from red") << std::string("lch(from red l c h)") << "255 0 0";
    QTest::newRow("oklab from red") << std::string("oklab(from red l a b)") << "255 0 0";
    QTest::newRow("color() srgb, alpha") << std::string("color(from green srgb r g b / 0.5)") << "0 128 0";
    QTest::newRow("color() xyz") << std::string("color(from red xyz x y z)") << "255 0 0";
    QTest::newRow("color() display-p3") << std::string("color(from red display-p3 r g b)") << "255 0 0";
    // transparent serves as an origin, black with alpha 0, and the new alpha of 1 replaces that.
    // On its own the word is refused, so the refusal belongs to the final answer and not to the
    // parsing of the name.
    QTest::newRow("from transparent") << std::string("rgb(from transparent 10 g b / 1)") << "10 0 0";
    QTest::newRow("origin relative too") << std::string("rgb(from rgb(from red r 100 b) r g b)") << "255 100 0";
    QTest::newRow("constants beside keywords") << std::string("rgb(from red 0 calc(r - 55) 0)") << "0 200 0";
    // round(59, 10) goes to the nearest step, 60, while round(down, 130, 100) goes to 100. Here
    // the keywords have to work as arguments of a function, not just in sums.
    QTest::newRow("keyword in round()") << std::string("rgb(from #3b82f6 round(r, 10) round(down, g, 100) b)")
                                        << "60 100 246";
    QTest::newRow("origin out of sRGB, clamped") << std::string("rgb(from color(display-p3 1 0 0) r g b)")
                                                 << "255 0 0";

    // contrast-color(): black or white, whichever contrasts more.
    QTest::newRow("contrast of red") << std::string("contrast-color(red)") << "0 0 0";
    QTest::newRow("contrast of navy") << std::string("contrast-color(navy)") << "255 255 255";
    // These two grays sit on either side of the switch. 118 has a luminance of about 0.181: 4.62
    // against black and 4.54 against white, so black wins. For 117 it is 4.56 against 4.61, and
    // white wins. A small error in the luminance curve shows up here.
    QTest::newRow("contrast of #767676") << std::string("contrast-color(#767676)") << "0 0 0";
    QTest::newRow("contrast of #757575") << std::string("contrast-color(#757575)") << "255 255 255";
    QTest::newRow("contrast of a mix") << std::string("contrast-color(color-mix(in srgb, red, blue))")
                                       << "255 255 255";

    // Typed arithmetic.
    QTest::newRow("inches per pixel") << std::string("rgb(calc(1in / 1px) 0 0)") << "96 0 0";
    // The unit is carried through the product and cancelled by the division: 100px / 1px is the
    // plain number 100.
    QTest::newRow("a length's product divided") << std::string("rgb(calc(50 * 2px / 1px) 0 0)") << "100 0 0";
    QTest::newRow("millimetres per centimetre") << std::string("rgb(calc(1cm / 1mm) 0 0)") << "10 0 0";
    QTest::newRow("percent per percent") << std::string("rgb(calc(50% / 1%) 0 0)") << "50 0 0";
    QTest::newRow("times") << std::string("rgb(calc(1s / 10ms) 0 0)") << "100 0 0";
    QTest::newRow("frequencies") << std::string("rgb(calc(1khz / 10hz) 0 0)") << "100 0 0";
    QTest::newRow("resolutions") << std::string("rgb(calc(1dppx / 1dpi) 0 0)") << "96 0 0";
    // px * px has the dimension of an area, which two divisions take back to a number. Units
    // therefore need counted powers and not just a label.
    QTest::newRow("squared length") << std::string("rgb(calc(1px * 1px / 1px / 1px) 0 0)") << "1 0 0";
    // The ratio is the plain number 360, which a hue takes as degrees; 360 is 0 again, so the
    // color is red.
    QTest::newRow("angle per angle") << std::string("hsl(calc(1turn / 1deg) 100% 50%)") << "255 0 0";
    QTest::newRow("length ratio times an angle") << std::string("hsl(calc(1px / 1px * 120deg) 100% 50%)")
                                                 << "0 255 0";

    // Declarations copied from a style sheet.
    QTest::newRow("value and semicolon") << std::string("#336699;") << "51 102 153";
    QTest::newRow("property") << std::string("color: #336699;") << "51 102 153";
    QTest::newRow("custom property") << std::string("--brand: oklch(62% 0.19 260);") << "58 129 246";
    QTest::newRow("!important") << std::string("background-color: rgb(0 0 0 / 50%) !important;") << "0 0 0";
    QTest::newRow("!important, no semicolon") << std::string("color:red!important") << "255 0 0";
    // 1px and solid are passed over because they are not colors. One color must be left: with two
    // the refusal is ManyColors, with none NoColor.
    QTest::newRow("one color among other values") << std::string("border: 1px solid #336699;") << "51 102 153";
    QTest::newRow("comments and blanks") << std::string("  color /* x */ :  teal ;  ") << "0 128 128";
    QTest::newRow("a stray token beside the color") << std::string("font: \"x\" red;") << "255 0 0";

    // What browsers compute beyond the ranges.
    QTest::newRow("hsl saturation over 100%") << std::string("hsl(0.21turn 107.835% 73.75%)") << "220 255 121";
    QTest::newRow("hsl saturation 200%") << std::string("hsl(120 200% 30%)") << "0 153 0";
    // Blackness below 0 counts as 0, so green reaches 255. 189.7grad is 170.73 degrees, which puts
    // blue at 50.73/60 of the range, or 216.
    QTest::newRow("hwb negative blackness") << std::string("hwb(189.7grad none -6.3%)") << "0 255 216";
    QTest::newRow("hwb negative whiteness") << std::string("hwb(0 -20% 10%)") << "230 0 0";
    QTest::newRow("oklch lightness 100% is white") << std::string("oklch(100% 230 0deg)") << "255 255 255";
    QTest::newRow("lab lightness 100 is white") << std::string("lab(100% 50 0)") << "255 255 255";
    QTest::newRow("lch lightness over 100 is white") << std::string("lch(120 50 0)") << "255 255 255";
    QTest::newRow("oklab lightness 0 is black") << std::string("oklab(0 0.2 0.1)") << "0 0 0";
    QTest::newRow("lab lightness 0 is black") << std::string("lab(0% 50 0)") << "0 0 0";
    // The BT.2020 curve takes 0.5 to about 0.26 in linear light, and encoded for sRGB that is
    // 0.547, or 139.
    QTest::newRow("rec2020 gray, BT.2020 curve") << std::string("color(rec2020 0.5 0.5 0.5)") << "139 139 139";
}

void tst_CssColor::level5()
{
    QFETCH(std::string, text);
    QFETCH(QString, rgb);
    QCOMPARE(readAs(text), rgb);
}

// Cases of the public conformance set (css-color parsing: color-mix and
// relative colors), each with the color(srgb ...) it computes to there; color
// and alpha must agree.
void tst_CssColor::conformance_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<std::string>("computed");
    // The text doubles as the row's name, so a failure names the exact case. newRow() takes a C
    // string, which is why the parameters are const char * and become std::string only for the
    // columns.
    const auto row = [](const char *text, const char *computed) {
        QTest::newRow(text) << std::string(text) << std::string(computed);
    };
    row("rgb(from rgb(20%, 40%, 60%, 80%) r g b / alpha)",
        "color(srgb 0.2 0.4 0.6 / 0.8)");
    row("rgb(from hsl(120deg 20% 50% / .5) r g b / alpha)",
        "color(srgb 0.4 0.6 0.4 / 0.5)");
    row("rgb(from rebeccapurple 25 g b / alpha)",
        "color(srgb 0.09803922 0.2 0.6)");
    // As a channel, alpha is the bare number 1, so green is 1/255 = 0.00392157. As alpha, g is 51
    // and is clamped to 1.
    row("rgb(from rebeccapurple b alpha r / g)",
        "color(srgb 0.6 0.00392157 0.4)");
    row("rgb(from rebeccapurple alpha alpha alpha / alpha)",
        "color(srgb 0.00392157 0.00392157 0.00392157)");
    row("rgb(from rebeccapurple r 20% 10)",
        "color(srgb 0.4 0.2 0.03921569)");
    row("rgb(from rebeccapurple r calc(b * .5 - g * .5) 10)",
        "color(srgb 0.4 0.2 0.03921569)");
    row("rgb(from rgb(100 110 120 / 0.8) calc(r + 1) calc(g + 1) calc(b + 1) / calc(alpha + 0.01))",
        "color(srgb 0.39607843 0.43529412 0.4745098 / 0.81)");
    row("rgb(from rebeccapurple calc((r / 255) * 100%) calc((g / 255) * 100%) calc((b / 255) * 100%) / calc(alpha * 100%))",
        "color(srgb 0.4 0.2 0.6)");
    // The inner alpha, 1 - 1.5, is clamped to 0 before the outer color reads it, so the outer one
    // is 0 + 0.5. The channels have to survive an alpha of 0.
    row("rgb(from rgb(from rebeccapurple r g b / calc(alpha - 1.5)) r g b / calc(alpha + 0.5))",
        "color(srgb 0.4 0.2 0.6 / 0.5)");
    row("rgb(from rgb(20% none 60%) r g b)",
        "color(srgb 0.2 none 0.6)");
    row("color-mix(in srgb, rgb(from rebeccapurple none g b), rebeccapurple)",
        "color(srgb 0.4 0.2 0.6)");
    row("rgb(from color-mix(in srgb, red, red) r g b / alpha)",
        "color(srgb 1 0 0)");
    row("hsl(from rebeccapurple 0 s l / alpha)",
        "color(srgb 0.6 0.2 0.2)");
    row("hsl(from rebeccapurple 25deg s l / alpha)",
        "color(srgb 0.6 0.36666667 0.2)");
    row("hsl(from rebeccapurple h l s)",
        "color(srgb 0.5 0.3 0.7)");
    // Here alpha is the number 1 read as a saturation of 1%, and s, which is 50, is clamped to an
    // alpha of 1. That leaves almost a gray at 40% lightness.
    row("hsl(from rebeccapurple h alpha l / s)",
        "color(srgb 0.4 0.396 0.404)");
    row("hsl(from rebeccapurple h alpha alpha / alpha)",
        "color(srgb 0.01 0.0099 0.0101)");
    row("hsl(from rgb(20%, 40%, 60%, 80%) h alpha l / s)",
        "color(srgb 0.3968 0.4 0.4032)");
    row("hsl(from hsl(20 30 40 / 0.8) calc(h + 1) calc(s + 1) calc(l + 1) / calc(alpha + 0.01))",
        "color(srgb 0.5371 0.37187 0.2829 / 0.81)");
    row("hsl(from rebeccapurple calc((h / 360) * 360deg) calc((s / 100) * 100%) calc((l / 100) * 100%) / calc(alpha * 100%))",
        "color(srgb 0.4 0.2 0.6)");
    row("hsl(from rebeccapurple h s calc(50% * l / 100))",
        "color(srgb 0.2 0.1 0.3)");
    row("color-mix(in hsl, hsl(120deg 10% 20%) 0%, hsl(30deg 30% 40%))",
        "color(srgb 0.52 0.4 0.28)");
    // Saturation and lightness are weighted by alpha, but hue is not: the hue is the plain middle,
    // 75, while the saturation is (10 * 0.4 + 30 * 0.8) / 1.2 = 23.3%.
    row("color-mix(in hsl, hsl(120deg 10% 20% / .4), hsl(30deg 30% 40% / .8))",
        "color(srgb 0.37222222 0.41111111 0.25555556 / 0.6)");
    row("color-mix(in hsl, 25% hsl(120deg 10% 20% / .4), hsl(30deg 30% 40% / .8))",
        "color(srgb 0.4722449 0.44704082 0.27061224 / 0.7)");
    row("color-mix(in hsl, white 10%, blue)",
        "color(srgb 0.145 0.145 0.955)");
    row("color-mix(in hsl, hsl(50deg 50% 50%), hsl(330deg 50% 50%))",
        "color(srgb 0.75 0.33333333 0.25)");
    row("color-mix(in hsl increasing hue, hsl(50deg 50% 50%), hsl(330deg 50% 50%))",
        "color(srgb 0.25 0.66666667 0.75)");
    row("color-mix(in hsl decreasing hue, hsl(320deg 50% 50%), hsl(20deg 50% 50%))",
        "color(srgb 0.25 0.75 0.66666667)");
    // Equal hues with the longer arc mean a full turn, so the middle is 60 + 180 = 240, a blue.
    // Returning early when the hues are equal would break this row.
    row("color-mix(in hsl longer hue, hsl(60deg 50% 50%), hsl(60deg 50% 50%))",
        "color(srgb 0.25 0.25 0.75)");
    row("color-mix(in hsl, hsl(120deg 20% none), hsl(30deg 40% 60%))",
        "color(srgb 0.66 0.72 0.48)");
    row("color-mix(in hwb, hwb(120deg 10% 20%), 25% hwb(30deg 30% 40% / .8))",
        "color(srgb 0.37302632 0.75789474 0.14210526 / 0.95)");
    // transparent has no hue to give, so 30 is kept and just alpha drops to 0.9. The next row has
    // alpha 0 as well but a hue of its own, 120, which does count: 120 * 0.1 + 30 * 0.9 = 39.
    row("color-mix(in hwb, transparent 10%, hwb(30deg 30% 40%))",
        "color(srgb 0.6 0.45 0.3 / 0.9)");
    row("color-mix(in hwb, hwb(120deg 10% 20% / 0) 10%, hwb(30deg 30% 40%))",
        "color(srgb 0.6 0.495 0.3 / 0.9)");
    row("color-mix(in hsl, hsl(120deg 10% 20%) 12.5%, hsl(30deg 30% 40%) 37.5%)",
        "color(srgb 0.4375 0.415625 0.2625 / 0.5)");
    row("color-mix(in hsl, transparent, hsl(30deg 30% 40%))",
        "color(srgb 0.52 0.4 0.28 / 0.5)");
    row("color-mix(in hsl, hsl(120deg 10% 20% / 0), hsl(30deg 30% 40%))",
        "color(srgb 0.46 0.52 0.28 / 0.5)");
    // transparent takes over red's hue first, and then the longer arc between two equal hues goes
    // to 180, cyan. The order of these two steps decides the result.
    row("color-mix(in hsl longer hue, red, transparent)",
        "color(srgb 0 1 1 / 0.5)");
    row("color-mix(in hsl, hsl(none 20% 40%), hsl(30deg none 80%))",
        "color(srgb 0.68 0.6 0.52)");
    row("color-mix(in hsl, hsl(none none none), hsl(30deg 40% 80%))",
        "color(srgb 0.88 0.8 0.72)");
    row("color-mix(in hsl, hsl(120deg 40% 40% / none), hsl(0deg 40% 40% / 0.5))",
        "color(srgb 0.56 0.56 0.24 / 0.5)");
    // The first color has no weight, yet it fills in what the second lacks: hue 30, lightness 80%
    // and alpha 0.25. The saturation of 50% is the second color's own.
    row("color-mix(in hsl, hsl(30deg 40% 80% / 25%) 0%, hsl(none 50% none / none))",
        "color(srgb 0.9 0.8 0.7 / 0.25)");
    row("color-mix(in hwb, white, blue)",
        "color(srgb 0.5 0.5 1)");
    row("color-mix(in hwb, hwb(120deg 10% 20% / .4) 25%, hwb(30deg 30% 40% / .8))",
        "color(srgb 0.62857143 0.58392857 0.27142857 / 0.7)");
    row("color-mix(in hsl shorter hue, red, white)",
        "color(srgb 0.875 0.625 0.625)");
    // Two zero percentages cannot be scaled to 100, so the color is the even mix, with alpha 0.
    row("color-mix(in hsl, hsl(120deg 10% 20%) 0%, hsl(30deg 30% 40%) 0%)",
        "color(srgb 0.33 0.36 0.24 / 0)");
    // Here the conformance set keeps the origin's none through r g b; Chromium
    // makes it 0, and so does the program.
    row("color-mix(in srgb, rgb(from rgb(20% none 60%) r g b), rgb(0 255 0))",
        "color(srgb 0.1 0.5 0.3)");
}


// Both texts go through the reader, so the expected side is rounded to 8 bits just like the other.
// A none in the computed color is compared as 0.
void tst_CssColor::conformance()
{
    QFETCH(std::string, text);
    QFETCH(std::string, computed);
    const core::ColorReading got = core::readColor(text);
    const core::ColorReading want = core::readColor(computed);
    // Without this check, two texts that are both refused would compare as equal in the next line.
    QVERIFY(want.color);
    QCOMPARE(readAs(text), readAs(computed));
    // Alpha is compared as a number with a tolerance, since the computed values are printed with a
    // limited count of digits.
    QVERIFY2(std::abs(got.alpha - want.alpha) < 1e-6, qPrintable(QString::number(got.alpha)));
}

// calc() nests to the limit and is refused, naming it, beyond; so are texts
// with too many terms.
void tst_CssColor::limits()
{
    // Builds rgb() around the given number of brackets, taking "calc(" and "(" in turn, so both
    // kinds must count towards the same limit. A depth of 3 gives rgb(calc((calc(1))) 0 0).
    const auto nested = [](int depth) {
        std::string t = "rgb(";
        for (int i = 0; i < depth; ++i)
            t += i % 2 ? "(" : "calc(";
        t += "1";
        for (int i = 0; i < depth; ++i)
            t += ")";
        return t + " 0 0)";
    };
    // The literal 100 holds the figure that the refusal text names, and the constant holds the
    // edge itself. Lowering cssMaxDepth below 100 fails the first check.
    QCOMPARE(readAs(nested(100)), QStringLiteral("1 0 0"));
    QCOMPARE(readAs(nested(core::cssMaxDepth)), QStringLiteral("1 0 0"));
    QCOMPARE(int(core::readColor(nested(core::cssMaxDepth + 1)).refusal), int(core::CssRefusal::TooDeep));
    // Colors inside colors count too.
    std::string mixes = "red";
    // One level more than the limit, with the mixes nested in the first argument, so that color
    // parsing must share the depth guard with calc().
    for (int i = 0; i < core::cssMaxDepth + 1; ++i)
        mixes = "color-mix(in srgb, " + mixes + ", red)";
    QCOMPARE(int(core::readColor(mixes).refusal), int(core::CssRefusal::TooDeep));

    // Writes n numbers whose value stays 1 however long the chain: terms(3) is 0 + 1 * 1. Since *
    // binds tighter than +, a reader that worked strictly from left to right would still get 1
    // here, so the row is about the count and not precedence.
    const auto terms = [](long n) {
        std::string t = "rgb(calc(0";
        for (long i = 1; i < n; ++i)
            t += i == 1 ? " + 1" : " * 1";
        return t + ") 0 0)";
    };
    QCOMPARE(readAs(terms(core::cssMaxTerms)), QStringLiteral("1 0 0"));
    QCOMPARE(int(core::readColor(terms(core::cssMaxTerms + 1)).refusal), int(core::CssRefusal::TooManyTerms));

    // Ties the wording to the limits: whoever changes cssMaxDepth or cssMaxTerms must change the
    // messages and these two strings as well.
    for (auto r : {core::CssRefusal::TooDeep, core::CssRefusal::TooManyTerms}) {
        const std::string_view reason = core::refusalReason(r);
        QVERIFY2(reason.find(r == core::CssRefusal::TooDeep ? "100 deep" : "1,000,000") != std::string_view::npos,
                 reason.data());
    }
}

// Compares the color alone; a row with a wrong alpha would still pass here.
void tst_CssColor::valid()
{
    QFETCH(std::string, text);
    QFETCH(QString, rgb);
    QCOMPARE(readAs(text), rgb);
}

void tst_CssColor::alpha_data()
{
    // The second column is double, so the values are written 1.0 and 0.0. A plain 1 would be an
    // int, and Qt Test rejects a value whose type differs from the column's.
    QTest::addColumn<std::string>("text");
    QTest::addColumn<double>("alpha");

    QTest::newRow("none given") << std::string("rgb(1 2 3)") << 1.0;
    QTest::newRow("number") << std::string("rgb(1 2 3 / 0.25)") << 0.25;
    QTest::newRow("percentage") << std::string("hsl(1 2% 3% / 50%)") << 0.5;
    QTest::newRow("none is 0") << std::string("lab(50 0 0 / none)") << 0.0;
    // Alpha is clamped to 0 to 1 after the percentage is resolved: 300% is 3 and becomes 1, and
    // the next row's -10% becomes 0.
    QTest::newRow("over 1") << std::string("oklch(50% 0 0 / 300%)") << 1.0;
    QTest::newRow("under 0") << std::string("color(srgb 0 0 0 / -10%)") << 0.0;
    QTest::newRow("calc(NaN) is 0") << std::string("hwb(90 20% 10% / calc(NaN))") << 0.0;
    QTest::newRow("legacy fourth value") << std::string("rgba(1, 2, 3, 0)") << 0.0;
    // The digit 8 is doubled to 88, which is 136 of 255. Taking 8/15 gives the same fraction, but
    // 128/255 or 0.5 would fail.
    QTest::newRow("#rgba") << std::string("#0008") << 136 / 255.0;
}

void tst_CssColor::alpha()
{
    QFETCH(std::string, text);
    QFETCH(double, alpha);
    const auto r = core::readColor(text);
    // A text that has an alpha but is refused as a color must not pass on its alpha alone.
    QVERIFY(r.color);
    QCOMPARE(r.alpha, alpha);
}

// The kind of refusal matters as much as the refusal: texts that a browser could resolve but this
// reader cannot get a kind of their own, and malformed ones get Invalid.
void tst_CssColor::refused_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<core::CssRefusal>("refusal");

    using R = core::CssRefusal;
    QTest::newRow("transparent") << std::string("transparent") << R::Transparent;
    QTest::newRow("currentcolor") << std::string("CurrentColor") << R::CurrentColor;
    QTest::newRow("system color") << std::string("Canvas") << R::SystemColor;
    QTest::newRow("deprecated system color") << std::string("ButtonHighlight") << R::SystemColor;
    // The refusal of an inner color has to come out as the refusal of the whole text, here and in
    // the color-mix() and contrast-color() rows, instead of turning into Invalid.
    QTest::newRow("relative from currentcolor") << std::string("rgb(from currentcolor r g b)") << R::CurrentColor;
    QTest::newRow("relative from var()") << std::string("color(from var(--x) srgb r g b)") << R::Var;
    QTest::newRow("color-mix of a system color") << std::string("color-mix(in srgb, Canvas, blue)")
                                                 << R::SystemColor;
    QTest::newRow("color-mix of light-dark()") << std::string("color-mix(in srgb, red, light-dark(red, blue))")
                                               << R::LightDark;
    QTest::newRow("contrast-color of currentcolor") << std::string("contrast-color(currentcolor)")
                                                    << R::CurrentColor;
    QTest::newRow("declaration with var()") << std::string("color: var(--brand);") << R::Var;
    QTest::newRow("declaration, two colors") << std::string("border: 1px solid red, 2px solid blue;")
                                             << R::ManyColors;
    QTest::newRow("declaration, two colors in one value") << std::string("background: red blue") << R::ManyColors;
    // A well-formed declaration that holds no color is NoColor, not Invalid. The same words
    // without the property name would not be a declaration at all.
    QTest::newRow("declaration, no color") << std::string("border: 1px solid") << R::NoColor;
    QTest::newRow("declaration, empty value") << std::string("color: ;") << R::NoColor;
    QTest::newRow("light-dark") << std::string("light-dark(white, black)") << R::LightDark;
    QTest::newRow("var") << std::string("var(--brand)") << R::Var;
    QTest::newRow("var inside") << std::string("rgb(var(--r) 0 0)") << R::Var;
    // The sign of 1em - 10px depends on the font size, so the value is unknown here even though
    // the syntax is right. The row with 1in in valid_data() is the case that can be computed.
    QTest::newRow("font-relative length") << std::string("hwb(calc(110deg + (sign(1em - 10px) * 10deg)) 30% 50%)")
                                          << R::PageContext;
    QTest::newRow("env") << std::string("rgb(env(x) 0 0)") << R::PageContext;

    QTest::newRow("empty") << std::string("") << R::Invalid;
    QTest::newRow("a word") << std::string("auto") << R::Invalid;
    QTest::newRow("a number") << std::string("123") << R::Invalid;
    QTest::newRow("#12") << std::string("#12") << R::Invalid;
    QTest::newRow("five digits") << std::string("#12345") << R::Invalid;
    QTest::newRow("nine digits") << std::string("#123456789") << R::Invalid;
    QTest::newRow("not hex") << std::string("#ggg") << R::Invalid;
    QTest::newRow("rgb alone") << std::string("rgb") << R::Invalid;
    QTest::newRow("one value") << std::string("rgb(1)") << R::Invalid;
    QTest::newRow("five values") << std::string("rgb(1,2,3,4,5)") << R::Invalid;
    QTest::newRow("four without slash") << std::string("rgb(1 2 3 4)") << R::Invalid;
    QTest::newRow("trailing comma") << std::string("rgb(1, 2, 3,)") << R::Invalid;
    QTest::newRow("commas and blanks mixed") << std::string("rgb(1, 2 3)") << R::Invalid;
    // The comma form wants three values of one kind. With spaces the same mix is accepted; see
    // "rgb mixed in the modern form".
    QTest::newRow("legacy numbers and percentages") << std::string("rgb(10%, 20, 30%)") << R::Invalid;
    QTest::newRow("legacy none") << std::string("rgb(none, 0, 0)") << R::Invalid;
    QTest::newRow("legacy with slash") << std::string("rgb(1, 2, 3 / 1)") << R::Invalid;
    QTest::newRow("legacy hsl numbers") << std::string("hsl(120, 30, 50)") << R::Invalid;
    QTest::newRow("hwb with commas") << std::string("hwb(120, 30%, 50%)") << R::Invalid;
    QTest::newRow("hwba") << std::string("hwba(120 30% 50%)") << R::Invalid;
    QTest::newRow("angle in rgb") << std::string("rgb(10deg 0 0)") << R::Invalid;
    QTest::newRow("angle in lab") << std::string("lab(40% 0 0deg)") << R::Invalid;
    QTest::newRow("lch four values") << std::string("lch(20% 10 10deg 10)") << R::Invalid;
    QTest::newRow("color four values") << std::string("color(srgb 0 0 0 0)") << R::Invalid;
    QTest::newRow("color unknown space") << std::string("color(cmyk 0 0 0)") << R::Invalid;
    QTest::newRow("color lab space") << std::string("color(lab 20% 0 10 / 50%)") << R::Invalid;
    QTest::newRow("color custom space") << std::string("color(--mine 0 0 0)") << R::Invalid;
    QTest::newRow("length in rgb") << std::string("rgb(1px 0 0)") << R::Invalid;
    // Without blanks, 1+2 is read as the number 1 followed by the number +2, so there is no
    // operator between them.
    QTest::newRow("calc plus without blanks") << std::string("rgb(calc(1+2) 0 0)") << R::Invalid;
    QTest::newRow("calc number plus percentage") << std::string("rgb(calc(50% + 10) 0 0)") << R::Invalid;
    QTest::newRow("calc angle in rgb") << std::string("rgb(calc(1deg * 2) 0 0)") << R::Invalid;
    QTest::newRow("calc length per angle") << std::string("rgb(calc(1px / 1deg) 0 0)") << R::Invalid;
    QTest::newRow("calc time in hsl") << std::string("hsl(calc(1s) 100% 50%)") << R::Invalid;
    QTest::newRow("calc length plus number") << std::string("rgb(calc(1px + 1) 0 0)") << R::Invalid;
    // An area and a length cannot be added. The division at the end would not make up for it, so
    // the units must be checked at the sum.
    QTest::newRow("calc area plus length") << std::string("rgb(calc((1px * 1px + 1px) / 1px) 0 0)") << R::Invalid;
    // The ratio would cancel for a known unit; the unit itself has to be recognized first.
    QTest::newRow("unknown unit") << std::string("rgb(calc(1foo / 1foo) 0 0)") << R::Invalid;
    QTest::newRow("relative, two channels") << std::string("rgb(from red r g)") << R::Invalid;
    QTest::newRow("relative, wrong keyword") << std::string("rgb(from red x g b)") << R::Invalid;
    QTest::newRow("relative, commas") << std::string("rgb(from red r, g, b)") << R::Invalid;
    QTest::newRow("relative, angle for a channel") << std::string("rgb(from rebeccapurple r 10deg 10)") << R::Invalid;
    QTest::newRow("relative, percentage for a hue") << std::string("hsl(from rebeccapurple 10% s l)")
                                                            << R::Invalid;
    QTest::newRow("relative, hue as percentage") << std::string("lch(from lch(.70 45 30) l c 10%)") << R::Invalid;
    QTest::newRow("relative, alpha an angle") << std::string("color(from color(srgb 0.7 0.5 0.3) srgb r g b / 10deg)")
                                              << R::Invalid;
    QTest::newRow("relative, rgb keyword in xyz") << std::string("color(from color(xyz 7 -20.5 100) xyz r y z)")
                                                  << R::Invalid;
    QTest::newRow("relative, hsl keyword in rgb") << std::string("rgb(from rebeccapurple h g b)") << R::Invalid;
    QTest::newRow("relative, calc() plus without blanks") << std::string("hsl(from red calc(h+180) s l)")
                                                          << R::Invalid;
    // The keywords of an origin do not reach outward, and the outer rgb() has r, g, b and alpha
    // but no h.
    QTest::newRow("relative, keyword of the origin elsewhere")
        << std::string("rgb(from rgb(from red r g b) r g h)") << R::Invalid;
    QTest::newRow("keyword outside a relative color") << std::string("rgb(r g b)") << R::Invalid;
    QTest::newRow("color-mix three colors") << std::string("color-mix(in srgb, red, blue, green)") << R::Invalid;
    QTest::newRow("color-mix one color") << std::string("color-mix(in srgb, red)") << R::Invalid;
    // The literal counterpart of "calculated percentage over 100% is 100%" in level5_data().
    QTest::newRow("color-mix percentage over 100") << std::string("color-mix(in srgb, red 150%, blue)") << R::Invalid;
    QTest::newRow("color-mix negative percentage") << std::string("color-mix(in srgb, red -10%, blue)") << R::Invalid;
    QTest::newRow("color-mix two percentages for one") << std::string("color-mix(in srgb, 10% red 20%, blue)")
                                                      << R::Invalid;
    QTest::newRow("color-mix number for a percentage") << std::string("color-mix(in srgb, red 0.5, blue)")
                                                      << R::Invalid;
    // A hue method needs a space that has a hue, such as hsl, hwb or lch.
    QTest::newRow("color-mix hue method in srgb") << std::string("color-mix(in srgb longer hue, red, blue)")
                                                 << R::Invalid;
    QTest::newRow("color-mix unknown space") << std::string("color-mix(in cmyk, red, blue)") << R::Invalid;
    QTest::newRow("color-mix without a comma") << std::string("color-mix(in srgb red, blue)") << R::Invalid;
    QTest::newRow("contrast-color of two colors") << std::string("contrast-color(red blue)") << R::Invalid;
    QTest::newRow("calc unknown constant") << std::string("rgb(calc(tau) 0 0)") << R::Invalid;
    QTest::newRow("text after the color") << std::string("rgb(1 2 3) x") << R::Invalid;
    QTest::newRow("two colors") << std::string("red blue") << R::Invalid;
    QTest::newRow("declaration without a value's end") << std::string("color: red; x") << R::Invalid;
    QTest::newRow("two declarations") << std::string("color: red; background: blue;") << R::Invalid;
    QTest::newRow("a rule") << std::string("a { color: red; }") << R::Invalid;
    // The six digits that pass as a color on their own are just a number in a declaration, so the
    // declaration is sound but has no color.
    QTest::newRow("bare digits in a declaration") << std::string("color: 336699;") << R::NoColor;
    QTest::newRow("!important misspelt") << std::string("color: red !importnt") << R::Invalid;
    // In CSS the bracket must follow the name directly to make a function; with a blank between
    // them, rgb is a plain word.
    QTest::newRow("blank before (") << std::string("rgb (1 2 3)") << R::Invalid;
    QTest::newRow("string") << std::string("\"red\"") << R::Invalid;
    QTest::newRow("0x prefix") << std::string("0xFF8000") << R::Invalid;
}

void tst_CssColor::refused()
{
    QFETCH(std::string, text);
    QFETCH(core::CssRefusal, refusal);
    const auto r = core::readColor(text);
    QVERIFY(!r.color);
    // The enum values are compared as int so that a failure prints two numbers. The numbers follow
    // the order of the enumerators in CssRefusal.
    QCOMPARE(int(r.refusal), int(refusal));
    // Keeps a rule for whoever shows the reason: Invalid has no text of its own, and the other
    // kinds that occur in these rows must have one.
    QCOMPARE(core::refusalReason(refusal).empty(), refusal == core::CssRefusal::Invalid);
}

void tst_CssColor::gamutMapping_data()
{
    // The coordinates are repeated as numbers so that the test can compute the unmapped color
    // without the parser. They must be kept equal to the text by hand: 70% in oklch() is 0.7,
    // while 50% in lab() is 50.
    QTest::addColumn<std::string>("text");
    QTest::addColumn<core::ColorSpace>("space");
    QTest::addColumn<double>("c0");
    QTest::addColumn<double>("c1");
    QTest::addColumn<double>("c2");

    QTest::newRow("display-p3 red") << std::string("color(display-p3 1 0 0)") << core::ColorSpace::DisplayP3 << 1.0
                                    << 0.0 << 0.0;
    QTest::newRow("oklch(70% 0.4 30)") << std::string("oklch(70% 0.4 30)") << core::ColorSpace::Oklch << 0.7 << 0.4
                                       << 30.0;
    QTest::newRow("lab(50% 150 0)") << std::string("lab(50% 150 0)") << core::ColorSpace::Lab << 50.0 << 150.0
                                    << 0.0;
    QTest::newRow("rec2020 green") << std::string("color(rec2020 0 1 0)") << core::ColorSpace::Rec2020 << 0.0
                                   << 1.0 << 0.0;
}

// Chroma is given up before lightness and hue: the mapped color keeps the
// origin's OKLCh lightness and hue, which clipping each channel does not.
void tst_CssColor::gamutMapping()
{
    QFETCH(std::string, text);
    QFETCH(core::ColorSpace, space);
    QFETCH(double, c0);
    QFETCH(double, c1);
    QFETCH(double, c2);

    // toSrgb() is expected to leave the channels outside 0 to 1 here, and the next line makes sure
    // of it. For a color inside sRGB there would be nothing to map and the checks below would mean
    // nothing.
    const core::Triple origin = core::toSrgb(space, {c0, c1, c2});
    QVERIFY(!core::inSrgbGamut(origin));
    const core::Triple o = core::oklchFromSrgb(origin);

    const auto r = core::readColor(text);
    QVERIFY(r.color);
    QVERIFY(r.outOfGamut);
    const core::Triple mapped = oklch(*r.color);
    // Within the just-noticeable difference of a color of the same lightness and
    // hue, plus half a step of 255.
    QVERIFY2(std::abs(mapped[0] - o[0]) < 0.02 + 0.004, qPrintable(QString::number(mapped[0] - o[0])));
    // Chroma must really drop. The lightness and hue checks alone would not show whether it was
    // the coordinate given up.
    QVERIFY2(mapped[1] < o[1], qPrintable(QString::number(mapped[1])));
    // Turns the hue angle into a distance in the OKLab plane: degrees times pi / 180 times chroma.
    // At chroma 0.2 a difference of 5 degrees is 0.0175 and passes, while 10 degrees is 0.035 and
    // fails.
    QVERIFY2(hueDistance(mapped[2], o[2]) * mapped[1] * 3.1416 / 180 < 0.02 + 0.004,
             qPrintable(QString::number(mapped[2]) + " / " + QString::number(o[2])));

    // Compares with the simple way of cutting each channel: the mapping may not lose more
    // lightness accuracy than that, apart from 0.004 for rounding to 8 bits.
    const core::ColorNumber clipped = core::clampedColorNumber(origin);
    QVERIFY(std::abs(mapped[0] - o[0]) <= std::abs(oklch(clipped)[0] - o[0]) + 0.004);
}

void tst_CssColor::notations_data()
{
    // The column is int, and the packed color and the plain 0 of the black row are streamed into
    // it directly.
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("rgb");
    QTest::addColumn<QString>("hsl");
    QTest::addColumn<QString>("oklch");

    QTest::newRow("red") << core::colorNumber(255, 0, 0) << "rgb(255 0 0)" << "hsl(0 100% 50%)"
                         << "oklch(62.8% 0.2577 29.23)";
    // Grays have no hue, and the expected texts write 0 for hue and for saturation or chroma, so
    // noise from the conversion must not leak into them.
    QTest::newRow("black") << 0 << "rgb(0 0 0)" << "hsl(0 0% 0%)" << "oklch(0% 0 0)";
    QTest::newRow("white") << core::colorNumber(255, 255, 255) << "rgb(255 255 255)" << "hsl(0 0% 100%)"
                           << "oklch(100% 0 0)";
    // 50% is 127.5, the edge of 128's interval; oklch(80% 0 0) is 189.52.
    QTest::newRow("128 gray: 50% is too near the edge") << core::colorNumber(128, 128, 128) << "rgb(128 128 128)"
                                                       << "hsl(0 0% 50.2%)" << "oklch(60% 0 0)";
    QTest::newRow("190 gray: 80% is too near the edge") << core::colorNumber(190, 190, 190) << "rgb(190 190 190)"
                                                       << "hsl(0 0% 74.5%)" << "oklch(80.2% 0 0)";
    // 50% would be 127.5 and read back as 128. 49.8% is 126.99, close to the center of 127, so the
    // extra decimal is needed.
    QTest::newRow("127 gray needs a decimal") << core::colorNumber(127, 127, 127) << "rgb(127 127 127)"
                                             << "hsl(0 0% 49.8%)" << "oklch(59.6% 0 0)";
    QTest::newRow("blue-500") << core::colorNumber(59, 130, 246) << "rgb(59 130 246)" << "hsl(217.2 91.2% 59.8%)"
                              << "oklch(62.3% 0.188 259.81)";
}

// Compares exact strings, so the number of decimals and the lack of trailing zeros are part of
// what is held fixed.
void tst_CssColor::notations()
{
    QFETCH(int, color);
    QFETCH(QString, rgb);
    QFETCH(QString, hsl);
    QFETCH(QString, oklch);
    QCOMPARE(QString::fromStdString(core::rgbNotation(color)), rgb);
    QCOMPARE(QString::fromStdString(core::hslNotation(color)), hsl);
    QCOMPARE(QString::fromStdString(core::oklchNotation(color)), oklch);
}

// Every 8-bit color, written in each notation, reads back as itself, and the
// exact value the text denotes lies within the notation's margin of the
// color's center, not just within its rounding interval. Spread over the
// machine's cores; the sanitizer build takes every 61st color.
void tst_CssColor::everyColorRoundTrips()
{
#ifdef TINTORAMA_SANITIZED
    constexpr int stride = 61;
#else
    constexpr int stride = 1;
#endif
    // A writer and the greatest distance, in levels of 255, that its text may lie from the color
    // it was made from. rgb() writes whole levels, so its margin is 0.
    struct Notation {
        std::string (*write)(core::ColorNumber);
        double margin;
    };
    const std::array<Notation, 3> notations{{
        {core::rgbNotation, 0},
        {core::hslNotation, core::hslMargin},
        {core::oklchNotation, core::oklchMargin},
    }};
    // hardware_concurrency() may return 0 when the count is unknown; max() then leaves one worker
    // instead of none, which would check nothing and pass.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // The workers count failures instead of using QVERIFY, because that macro returns from the
    // function it stands in and would leave just the lambda. The verdict comes after the join.
    std::atomic<int> failures{0};
    std::atomic<int> firstFailure{-1};
    std::vector<std::thread> workers;
    // One slot per thread and notation, at t * 3 + n. No two threads write the same slot, so plain
    // doubles need no lock, and they are read after the join.
    std::vector<double> widest(threads * notations.size(), 0.0);
    for (unsigned t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the worker runs. The
        // rest is captured by reference and outlives the workers, which are joined below.
        workers.emplace_back([&, t] {
            // The threads interleave: with 4 threads and a stride of 61, thread 1 takes 61, 305,
            // 549 and so on. Together they cover each multiple of the stride once, and light and
            // dark colors are spread evenly.
            for (int c = static_cast<int>(t) * stride; c < (1 << 24); c += static_cast<int>(threads) * stride) {
                for (std::size_t n = 0; n < notations.size(); ++n) {
                    const std::string text = notations[n].write(c);
                    const core::CssReading css = core::readCssColor(text);
                    if (!css.color) {
                        ++failures;
                        continue;
                    }
                    // Measures the value that the text denotes before it is rounded to 8 bits,
                    // which is why readCssColor() is used here and not parseColor().
                    const double off = core::levelsFromCenter(core::toSrgb(css.color->space, css.color->coords), c);
                    double &w = widest[t * notations.size() + n];
                    w = std::max(w, off);
                    // The 1e-9 allows for floating point error, which the zero margin of rgb()
                    // would not forgive. The second condition is the round trip itself, through
                    // the conversion that rounds.
                    if (off > notations[n].margin + 1e-9 || core::toColorNumber(*css.color).color != c) {
                        ++failures;
                        // compare_exchange_strong() needs a variable for the expected value and
                        // overwrites it when it loses, so it is set anew here. The color kept is
                        // the first one to arrive, not the lowest.
                        int none = -1;
                        firstFailure.compare_exchange_strong(none, c);
                    }
                }
            }
        });
    }
    for (auto &w : workers)
        w.join();
    // Merges the threads' maxima and logs them, so that one can see how much of each margin is
    // used before changing it. The first five characters of the text for black serve as a label.
    for (std::size_t n = 0; n < notations.size(); ++n) {
        double w = 0;
        for (unsigned t = 0; t < threads; ++t)
            w = std::max(w, widest[t * notations.size() + n]);
        qInfo("%s: farthest from a center %.4f levels (margin %.2f)", notations[n].write(0).substr(0, 5).c_str(), w,
              notations[n].margin);
    }
    QVERIFY2(failures == 0, qPrintable(QStringLiteral("%1 failures, first %2: %3 %4 %5")
                                           .arg(failures.load())
                                           .arg(rgbText(firstFailure))
                                           .arg(QString::fromStdString(core::rgbNotation(firstFailure)))
                                           .arg(QString::fromStdString(core::hslNotation(firstFailure)))
                                           .arg(QString::fromStdString(core::oklchNotation(firstFailure)))));
}

// Outside input: long runs, deep nesting, NULs and bytes above 127 end in an
// answer, never a crash or a hang.
void tst_CssColor::anyBytesAreSafe()
{
    // Sizes are chosen so that recursion without a guard would exhaust the stack, and work that
    // grows with the square of the length would be noticed.
    QCOMPARE(readAs(std::string(1'000'000, '(')), QStringLiteral("refused"));
    QCOMPARE(readAs("rgb(" + std::string(100'000, '(') + "1 2 3)"), QStringLiteral("refused"));
    std::string deep = "rgb(";
    for (int i = 0; i < 10'000; ++i)
        deep += "calc(";
    // The text is also unclosed and short of channels, but the depth must be reported, since the
    // reader has to stop there and not go on to the end.
    QCOMPARE(int(core::readColor(deep + "1 2 3").refusal), int(core::CssRefusal::TooDeep));
    std::string deepColors;
    for (int i = 0; i < 100'000; ++i)
        deepColors += "rgb(from ";
    QCOMPARE(int(core::readColor(deepColors).refusal), int(core::CssRefusal::TooDeep));
    // A million digits overflow a double, and the result must still clamp to 255. In the next row
    // the million zeros make a number too small to matter, which gives 0.
    QCOMPARE(readAs("rgb(" + std::string(1'000'000, '9') + " 0 0)"), QStringLiteral("255 0 0"));
    QCOMPARE(readAs("rgb(0." + std::string(1'000'000, '0') + "1 0 0)"), QStringLiteral("0 0 0"));
    QCOMPARE(readAs("red /*" + std::string(1'000'000, '*')), QStringLiteral("255 0 0"));
    // The length is passed because the std::string constructor without it stops at the NUL; the
    // text would then be plain "red" and be accepted.
    QCOMPARE(readAs(std::string("red\0", 4)), QStringLiteral("refused"));
    QCOMPARE(readAs(std::string("rgb(1\0 2 3)", 11)), QStringLiteral("refused"));
    // The literal is split because a hex escape takes as many hex digits as follow, and the d
    // would become part of it.
    QCOMPARE(readAs("r\xC3\xA9" "d"), QStringLiteral("refused"));
    // The backslash at the end begins an escape with nothing behind it, so the reader must not
    // look past the last byte. The next row does the same after a #.
    QCOMPARE(readAs("\xFF\xFE\\"), QStringLiteral("refused"));
    QCOMPARE(readAs("#\\"), QStringLiteral("refused"));
    // The end of the text closes the bracket but does not supply the alpha that the slash
    // announces.
    QCOMPARE(readAs("rgb(1 2 3 /"), QStringLiteral("refused"));
}

// Runs without an application object, which suffices as nothing here needs an event loop. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_APPLESS_MAIN(tst_CssColor)
#include "tst_csscolor.moc"
