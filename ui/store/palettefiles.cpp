/*
 * Carries palettes between the store's types and files on disk. readGplFile() turns a file into a
 * name and colors, or into an error text fit to show; the other way, exportPalette() makes the
 * bytes of a chosen format from entriesOf(), and saveFile() writes them. The database is not
 * touched here: keeping what was read is up to the caller.
 */
#include "ui/store/palettefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace store {

GplFile readGplFile(const QString &path)
{
    GplFile result;
    QFile file(path);
    const QString shown = QFileInfo(path).fileName();
    if (QFileInfo(path).isDir()) {
        result.error = QStringLiteral("%1 is a folder, not a palette file").arg(shown);
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("%1 cannot be read: %2").arg(shown, file.errorString());
        return result;
    }
    // One byte past the limit tells a file that is too large, whatever it
    // claims to be (a pipe, a special file).
    const QByteArray bytes = file.read(qint64(core::maxPaletteFileBytes) + 1);
    // A read that fails part way may still have returned some bytes, so the error is asked for
    // separately.
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("%1 cannot be read: %2").arg(shown, file.errorString());
        return result;
    }
    const core::GplReading reading = core::readGpl(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!reading.ok()) {
        const QString why = QString::fromStdString(reading.error);
        result.error = reading.errorLine > 0 ? QStringLiteral("%1, line %2: %3").arg(shown).arg(reading.errorLine).arg(why)
                                             : QStringLiteral("%1: %2").arg(shown, why);
        return result;
    }
    // Without a name inside, the file's own is used: "sky.blue.gpl" gives "sky.blue" before
    // cleaning, as only the last suffix is dropped.
    result.name = QString::fromStdString(reading.name);
    if (result.name.isEmpty())
        result.name = QString::fromStdString(core::cleanName(QFileInfo(path).completeBaseName().toStdString()));
    result.colors = reading.colors;
    return result;
}

const QStringList &exportFormats()
{
    static const QStringList formats = {QStringLiteral("gpl"), QStringLiteral("css"), QStringLiteral("tailwind"),
                                        QStringLiteral("tokens"), QStringLiteral("text")};
    return formats;
}

// css and tailwind share the last return, and so would an unknown format, which exportPalette()
// turns down.
QString exportSuffix(const QString &format)
{
    if (format == QLatin1String("gpl"))
        return QStringLiteral(".gpl");
    if (format == QLatin1String("tokens"))
        return QStringLiteral(".tokens.json");
    if (format == QLatin1String("text"))
        return QStringLiteral(".txt");
    return QStringLiteral(".css");
}

std::vector<core::PaletteEntry> entriesOf(const Palette &palette)
{
    std::vector<core::PaletteEntry> entries;
    entries.reserve(palette.colors.size());
    for (const PaletteColor &c : palette.colors)
        entries.push_back({c.color, c.name.toStdString()});
    return entries;
}

// Only gpl is given the palette's name; the other writers get the entries alone.
std::optional<QByteArray> exportPalette(const Palette &palette, const QString &format)
{
    const auto entries = entriesOf(palette);
    std::string text;
    if (format == QLatin1String("gpl"))
        text = core::writeGpl(palette.name.toStdString(), entries);
    else if (format == QLatin1String("css"))
        text = core::writeCss(entries);
    else if (format == QLatin1String("tailwind"))
        text = core::writeTailwind(entries);
    else if (format == QLatin1String("tokens"))
        text = core::writeTokens(entries);
    else if (format == QLatin1String("text"))
        text = core::writeText(entries);
    else
        return std::nullopt;
    return QByteArray::fromStdString(text);
}

// QSaveFile writes to a temporary file that takes the place of path only in commit(), so a failure
// leaves an earlier file as it was. error must point to a string, and is set only on failure.
bool saveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace store
