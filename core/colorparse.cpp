/*
 * Joins the CSS reader to the color model: readCssColor takes the text apart, toColorNumber brings
 * its color to a color number, and refusalReason words the reader's refusals for people.
 */
#include "core/colorparse.h"

namespace core {

ColorReading readColor(std::string_view text)
{
    ColorReading r;
    const CssReading css = readCssColor(text);
    r.refusal = css.refusal;
    // Without a color, alpha stays 1 and outOfGamut false, so those two mean something only once
    // color is set.
    if (css.color) {
        const SrgbResult srgb = toColorNumber(*css.color);
        r.color = srgb.color;
        r.alpha = css.color->alpha;
        r.outOfGamut = srgb.outOfGamut;
    }
    return r;
}

std::optional<ColorNumber> parseColor(std::string_view text)
{
    return readColor(text).color;
}

// Two sentences in refusalReason spell these numbers out; changing a limit stops the build until
// the wording follows.
static_assert(cssMaxDepth == 100 && cssMaxTerms == 1'000'000, "the reasons below name the limits");

std::string_view refusalReason(CssRefusal refusal)
{
    // There is no default label, so compilers that check enum switches can report a newly added
    // refusal that has no sentence yet.
    switch (refusal) {
    case CssRefusal::None:
    case CssRefusal::Invalid:
        return {};
    case CssRefusal::Transparent:
        return "transparent has no color of its own";
    case CssRefusal::CurrentColor:
        return "currentcolor is the color of the text around it";
    case CssRefusal::SystemColor:
        return "a system color is the desktop's, not a fixed color";
    case CssRefusal::LightDark:
        return "light-dark() depends on the page's light or dark scheme";
    case CssRefusal::Var:
        return "var() names a value kept elsewhere in the style sheet";
    case CssRefusal::PageContext:
        return "it depends on the page (font size, window, attributes)";
    case CssRefusal::TooDeep:
        return "calc() nests more than 100 deep, the most this program reads";
    case CssRefusal::TooManyTerms:
        return "calc() has more than 1,000,000 terms, the most this program reads";
    case CssRefusal::ManyColors:
        return "the declaration's value holds more than one color";
    case CssRefusal::NoColor:
        return "the declaration's value holds no color";
    }
    return {};
}

} // namespace core
