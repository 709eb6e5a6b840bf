// tintorama pick: picks a color from the screen, as the mixer's "Pick from
// screen" does, and prints it.
#include "app/commands/command.h"
#include "app/commands/pick.h"

#include "core/csscolor.h"
#include "ui/colors/history.h"
#include "ui/eyedropper/eyedropper.h"
#include "ui/mixer/taken.h"
#include "ui/store/colorstore.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace commands {

namespace {

QString sidesText()
{
    QStringList sides;
    for (int side : eyedropper::areaSides)
        sides << QString::number(side);
    return sides.join(QStringLiteral(", "));
}

// Names other than rgb, hsl and oklch fall through to the hex form, so a new format needs a branch
// here as well as a place in the list that run() checks.
QString formatted(const QString &format, core::ColorNumber c)
{
    if (format == QLatin1String("rgb"))
        return QString::fromStdString(core::rgbNotation(c));
    if (format == QLatin1String("hsl"))
        return QString::fromStdString(core::hslNotation(c));
    if (format == QLatin1String("oklch"))
        return QString::fromStdString(core::oklchNotation(c));
    // Red goes into the highest byte and the number is padded to six digits: red 0, green 10, blue
    // 255 gives 000aff, then #000AFF. Without the padding it would print #AFF, which CSS reads as
    // another color.
    return QStringLiteral("#%1").arg(core::redOf(c) << 16 | core::greenOf(c) << 8 | core::blueOf(c), 6, 16,
                                     QLatin1Char('0'))
        .toUpper();
}

// Holds no state of its own; the options, the eyedropper and the result live on the stack of
// run().
class PickCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("pick"); }
    QString summary() const override { return QStringLiteral("pick a color from the screen and print it"); }
    Needs needs() const override { return Needs::Widgets; }

    QString help() const override
    {
        return QStringLiteral(
                   "Usage: tintorama pick [--average N] [--format hex|rgb|hsl|oklch] [--json]\n"
                   "\n"
                   "Picks a color from the screen at once, without the mixer window, and prints it.\n"
                   "The pointer becomes a cross with a magnifier beside it. Click (or press Enter)\n"
                   "to take the color under it, drag with the left button to take the mean of a\n"
                   "rectangle; Escape or a right click gives up. The arrow keys move the pointer by\n"
                   "one pixel (Shift: ten), the wheel and +/- change the area averaged, Shift+wheel\n"
                   "and Ctrl +/- zoom the magnifier. On X11 the screen is read once, when picking\n"
                   "starts. On Wayland the desktop portal picks one pixel.\n"
                   "\n"
                   "  --average N   take the mean of the N x N pixels around the pointer, in linear\n"
                   "                light (N: %1; default 1)\n"
                   "  --format F    hex (#RRGGBB, the default), rgb, hsl or oklch, as CSS writes them\n"
                   "  --json        one object: \"color\", \"x\" and \"y\" (the pointer, in device\n"
                   "                pixels), \"average\" (N); after a drag \"x\" and \"y\" are the\n"
                   "                rectangle's top left corner and \"average\" holds its \"width\"\n"
                   "                and \"height\"; through the portal \"x\" and \"y\" are null\n"
                   "\n"
                   "Exit status: 0 a color was taken, 1 picking was given up (nothing is printed),\n"
                   "2 bad arguments, no display, no way to read the screen, or no desktop portal on\n"
                   "Wayland (one line on standard error says why).\n")
            .arg(sidesText());
    }

    int run(const QStringList &args, QTextStream &out, QTextStream &err) override
    {
        int side = 1;
        QString format = QStringLiteral("hex");
        bool json = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            // Moves i on to the value, so that the loop does not read it again as an option. As
            // the last argument an option gets nothing and i stays. Whatever follows is taken,
            // dashes or not: in "--format --json" the value is "--json", which the check then
            // turns down.
            auto value = [&]() -> std::optional<QString> {
                if (i + 1 >= args.size())
                    return std::nullopt;
                return args[++i];
            };
            if (a == QLatin1String("--json")) {
                json = true;
            } else if (a == QLatin1String("--average")) {
                const std::optional<QString> v = value();
                bool ok = false;
                // ok stays false both for a missing value and for text that is not a whole number,
                // so these share one error with numbers that are not in areaSides.
                side = v ? v->toInt(&ok) : 0;
                if (!ok || std::find(eyedropper::areaSides.begin(), eyedropper::areaSides.end(), side)
                               == eyedropper::areaSides.end()) {
                    err << "tintorama pick: --average takes one of " << sidesText() << "\n";
                    return BadInput;
                }
            } else if (a == QLatin1String("--format")) {
                const std::optional<QString> v = value();
                if (!v || !QStringList{QStringLiteral("hex"), QStringLiteral("rgb"), QStringLiteral("hsl"), QStringLiteral("oklch")}.contains(*v)) {
                    err << "tintorama pick: --format takes hex, rgb, hsl or oklch\n";
                    return BadInput;
                }
                format = *v;
            } else {
                err << "tintorama pick: unknown argument '" << a << "'; 'tintorama pick --help' lists them\n";
                return BadInput;
            }
        }

        // Otherwise the closing of the last window could quit the application, and the loop below
        // with it, before the eyedropper has reported its result.
        QApplication::setQuitOnLastWindowClosed(false);
        Eyedropper eyedropper(nullptr);
        eyedropper.setAreaSide(side);
        std::optional<QColor> color;
        QString why;
        // Declared after the eyedropper, color and why, so it is destroyed first. As the context
        // of the connections it takes them with it, and the lambdas cannot write to locals that
        // are gone while the eyedropper is destroyed.
        QEventLoop loop;
        QObject::connect(&eyedropper, &Eyedropper::picked, &loop, [&](const QColor &c) { color = c; });
        QObject::connect(&eyedropper, &Eyedropper::failed, &loop, [&](const QString &w) { why = w; });
        // Queued, because start() may emit ended before it returns. A direct quit() would then
        // come before exec() and be lost, leaving the loop to wait for good; a queued one is
        // delivered once the loop runs.
        QObject::connect(&eyedropper, &Eyedropper::ended, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        eyedropper.start();
        loop.exec();
        // Asked before the color, so a reported failure decides the exit status. With neither a
        // reason nor a color, picking was given up.
        if (!why.isEmpty()) {
            err << "tintorama pick: " << why << "\n";
            return BadInput;
        }
        if (!color)
            return NotMet;

        // The channels are whole numbers from 0 to 255 and alpha is left behind. The history and
        // the printed text both come from this one number, so they agree.
        const core::ColorNumber number = core::colorNumber(color->red(), color->green(), color->blue());
        // Kept in the history as a pick in the mixer is, where the store can be used.
        installHistoryListener(store::ColorStore::program(), [&err](const QString &problem) {
            // Line breaks become spaces to keep the message on one line; replace() changes its
            // string in place, hence the copy. The problem does not change the exit status, and
            // the color is still printed.
            err << "tintorama pick: the color is not kept in the history: " << QString(problem).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        });
        // Emitted after the listener is installed, since a signal reaches only what is connected
        // when it is emitted.
        emit ColorsTaken::instance().taken(number, TakenHow::Picked, QString());
        const QString text = formatted(format, number);
        if (!json) {
            out << text << "\n";
            return Success;
        }
        const Eyedropper::Pick &pick = eyedropper.lastPick();
        // The color follows --format here too, so it is the same text that the plain output
        // prints.
        QJsonObject o{{QStringLiteral("color"), text}};
        // A default QJsonValue is null, so a pick without a position still has the keys "x" and
        // "y".
        o.insert(QStringLiteral("x"), pick.at ? QJsonValue(pick.at->x()) : QJsonValue());
        o.insert(QStringLiteral("y"), pick.at ? QJsonValue(pick.at->y()) : QJsonValue());
        // The side comes from the pick and not from --average, as the wheel can change it
        // meanwhile. A dragged rectangle of 40 by 30 pixels gives {"height":30,"width":40} instead
        // of a number.
        if (pick.dragged.isEmpty())
            o.insert(QStringLiteral("average"), pick.side);
        else
            o.insert(QStringLiteral("average"), QJsonObject{{QStringLiteral("width"), pick.dragged.width()},
                                                            {QStringLiteral("height"), pick.dragged.height()}});
        // Compact JSON has no line breaks, so the object takes one line. QJsonObject sorts its
        // keys, so "average" comes first whatever the order of the inserts.
        out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
        return Success;
    }
};

} // namespace

// The class is local to this file, so callers get it through here and own the result.
std::unique_ptr<Command> makePick()
{
    return std::make_unique<PickCommand>();
}

} // namespace commands
