#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes the picture files a user could click in the image picker: good JPEGs
// and GIFs of every kind, each cut short at several lengths, and files that
// lie about what they are, declare huge sizes, are empty, random, damaged,
// are no regular file at all, or carry awkward names. Everything is made from
// fixed seeds, so every run writes the very same bytes.
namespace hostile {

// What the picker may do with a file; an entry allows one or more.
enum Outcome : unsigned {
    Shown = 1,     // the picture lies behind the mixer window's controls
    Refused = 2,   // a message box names the file and says why; nothing else changes
    NotListed = 4, // the file list does not offer it
};

struct Entry
{
    QByteArray name; // as the file system spells it
    QString what;    // what it is, for the test's row names and the report
    unsigned allowed;
    bool regular;    // a plain file of its own, fit for a fuzzing corpus
};

// Writes every entry into the existing directory dir (a path in the file
// system's bytes). With regularOnly, directories, FIFOs, sockets and links are
// left out. Returns what was written; an entry that could not be made (a socket
// path too long, say) is left out with a warning.
QList<Entry> writeAll(const QByteArray &dir, bool regularOnly = false);

// The good pictures by themselves, as bytes, for checks of the generator.
QByteArray baselineJpeg();
QByteArray progressiveJpeg();
QByteArray grayscaleJpeg();
QByteArray cmykJpeg();
QByteArray onePixelJpeg();
QByteArray exifRotatedJpeg();
QByteArray animatedGif();
QByteArray interlacedGif();
QByteArray transparentGif();
QByteArray gif87a();

} // namespace hostile
