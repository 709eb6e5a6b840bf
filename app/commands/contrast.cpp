/*
 * Measures a text color against what lies under it and suggests nearby colors that pass. run reads
 * the arguments into a text color and a list of the colors under it: one for a flat background,
 * those under the title for a picture. The figures, the other visions and the suggested colors are
 * worked out before any result is written, so the JSON and the plain form show the same values.
 * Both end with the same status, which depends on the text color as given and not on whether a
 * suggestion was found.
 */
#include "app/commands/command.h"

#include "core/apca.h"
#include "core/colorparse.h"
#include "core/contrast.h"
#include "core/suggestion.h"
#include "core/vision.h"
#include "ui/picture/pictureloader.h"
#include "ui/titlebackdrop.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QTextStream>

#include <cmath>
#include <optional>

namespace commands {

namespace {

// Packs the three channels into one number and writes it as six hex digits: red 255, green 128,
// blue 0 give 0xff8000 and "#ff8000". The zero fill keeps a dark color at six digits, so blue 10
// alone gives "#00000a".
QString codeOf(core::ColorNumber c)
{
    return QStringLiteral("#%1").arg((core::redOf(c) << 16) | (core::greenOf(c) << 8) | core::blueOf(c), 6, 16,
                                     QLatin1Char('0'));
}

QString levelText(core::Level level)
{
    // A string_view need not end in a zero byte, so the length goes along with the pointer.
    const std::string_view name = core::levelName(level);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The figures as they are shown: the ratio cut to two decimals, Lc to one.
double shownRatio(double ratio)
{
    // Takes the number back out of core's own line, so that both outputs carry core's cut and not
    // a second rounding. The number must start at the tenth character and end at the next colon:
    // with "4.53:1" there, the colon is at 13 and four characters are read. A change to the
    // wording of contrastLine must be matched here, since stod throws where it finds no number.
    const std::string line = core::contrastLine(ratio);
    return std::stod(line.substr(9, line.find(':', 9) - 9));
}

double shownLc(double lc)
{
    return std::stod(core::apcaText(lc));
}

// The ratio lost its trailing zeros when it was read back as a number, so two decimals are asked
// for again: 4.5 is shown as "4.50:1".
QString plainFigures(const core::Figures &f)
{
    return QStringLiteral("%1:1, Lc %2")
        .arg(shownRatio(f.wcag), 0, 'f', 2)
        .arg(QString::fromStdString(core::apcaText(f.apca)));
}

class Contrast : public Command
{
public:
    QString name() const override { return QStringLiteral("contrast"); }
    QString summary() const override
    {
        return QStringLiteral("WCAG and APCA contrast of a text color, and the nearest color that passes");
    }
    QString help() const override
    {
        return QStringLiteral(
            "Usage: tintorama contrast TEXT BACKGROUND [--level L]... [--json]\n"
            "       tintorama contrast TEXT --picture FILE [--level L]... [--json]\n"
            "\n"
            "The contrast of text in the color TEXT on the color BACKGROUND, or over a\n"
            "JPEG or GIF picture as the mixer shows it behind its title (the worst case\n"
            "under the title's letters): the WCAG 2.x ratio, cut to two decimals, and the\n"
            "APCA Lc (0.0.98G-4g), cut to one, with what the title's face needs; the\n"
            "levels it reaches; the same as readers with protanopia, deuteranopia,\n"
            "tritanopia and achromatopsia see it; and for each level asked, the text\n"
            "color nearest TEXT (by deltaE OK) that reaches it, and on a flat background\n"
            "the background color nearest BACKGROUND on which TEXT reaches it.\n"
            "\n"
            "TEXT and BACKGROUND are any CSS color the mixer's paste reads; alpha is\n"
            "left aside, with a note on standard error.\n"
            "\n"
            "Options:\n"
            "  --level L       AA-large, AA, AAA, Lc45, Lc60, Lc75 or Lc90; may be repeated\n"
            "  --picture FILE  the picture behind the title instead of BACKGROUND\n"
            "  --json          one JSON object on standard output\n"
            "\n"
            "Exit status: 0 when TEXT reaches every level asked (AA when none is asked),\n"
            "1 when it does not, 2 on bad input (one line on standard error says why).\n");
    }
    // A picture asks Qt for a palette and a font, which take a QGuiApplication; nothing is shown,
    // so the offscreen platform will do.
    Needs needs() const override { return Needs::Pixels; }

    int run(const QStringList &args, QTextStream &out, QTextStream &err) override
    {
        QCommandLineParser parser;
        // With this, "-level" is read as "--level" and not as a row of one-letter options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        const QCommandLineOption levelOption(QStringLiteral("level"), QString(), QStringLiteral("L"));
        const QCommandLineOption pictureOption(QStringLiteral("picture"), QString(), QStringLiteral("FILE"));
        const QCommandLineOption jsonOption(QStringLiteral("json"));
        parser.addOptions({levelOption, pictureOption, jsonOption});
        // parse, unlike process, returns on an error instead of ending the program, so the refusal
        // keeps the command's own wording and status. It skips the first entry as the program's
        // name, hence the one put in front.
        if (!parser.parse(QStringList{QStringLiteral("tintorama contrast")} + args)) {
            err << "tintorama contrast: " << parser.errorText() << "\n";
            return BadInput;
        }
        const QStringList positional = parser.positionalArguments();
        const bool overPicture = parser.isSet(pictureOption);
        if (positional.size() != (overPicture ? 1 : 2)) {
            err << "tintorama contrast: "
                << (overPicture ? "give TEXT and --picture FILE" : "give TEXT and BACKGROUND (or --picture FILE)")
                << "; 'tintorama contrast --help' says more\n";
            return BadInput;
        }
        std::vector<core::Level> asked;
        for (const QString &name : parser.values(levelOption)) {
            const auto level = core::levelNamed(name.toStdString());
            if (!level) {
                err << "tintorama contrast: --level '" << name
                    << "': not a level; use AA-large, AA, AAA, Lc45, Lc60, Lc75 or Lc90\n";
                return BadInput;
            }
            // A level given twice is kept once, at its first place, so it gets one suggestion.
            if (std::find(asked.begin(), asked.end(), *level) == asked.end())
                asked.push_back(*level);
        }

        const auto text = readArgument(QStringLiteral("TEXT"), positional[0], err);
        if (!text)
            return BadInput;
        // An empty back stands for a picture from here on. under holds the colors the text is
        // measured against, and the flat case is simply a list of one.
        std::optional<core::ColorNumber> back;
        std::vector<core::ColorNumber> under;
        if (overPicture) {
            const QString file = parser.value(pictureOption);
            const auto loaded = ui::PictureLoader::loadFile(QFile::encodeName(file), ui::TitleScene::designPictureSize());
            if (loaded.outcome != ui::PictureLoader::Outcome::Loaded) {
                err << "tintorama contrast: --picture '" << file << "': " << refusal(loaded.outcome) << "\n";
                return BadInput;
            }
            // As the mixer shows it at its start: transparent parts over the window's face.
            const QColor face = QGuiApplication::palette().color(QPalette::Button);
            const core::ColorNumber faceColor = core::colorNumber(face.red(), face.green(), face.blue());
            const ui::TitleScene scene =
                ui::TitleScene::ofDesign(ui::flattenedOver(loaded.picture, faceColor), faceColor);
            under = ui::colorsUnderTitle(scene);
            // QFontInfo gives the size of the font Qt found, which may not be the size asked for;
            // the Lc needed follows it.
            m_titlePixels = QFontInfo(scene.font).pixelSize();
        } else {
            back = readArgument(QStringLiteral("BACKGROUND"), positional[1], err);
            if (!back)
                return BadInput;
            under = {*back};
        }

        const core::Backdrop backdrop = core::Backdrop::of(under);
        // The worst case over the backdrop's colors; with one color, simply the contrast with it.
        const core::Figures figures = core::worstFigures(backdrop, *text);
        // 700 is the bold weight. The member's starting size comes from 21.75 points × 96 / 72 =
        // 29 pixels.
        const double need = core::apcaNeededLc(m_titlePixels, 700);
        // Decides the exit status. With no --level the list is AA alone, but asked itself stays
        // empty, and so no suggestions are made below.
        bool reachesAll = true;
        for (core::Level level : asked.empty() ? std::vector<core::Level>{core::Level::AA} : asked)
            reachesAll = reachesAll && core::reaches(level, figures);

        // One way of seeing: the colors as simulated and the figures between them. back is empty
        // over a picture.
        struct Seen
        {
            core::Vision vision;
            core::ColorNumber text;
            std::optional<core::ColorNumber> back;
            core::Figures figures;
        };
        std::vector<Seen> seen;
        // Each color of the backdrop is simulated and the worst case sought afresh, because the
        // color that is worst for one reader need not be worst for another.
        for (core::Vision vision : core::visions) {
            std::vector<core::ColorNumber> simulated;
            simulated.reserve(under.size());
            for (core::ColorNumber c : under)
                simulated.push_back(core::simulateVision(vision, c));
            const core::ColorNumber t = core::simulateVision(vision, *text);
            seen.push_back({vision, t, back ? std::optional(core::simulateVision(vision, *back)) : std::nullopt,
                            core::worstFigures(core::Backdrop::of(simulated), t)});
        }
        // A level paired with no color means that none reaches it. backSuggestions stays empty
        // over a picture, where there is no single background to change.
        std::vector<std::pair<core::Level, std::optional<core::ColorNumber>>> suggestions, backSuggestions;
        for (core::Level level : asked) {
            suggestions.emplace_back(level, core::nearestText(level, backdrop, *text));
            if (back)
                backSuggestions.emplace_back(level, core::nearestBackground(level, *text, *back));
        }

        // QJsonObject keeps its keys sorted, so the order in which they are set here does not show
        // in the output.
        if (parser.isSet(jsonOption)) {
            QJsonObject o;
            o[QStringLiteral("text")] = codeOf(*text);
            if (back)
                o[QStringLiteral("background")] = codeOf(*back);
            o[QStringLiteral("wcag")] = shownRatio(figures.wcag);
            o[QStringLiteral("apca")] = shownLc(figures.apca);
            o[QStringLiteral("apcaNeeded")] = need;
            QJsonObject levels;
            for (core::Level level : core::levels)
                levels[levelText(level)] = core::reaches(level, figures);
            o[QStringLiteral("levels")] = levels;
            QJsonObject vision;
            for (const Seen &s : seen) {
                QJsonObject v;
                v[QStringLiteral("text")] = codeOf(s.text);
                if (s.back)
                    v[QStringLiteral("background")] = codeOf(*s.back);
                v[QStringLiteral("wcag")] = shownRatio(s.figures.wcag);
                v[QStringLiteral("apca")] = shownLc(s.figures.apca);
                const std::string_view name = core::visionName(s.vision);
                vision[QString::fromLatin1(name.data(), qsizetype(name.size()))] = v;
            }
            o[QStringLiteral("vision")] = vision;
            if (!asked.empty()) {
                QJsonObject found;
                for (const auto &[level, color] : suggestions) {
                    // A level out of reach is written as null and not left out, so a script finds
                    // a key for each level it asked for.
                    if (!color) {
                        found[levelText(level)] = QJsonValue::Null;
                        continue;
                    }
                    const core::Figures f = core::worstFigures(backdrop, *color);
                    QJsonObject s;
                    s[QStringLiteral("text")] = codeOf(*color);
                    s[QStringLiteral("wcag")] = shownRatio(f.wcag);
                    s[QStringLiteral("apca")] = shownLc(f.apca);
                    // Rounded to six decimals: 0.01234567 becomes 12345.67, then 12346, then
                    // 0.012346.
                    s[QStringLiteral("deltaEOK")] = std::round(core::deltaEOK(*text, *color) * 1e6) / 1e6;
                    found[levelText(level)] = s;
                }
                o[QStringLiteral("suggestions")] = found;
            }
            if (!backSuggestions.empty()) {
                QJsonObject found;
                for (const auto &[level, color] : backSuggestions) {
                    if (!color) {
                        found[levelText(level)] = QJsonValue::Null;
                        continue;
                    }
                    QJsonObject s;
                    s[QStringLiteral("background")] = codeOf(*color);
                    s[QStringLiteral("wcag")] = shownRatio(core::contrastRatio(*text, *color));
                    // The backdrop is this one color, so no worst case is needed. The text goes
                    // first, since APCA gives another figure when the two are swapped.
                    s[QStringLiteral("apca")] = shownLc(core::apcaContrast(*text, *color));
                    s[QStringLiteral("deltaEOK")] = std::round(core::deltaEOK(*back, *color) * 1e6) / 1e6;
                    found[levelText(level)] = s;
                }
                o[QStringLiteral("backgroundSuggestions")] = found;
            }
            out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
            // NotMet comes even where a suggestion was found: the status speaks of TEXT as given.
            return reachesAll ? Success : NotMet;
        }

        out << "Text " << codeOf(*text)
            << (back ? QStringLiteral(" on ") + codeOf(*back)
                     : QStringLiteral(" over the picture, worst under the title's letters"))
            << "\n";
        out << "WCAG 2.x  " << QStringLiteral("%1:1").arg(shownRatio(figures.wcag), 0, 'f', 2) << "\n";
        out << "APCA      Lc " << QString::fromStdString(core::apcaText(figures.apca))
            << QStringLiteral("  (the title, bold %1 px, needs Lc %2)").arg(m_titlePixels).arg(need, 0, 'f', 1)
            << "\n";
        QStringList verdicts;
        for (core::Level level : core::levels)
            verdicts << levelText(level) + (core::reaches(level, figures) ? QStringLiteral(" passes")
                                                                          : QStringLiteral(" fails"));
        out << "Levels    " << verdicts.join(QStringLiteral(", ")) << "\n";
        out << "As seen with\n";
        for (const Seen &s : seen) {
            const std::string_view name = core::visionName(s.vision);
            out << QStringLiteral("  %1 %2  %3\n")
                       .arg(QString::fromLatin1(name.data(), qsizetype(name.size())), -14)
                       .arg(codeOf(s.text) + (s.back ? QStringLiteral(" on ") + codeOf(*s.back) : QString()))
                       .arg(plainFigures(s.figures));
        }
        if (!suggestions.empty()) {
            out << "Nearest text color that reaches\n";
            for (const auto &[level, color] : suggestions) {
                if (!color) {
                    out << QStringLiteral("  %1 none: no text color reaches it\n").arg(levelText(level), -9);
                    continue;
                }
                // Nine characters for the level: "AA-large" has eight and gets one space of fill.
                out << QStringLiteral("  %1 %2  %3, deltaE OK %4\n")
                           .arg(levelText(level), -9)
                           .arg(codeOf(*color))
                           .arg(plainFigures(core::worstFigures(backdrop, *color)))
                           .arg(core::deltaEOK(*text, *color), 0, 'f', 4);
            }
        }
        if (!backSuggestions.empty()) {
            out << "Nearest background that reaches\n";
            for (const auto &[level, color] : backSuggestions) {
                if (!color) {
                    out << QStringLiteral("  %1 none: no background reaches it\n").arg(levelText(level), -9);
                    continue;
                }
                // The braces fill core::Figures in the order of its fields, which must be the
                // ratio and then Lc, as plainFigures reads them.
                out << QStringLiteral("  %1 %2  %3, deltaE OK %4\n")
                           .arg(levelText(level), -9)
                           .arg(codeOf(*color))
                           .arg(plainFigures({core::contrastRatio(*text, *color), core::apcaContrast(*text, *color)}))
                           .arg(core::deltaEOK(*back, *color), 0, 'f', 4);
            }
        }
        return reachesAll ? Success : NotMet;
    }

private:
    // A color as paste reads it; alpha and colors outside sRGB get a note.
    static std::optional<core::ColorNumber> readArgument(const QString &what, const QString &text, QTextStream &err)
    {
        // The notes below go to standard error and leave the status alone; an unreadable color is
        // what ends the command, through the empty result.
        const core::ColorReading reading = core::readColor(text.toStdString());
        if (!reading.color) {
            const std::string_view reason = core::refusalReason(reading.refusal);
            err << "tintorama contrast: " << what << " '" << text << "': "
                << (reason.empty() ? QStringLiteral("not a color")
                                   : QString::fromUtf8(reason.data(), qsizetype(reason.size())))
                << "\n";
            return std::nullopt;
        }
        // Alpha runs from 0 to 1 and is shown in percent: 0.5 reads "alpha 50 %".
        if (reading.alpha < 1)
            err << "tintorama contrast: " << what << ": alpha " << reading.alpha * 100
                << " % left aside, the color taken as opaque\n";
        // Tested apart from alpha, so one color can get both notes.
        if (reading.outOfGamut)
            err << "tintorama contrast: " << what << ": outside sRGB, brought inside\n";
        return reading.color;
    }

    static QString refusal(ui::PictureLoader::Outcome outcome)
    {
        // No default case, so that a compiler can warn when an Outcome is added. run asks for
        // these words when the outcome is not Loaded; Loaded itself breaks out to the empty text
        // at the end.
        switch (outcome) {
        case ui::PictureLoader::Outcome::Loaded:
            break;
        case ui::PictureLoader::Outcome::Unreadable:
            return QStringLiteral("cannot be read");
        case ui::PictureLoader::Outcome::NotAPicture:
            return QStringLiteral("not a JPEG or GIF picture");
        case ui::PictureLoader::Outcome::Damaged:
            return QStringLiteral("the picture is damaged");
        case ui::PictureLoader::Outcome::TooLarge:
            return QStringLiteral("the picture is too large");
        }
        return {};
    }

    // The title's face, Arial bold 21.75 points, at 96 dpi.
    int m_titlePixels = 29;
};

} // namespace

std::unique_ptr<Command> makeContrast()
{
    return std::make_unique<Contrast>();
}

} // namespace commands
