/*
 * Lists the stored palettes, reads one in from a GIMP palette file and writes one out in a chosen
 * format. run takes the action word off and passes the rest to list, import or exportTo, each of
 * which reads its own arguments. The arguments are checked before the store is opened, and each
 * action opens it anew, so a bad command line does not touch it. Errors end with BadInput, except
 * that a palette that is not there ends an export with NotMet.
 */
#include "app/commands/command.h"

#include "ui/store/colorstore.h"
#include "ui/store/palettefiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace commands {

namespace {

class PaletteCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("palette"); }
    QString summary() const override { return QStringLiteral("list, import and export the named palettes"); }
    QString help() const override
    {
        return QStringLiteral(
            "Usage: tintorama palette list [--json]\n"
            "       tintorama palette import FILE.gpl [--name NAME]\n"
            "       tintorama palette export NAME --format gpl|css|tailwind|tokens|text [-o FILE]\n"
            "\n"
            "list    every palette with its colors; --json prints one JSON array of\n"
            "        objects with \"name\" and \"colors\", each color with \"color\"\n"
            "        (\"#rrggbb\") and \"name\"\n"
            "import  reads a GIMP palette (at most 1 MiB) into a new palette, named\n"
            "        NAME, else as the file names it; \" (2)\" and so on is added to a\n"
            "        name already taken. A bad row is named by its line number, and\n"
            "        nothing of the file is kept then.\n"
            "export  writes the palette as a GIMP palette, CSS custom properties, a\n"
            "        Tailwind CSS 4 theme (@theme with oklch()), design tokens\n"
            "        (Design Tokens Community Group JSON) or one code a line, to\n"
            "        standard output or to FILE (replaced whole, or left as it was)\n"
            "\n"
            "Exit status: 0 done, 1 no palette of that name, 2 bad arguments, a\n"
            "file that cannot be read or written, or a store that cannot be used.\n");
    }

    int run(const QStringList &args, QTextStream &out, QTextStream &err) override
    {
        // No action is an error and not a short form of list.
        if (args.isEmpty()) {
            err << "tintorama palette: say list, import or export; 'tintorama palette --help' tells more\n";
            return BadInput;
        }
        const QString what = args.first();
        const QStringList rest = args.mid(1);
        if (what == QLatin1String("list"))
            return list(rest, out, err);
        if (what == QLatin1String("import"))
            return import(rest, out, err);
        if (what == QLatin1String("export"))
            return exportTo(rest, out, err);
        err << "tintorama palette: unknown action '" << what << "'; say list, import or export\n";
        return BadInput;
    }

private:
    int list(const QStringList &args, QTextStream &out, QTextStream &err)
    {
        bool json = false;
        if (!onlyJson(args, QStringLiteral("palette list"), err, json))
            return BadInput;
        const auto s = openStore(QStringLiteral("palette"), err);
        if (!s)
            return BadInput;
        const auto palettes = s->palettes();
        if (json) {
            QJsonArray list;
            for (const store::Palette &p : palettes) {
                QJsonArray colors;
                for (const store::PaletteColor &c : p.colors)
                    colors.append(QJsonObject{{QStringLiteral("color"), store::hexOf(c.color)},
                                              {QStringLiteral("name"), c.name}});
                // A palette without colors is still listed, with an empty array.
                list.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("colors"), colors}});
            }
            out << QJsonDocument(list).toJson(QJsonDocument::Indented);
            return Success;
        }
        for (const store::Palette &p : palettes) {
            out << p.name << " (" << p.colors.size() << (p.colors.size() == 1 ? " color)\n" : " colors)\n");
            for (const store::PaletteColor &c : p.colors) {
                out << "  " << store::hexOf(c.color);
                // A color without a name ends at its code, with no spaces after it.
                if (!c.name.isEmpty())
                    out << "  " << c.name;
                out << "\n";
            }
        }
        return Success;
    }

    int import(const QStringList &args, QTextStream &out, QTextStream &err)
    {
        QString file;
        std::optional<QString> name;
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--name")) {
                // Tested before ++i below, which would otherwise read past the end when --name
                // comes last.
                if (i + 1 == args.size()) {
                    err << "tintorama palette import: --name needs a name\n";
                    return BadInput;
                }
                // Whatever follows is the name, even if it starts with a dash; a second --name
                // replaces the first.
                name = args[++i];
            } else if (file.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
                // Filled once: a second file name finds file no longer empty and is refused as
                // unknown.
                file = args[i];
            } else {
                err << "tintorama palette import: unknown argument '" << args[i] << "'\n";
                return BadInput;
            }
        }
        if (file.isEmpty()) {
            err << "tintorama palette import: name the .gpl file to import\n";
            return BadInput;
        }
        // Tested only when --name was given, since name stays unset otherwise and the file's own
        // is used. Spaces alone count as empty here, but a name with other characters goes to the
        // store untrimmed.
        if (name && name->trimmed().isEmpty()) {
            err << "tintorama palette import: the name is empty\n";
            return BadInput;
        }
        // The file is read before the store is opened, so a bad row ends the import with nothing
        // stored.
        const store::GplFile read = store::readGplFile(file);
        if (!read.error.isEmpty()) {
            err << "tintorama palette import: not imported: " << read.error << "\n";
            return BadInput;
        }
        const auto s = openStore(QStringLiteral("palette"), err);
        if (!s)
            return BadInput;
        // The store answers with the name it used, which can differ from the one asked: with
        // "Reds" taken, "Reds (2)". That is why the message prints *used.
        const auto used = s->importPalette(name ? *name : read.name, read.colors);
        if (!used) {
            err << "tintorama palette import: " << s->problem() << "\n";
            return BadInput;
        }
        out << "Imported " << read.colors.size() << (read.colors.size() == 1 ? " color" : " colors")
            << " as the palette \"" << *used << "\"\n";
        return Success;
    }

    int exportTo(const QStringList &args, QTextStream &out, QTextStream &err)
    {
        // Left null until a name comes: isNull below tells that from a name given empty.
        QString name;
        QString format;
        QString file;
        for (qsizetype i = 0; i < args.size(); ++i) {
            // Bound to this element, so it still names the option after ++i has moved on to the
            // value.
            const QString &a = args[i];
            if (a == QLatin1String("--format") || a == QLatin1String("-o")) {
                if (i + 1 == args.size()) {
                    err << "tintorama palette export: " << a << " needs a value\n";
                    return BadInput;
                }
                (a == QLatin1String("-o") ? file : format) = args[++i];
            } else if (name.isNull() && !a.startsWith(QLatin1Char('-'))) {
                name = a;
            } else {
                err << "tintorama palette export: unknown argument '" << a << "'\n";
                return BadInput;
            }
        }
        if (name.isNull()) {
            err << "tintorama palette export: name the palette to export\n";
            return BadInput;
        }
        // Still empty when --format was left out, so this test answers for a missing format as
        // well as an unknown one.
        if (!store::exportFormats().contains(format)) {
            err << "tintorama palette export: --format must be one of "
                << store::exportFormats().join(QLatin1Char('|')) << "\n";
            return BadInput;
        }
        const auto s = openStore(QStringLiteral("palette"), err);
        if (!s)
            return BadInput;
        const auto palette = s->palette(name);
        // A missing palette is an answer and not a bad argument, hence status 1.
        if (!palette) {
            err << "tintorama palette export: no palette named \"" << name << "\"\n";
            return NotMet;
        }
        // Taken without a test, which holds as long as the format check above stays ahead of it.
        const QByteArray bytes = *store::exportPalette(*palette, format);
        // "-o -" means standard output, just as leaving -o out does.
        if (file.isEmpty() || file == QLatin1String("-")) {
            // out is a text stream, so the bytes are decoded first; saveFile is handed them as
            // they are.
            out << QString::fromUtf8(bytes);
            return Success;
        }
        QString error;
        if (!store::saveFile(file, bytes, &error)) {
            err << "tintorama palette export: " << error << "\n";
            return BadInput;
        }
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makePalette() { return std::make_unique<PaletteCommand>(); }

} // namespace commands
