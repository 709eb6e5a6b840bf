/*
 * Prints the colors the store has kept, one a line or as a JSON array. The order is the store's
 * own: nothing is sorted here, and both forms walk the same list.
 */
#include "app/commands/command.h"

#include "ui/store/colorstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace commands {

namespace {

class History : public Command
{
public:
    QString name() const override { return QStringLiteral("history"); }
    QString summary() const override { return QStringLiteral("list the colors taken, newest first"); }
    QString help() const override
    {
        return QStringLiteral(
            "Usage: tintorama history [--json]\n"
            "\n"
            "Lists every color taken in the mixer (pasted, picked, typed, set as\n"
            "background, taken from a suggestion, copied), newest first: the code,\n"
            "how it came, when (ISO 8601, UTC) and the text as given.\n"
            "\n"
            "  --json  one JSON array of objects with \"color\" (\"#rrggbb\"), \"how\",\n"
            "          \"when\" and \"text\"\n"
            "\n"
            "Exit status: 0 listed, 2 bad arguments or a store that cannot be used.\n");
    }

    int run(const QStringList &args, QTextStream &out, QTextStream &err) override
    {
        bool json = false;
        // Arguments are checked before the store is opened, so a mistyped option ends here.
        if (!onlyJson(args, name(), err, json))
            return BadInput;
        // The local named store does not hide the namespace in store::HistoryEntry below: before
        // "::" a variable's name is passed over.
        const auto store = openStore(name(), err);
        if (!store)
            return BadInput;
        const auto entries = store->history();
        if (json) {
            QJsonArray list;
            // The time keeps its milliseconds here; the plain form stops at the second.
            for (const store::HistoryEntry &e : entries)
                list.append(QJsonObject{{QStringLiteral("color"), store::hexOf(e.color)},
                                        {QStringLiteral("how"), e.how},
                                        {QStringLiteral("when"), e.when.toString(Qt::ISODateWithMs)},
                                        {QStringLiteral("text"), e.text}});
            out << QJsonDocument(list).toJson(QJsonDocument::Indented);
            return Success;
        }
        for (const store::HistoryEntry &e : entries) {
            out << store::hexOf(e.color) << "  " << e.when.toString(Qt::ISODate) << "  " << e.how;
            // A JSON array of one string is made to borrow its quoting: mid(1) drops the "[" and
            // chopped(1) the "]", which leaves "red" in its quotes. A line break in the text comes
            // out as \n, so the text cannot break the line.
            if (!e.text.isEmpty())
                out << "  " << QJsonDocument(QJsonArray{e.text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
            out << "\n";
        }
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeHistory() { return std::make_unique<History>(); }

} // namespace commands
