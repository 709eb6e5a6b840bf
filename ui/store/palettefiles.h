#pragma once

#include "ui/store/colorstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Palette files on disk: a GIMP palette read with the file's size limit, and
// a palette written in each export format through a temporary file.
namespace store {

struct GplFile {
    QString name;  // from "Name:", else the file's base name
    std::vector<core::PaletteEntry> colors;
    QString error; // in words, with the line number; empty when read
};

// Reads at most core::maxPaletteFileBytes of the file; a larger one, an
// unreadable one or a bad row is an error, and no colors are given then.
GplFile readGplFile(const QString &path);

// "gpl", "css", "tailwind", "tokens", "text".
const QStringList &exportFormats();
// The usual file name ending of each format: ".gpl", ".css", ".css", ".tokens.json", ".txt".
QString exportSuffix(const QString &format);
// The palette in the format; nothing for a format not in the list.
std::optional<QByteArray> exportPalette(const Palette &palette, const QString &format);

// Writes the bytes through a temporary file renamed over the file at the
// end, so that the file is the old one or the new one, never half of
// either. False with the reason in error.
bool saveFile(const QString &path, const QByteArray &bytes, QString *error);

std::vector<core::PaletteEntry> entriesOf(const Palette &palette);

} // namespace store
