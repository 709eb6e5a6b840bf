/*
 * Tests how file names, which are raw bytes and need not be UTF-8, are turned into text, shown,
 * sorted, matched against wildcards and sorted into files and folders by a directory scan. Most
 * tests check a result in two ways: against an expected value written out here, and against a
 * second route to the same answer, such as the way back to the bytes, the order of each pair alone
 * or a regular expression. The sorting tests share nameLess, which puts the list order to work on
 * just two names. The scan test alone touches the disk, in a temporary directory of its own.
 */
#include "ui/directoryreader.h"
#include "ui/filelist.h"
#include "ui/filenames.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Whether the list puts a before b: the order of the two alone.
bool nameLess(const QByteArray &a, const QByteArray &b)
{
    const std::vector<QByteArrayView> pair{a, b};
    // nameOrder gives positions, so a 0 in front means that a comes first. Equal names must give
    // false both ways, or std::sort, which is handed this function below, would have no valid
    // order to work with.
    return a != b && ui::nameOrder(pair).front() == 0;
}

// Qt Test runs the private slots in the order declared here. A slot with a twin ending in _data
// runs once for each row of the twin's table, so the two names must keep matching.
class tst_FileNames : public QObject
{
    Q_OBJECT

private slots:
    void pathTextKeepsEveryByte_data();
    void pathTextKeepsEveryByte();
    void layoutCharactersShowVisibly_data();
    void layoutCharactersShowVisibly();
    void namesSortAsTheyRead();
    void sortedNamesKeepTheirBytes();
    void namesSharingTheirStartSort_data();
    void namesSharingTheirStartSort();
    void manyNamesSortAsEachPair();
    void patternMatchesAsTheNameReads_data();
    void patternMatchesAsTheNameReads();
    void scanSortsEntriesByKind();
};

void tst_FileNames::pathTextKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether the bytes are valid UTF-8, which decides what text the test expects.
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ascii") << QByteArray("/tmp/a b.jpg") << true;
    // The literal is split because the "b" would otherwise be read as another digit of the hex
    // escape.
    QTest::newRow("two-byte letters") << QByteArray("/bl\xC3\xA5" "b\xC3\xA6r.jpg") << true;
    QTest::newRow("four-byte emoji") << QByteArray("/\xF0\x9F\x8E\xA8.gif") << true;
    QTest::newRow("latin-1 byte") << QByteArray("/caf\xE9.jpg") << false;
    // E2 announces three bytes and only two are there.
    QTest::newRow("sequence cut short") << QByteArray("/x\xE2\x98.jpg") << false;
    // C0 AF would decode to 2F, the slash, in two bytes where one is enough. UTF-8 forbids that
    // form.
    QTest::newRow("overlong slash") << QByteArray("/\xC0\xAF.jpg") << false;
    // These bytes would be U+D800, half of a UTF-16 pair and not a character.
    QTest::newRow("encoded surrogate") << QByteArray("/\xED\xA0\x80.jpg") << false;
    // These bytes would be U+110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArray("/\xF4\x90\x80\x80.jpg") << false;
    QTest::newRow("lone continuation") << QByteArray("/\x80.jpg") << false;
    QTest::newRow("0xFF at the end") << QByteArray("/x.jpg\xFF") << false;
}

void tst_FileNames::pathTextKeepsEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const QString text = ui::pathText(bytes);
    // The rule for every row: the text must lead back to the very same bytes, or the file could
    // not be opened from it.
    QCOMPARE(ui::pathBytes(text), bytes);
    // Valid names are plain UTF-8 text. For the others fromUtf8 puts in replacement characters,
    // which lose the bytes, so the text has to be something else.
    if (utf8)
        QCOMPARE(text, QString::fromUtf8(bytes));
    else
        QVERIFY(text != QString::fromUtf8(bytes));
}

void tst_FileNames::layoutCharactersShowVisibly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("photo 1.jpg") << u"photo 1.jpg"_qs;
    // ASCII controls show as their pictures, found at U+2400 plus the code: 0A becomes U+240A.
    // Delete, 7F, has its picture at U+2421.
    QTest::newRow("newline") << QByteArray("two\nlines.jpg") << u"two\u240Alines.jpg"_qs;
    QTest::newRow("tab") << QByteArray("a\tb.jpg") << u"a\u2409b.jpg"_qs;
    QTest::newRow("delete") << QByteArray("a\x7F.jpg") << u"a\u2421.jpg"_qs;
    // Other characters that act on the layout are spelled out by number: E2 80 AE is U+202E.
    QTest::newRow("right-to-left override") << QByteArray("fig\xE2\x80\xAEgpj.gif") << u"fig<U+202E>gpj.gif"_qs;
    QTest::newRow("right-to-left isolate") << QByteArray("\xE2\x81\xA7x.jpg") << u"<U+2067>x.jpg"_qs;
    QTest::newRow("right-to-left mark") << QByteArray("a\xE2\x80\x8F.jpg") << u"a<U+200F>.jpg"_qs;
    QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8" "b.jpg") << u"a<U+2028>b.jpg"_qs;
    QTest::newRow("next line, a C1 control") << QByteArray("a\xC2\x85" "b.jpg") << u"a<U+0085>b.jpg"_qs;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" "a.jpg") << u"<U+FEFF>a.jpg"_qs;
    QTest::newRow("zero width space") << QByteArray("a\xE2\x80\x8B" "b.jpg") << u"a<U+200B>b.jpg"_qs;
    // U+E0001 takes two UTF-16 units, so a check of one unit at a time would not see which
    // character it is.
    QTest::newRow("format character beyond 16 bits") << QByteArray("\xF3\xA0\x80\x81" "a.jpg")
                                                      << u"<U+E0001>a.jpg"_qs;
    // The joiner is a format character too, but it is part of how the emoji is written and so is
    // left alone.
    QTest::newRow("joiner in an emoji stays") << QByteArray("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7.jpg")
                                              << u"\U0001F469\u200D\U0001F467.jpg"_qs;
    // Letters that run from right to left are ordinary text; only the invisible controls are
    // replaced.
    QTest::newRow("hebrew letters stay") << QByteArray("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.jpg")
                                         << u"\u05E9\u05DC\u05D5\u05DD.jpg"_qs;
    // A byte that is not UTF-8 shows as the replacement character.
    QTest::newRow("latin-1 byte") << QByteArray("caf\xE9.jpg") << u"caf\uFFFD.jpg"_qs;
}

// In the lists and in messages a name shows every character it holds and
// none acts on the layout; the bytes are still what opens the file.
void tst_FileNames::layoutCharactersShowVisibly()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const ui::EntryName entry(name);
    QCOMPARE(entry.shown(), shown);
    QCOMPARE(entry.bytes(), name);
    // A text that does not give back the name makes the list carry its bytes.
    QCOMPARE(entry.plain(), shown.toUtf8() == name);
    // The path's text is another matter than the shown name: it has to give back the bytes even
    // where shown() has replaced something.
    QCOMPARE(ui::pathBytes(ui::pathText("/d/" + name)), "/d/" + name);
}

void tst_FileNames::namesSortAsTheyRead()
{
    // By bytes alone "Banana" would come first, as B is 42 and a is 61.
    QVERIFY(nameLess("apple.jpg", "Banana.jpg"));
    QVERIFY(nameLess("Apple.jpg", "banana.jpg"));
    QVERIFY(!nameLess("banana.jpg", "Apple.jpg"));
    // Names that read alike still have an order, so the list is stable.
    QVERIFY(nameLess("A.jpg", "a.jpg") != nameLess("a.jpg", "A.jpg"));
}

void tst_FileNames::sortedNamesKeepTheirBytes()
{
    // Holds pairs that differ only in case, and the same word once in Latin-1 and once in UTF-8.
    const std::vector<QByteArray> names{"b.jpg", "a.JPG", "B.jpg", "A.jpg", "\xC3\x84rger.jpg", "caf\xE9.jpg",
                                        "Zebra.gif", "caf\xC3\xA9.jpg", "_x.jpg", "10.jpg", "9.jpg"};
    const std::vector<QByteArrayView> views(names.begin(), names.end());
    QStringList shown;
    std::vector<QByteArray> sorted;
    // The order comes as positions in views, which are the same as those in names, so each entry
    // can be checked against its source.
    for (const std::size_t i : ui::nameOrder(views)) {
        const ui::EntryName entry(views[i]);
        shown << entry.shown();
        sorted.push_back(entry.bytes());
        QCOMPARE(entry.bytes(), names[i]);
        // Only the name that is not UTF-8 cannot be had back from its text.
        QCOMPARE(entry.plain(), names[i] != QByteArray("caf\xE9.jpg"));
    }
    // Capitals and small letters alike, the bytes ordering those that read
    // alike; digits and "_" by their codes; letters outside ASCII after "z".
    QCOMPARE(shown, (QStringList{u"10.jpg"_qs, u"9.jpg"_qs, u"_x.jpg"_qs, u"A.jpg"_qs, u"a.JPG"_qs, u"B.jpg"_qs,
                                 u"b.jpg"_qs, u"caf\u00E9.jpg"_qs, u"caf\uFFFD.jpg"_qs, u"Zebra.gif"_qs,
                                 u"\u00C4rger.jpg"_qs}));
    // The sort and the pairwise order are one and the same.
    std::vector<QByteArray> byLess = names;
    // No name is in the list twice, so there is just one right order and the two results can be
    // compared whole.
    std::sort(byLess.begin(), byLess.end(), nameLess);
    QCOMPARE(sorted, byLess);
}

void tst_FileNames::namesSharingTheirStartSort_data()
{
    // Each list in the order the file list shows it.
    QTest::addColumn<QByteArrayList>("sorted");
    QTest::newRow("camera numbers") << QByteArrayList{"IMG_0001.jpg", "img_0002.JPG", "IMG_0010.jpg", "IMG_0100.gif"};
    QTest::newRow("alike for more than eight bytes after the shared start")
        << QByteArrayList{"holiday 2024 photo A.jpg", "holiday 2024 photo a.jpg", "Holiday 2024 photo b.jpg",
                          "holiday 2024 photo b.jpg", "holiday 2024 photo c.jpg"};
    // A name comes before those that continue it. "DSC.jpg.gif" is before "DSC.jpgx" because a
    // dot, 2E, is less than x, 78.
    QTest::newRow("one the start of another")
        << QByteArrayList{"DSC", "DSC.jp", "DSC.jpg", "dsc.jpg", "DSC.jpg.gif", "DSC.jpgx"};
    // Digits are compared one at a time and not as numbers, so "photo123456789" is before
    // "photo2".
    QTest::newRow("ending within the eight bytes")
        << QByteArrayList{"photo", "PHOTO1", "photo1", "photo12", "photo123456789", "photo2"};
    // At the first byte that differs the capital has the lower code: C is 43 and c is 63.
    QTest::newRow("reading alike, bytes decide") << QByteArrayList{"ABC.jpg", "ABc.jpg", "AbC.jpg", "abc.jpg"};
    // The case of these letters is ignored too: the number decides between the first two names,
    // and only the bytes, C3 84 before C3 A4, between the next two.
    QTest::newRow("letters outside ASCII after the shared start")
        << QByteArrayList{"\xC3\xA4rger 1.jpg", "\xC3\x84rger 2.jpg", "\xC3\xA4rger 2.jpg", "\xC3\xB6l.jpg"};
    // A single name leaves no pair to compare and checks that a list of one comes back whole.
    QTest::newRow("all one name") << QByteArrayList{"same name, longer than eight bytes.jpg"};
}

// However much the names share, they are listed as they read, in the order
// of each pair on its own.
void tst_FileNames::namesSharingTheirStartSort()
{
    QFETCH(QByteArrayList, sorted);
    QByteArrayList names = sorted;
    // Mixes the list the same way on each run: 1 2 3 4 becomes 4 3 2 1 and then 2 1 4 3, so the
    // input is neither sorted nor simply backwards.
    std::reverse(names.begin(), names.end());
    std::rotate(names.begin(), names.begin() + names.size() / 2, names.end());
    const std::vector<QByteArrayView> views(names.begin(), names.end());
    QByteArrayList listed;
    for (const std::size_t i : ui::nameOrder(views))
        listed << names[static_cast<qsizetype>(i)];
    QCOMPARE(listed, sorted);
    // Each name against the next one, with the earlier name printed on failure.
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
        QVERIFY2(nameLess(sorted[i], sorted[i + 1]), sorted[i].constData());
}

// Names made of few characters, which share long starts and read alike in
// many ways, in the order each pair of them has on its own.
void tst_FileNames::manyNamesSortAsEachPair()
{
    // Chosen to collide: letters in both cases, a common start, and a lone E9 that is not valid
    // UTF-8.
    static const char *const pieces[] = {"a", "A", "b", "1", ".", "IMG_", "\xC3\xA4", "\xC3\x84", "\xE9", "z"};
    // A fixed seed gives the same 400 names each time, so a failure can be repeated.
    QRandomGenerator random(14);
    std::vector<QByteArray> names;
    for (int i = 0; i < 400; ++i) {
        // Every second name gets the shared start, before 1 to 12 random pieces.
        QByteArray name = i % 2 ? "IMG_00" : "";
        for (int n = 1 + random.bounded(12); n > 0; --n)
            name += pieces[random.bounded(int(std::size(pieces)))];
        names.push_back(name);
    }
    const std::vector<QByteArrayView> views(names.begin(), names.end());
    std::vector<QByteArray> listed;
    for (const std::size_t i : ui::nameOrder(views))
        listed.push_back(names[i]);
    for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
        // Short names can come up twice, and nameLess is false for equal ones, so those are passed
        // over. The message is in hex because the bytes may not be readable as text.
        if (listed[i] != listed[i + 1])
            QVERIFY2(nameLess(listed[i], listed[i + 1]), (listed[i].toHex() + " " + listed[i + 1].toHex()).constData());
    }
}

void tst_FileNames::patternMatchesAsTheNameReads_data()
{
    QTest::addColumn<QString>("wildcard");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("small letters") << "*.jpg" << QByteArray("a.jpg") << true;
    QTest::newRow("capitals") << "*.gif" << QByteArray("A.GIF") << true;
    QTest::newRow("mixed case") << "*.gif" << QByteArray("x.gIf") << true;
    QTest::newRow("nothing before the suffix") << "*.jpg" << QByteArray(".jpg") << true;
    QTest::newRow("longer suffix") << "*.jpg" << QByteArray("a.jpeg") << false;
    QTest::newRow("suffix inside") << "*.jpg" << QByteArray("a.jpg.txt") << false;
    // Three bytes cannot end in a suffix of four.
    QTest::newRow("shorter than the suffix") << "*.jpg" << QByteArray("jpg") << false;
    QTest::newRow("no dot") << "*.jpg" << QByteArray("ajpg") << false;
    QTest::newRow("latin-1 before the suffix") << "*.jpg" << QByteArray("caf\xE9.JPG") << true;
    QTest::newRow("cut-off sequence before it") << "*.gif" << QByteArray("x\xE2\x98.gif") << true;
    QTest::newRow("letter outside ASCII in it") << "*.jpg" << QByteArray("a.jp\xC4\x9F") << false;
    // E2 84 AA is U+212A, which equals k when case is ignored. One letter of the pattern is
    // matched by three bytes here, so comparing byte with byte would miss it.
    QTest::newRow("kelvin sign reads as a k") << "*.k" << QByteArray("a.\xE2\x84\xAA") << true;
    // Likewise C5 BF is U+017F, which equals s when case is ignored.
    QTest::newRow("long s reads as an s") << "*.s" << QByteArray("a.\xC5\xBF") << true;
    QTest::newRow("star alone") << "*" << QByteArray("anything") << true;
    QTest::newRow("star dot star") << "*.*" << QByteArray("a.b") << true;
    QTest::newRow("star dot star, no dot") << "*.*" << QByteArray("ab") << false;
    QTest::newRow("question mark") << "photo?.jpg" << QByteArray("PHOTO1.JPG") << true;
    QTest::newRow("set") << "*.[jg]*" << QByteArray("a.Gif") << true;
    QTest::newRow("no wildcard") << "a.jpg" << QByteArray("A.JPG") << true;
    QTest::newRow("no wildcard, longer name") << "a.jpg" << QByteArray("ba.jpg") << false;
    // Names of eight bytes and more are compared a word at a time.
    QTest::newRow("long name") << "*.jpg" << QByteArray("holiday 2024.jpg") << true;
    QTest::newRow("long name, capitals") << "*.gif" << QByteArray("HOLIDAY.GIF") << true;
    QTest::newRow("eight bytes") << "*.jpg" << QByteArray("abcd.JpG") << true;
    QTest::newRow("long name, longer suffix") << "*.jpg" << QByteArray("holiday.jpeg") << false;
    QTest::newRow("long name, suffix inside") << "*.jpg" << QByteArray("holiday.jpg.txt") << false;
    // 0E is the dot, 2E, without the bit 20 that tells capitals from small letters. Setting that
    // bit in every byte before comparing would wrongly match it.
    QTest::newRow("long name, dot one case bit off") << "*.jpg" << QByteArray("holiday\x0Ejpg") << false;
    // CA is a capital J, 4A, with the top bit set, and must not pass for one.
    QTest::newRow("long name, latin-1 capital") << "*.jpg" << QByteArray("holiday.\xCApg") << false;
    QTest::newRow("long name, latin-1 before") << "*.gif" << QByteArray("\xE9t\xE9 2024.Gif") << true;
    QTest::newRow("long name, digit and capital") << "*.7z" << QByteArray("archive.7Z") << true;
    // 17 is to the digit 7, 37, what 0E is to the dot: the case bit may be ignored for letters
    // only.
    QTest::newRow("long name, digit one case bit off") << "*.7z" << QByteArray("archive.\x17z") << false;
    QTest::newRow("suffix of eight") << "*.longext" << QByteArray("file.LONGEXT") << true;
    // Here the suffix is the whole name and the star stands for nothing.
    QTest::newRow("suffix of eight, name of eight") << "*.longext" << QByteArray(".LongExt") << true;
    QTest::newRow("suffix of eight, one off") << "*.longext" << QByteArray("file.longexx") << false;
    QTest::newRow("suffix over eight") << "*.jpeg-large" << QByteArray("photo.JPEG-Large") << true;
    // The hyphen and the underscore are different characters, not two cases of one.
    QTest::newRow("suffix over eight, one off") << "*.jpeg-large" << QByteArray("photo.jpeg_large") << false;
    QTest::newRow("star alone, long name") << "*" << QByteArray("anything at all") << true;
}

void tst_FileNames::patternMatchesAsTheNameReads()
{
    QFETCH(QString, wildcard);
    QFETCH(QByteArray, name);
    QFETCH(bool, matches);
    QCOMPARE(ui::NamePattern(wildcard).matches(name), matches);
    // Whether or not it takes the bytes' short way, the pattern agrees with the
    // wildcard matched against the text.
    const QRegularExpression text(QRegularExpression::wildcardToRegularExpression(wildcard),
                                  QRegularExpression::CaseInsensitiveOption);
    QCOMPARE(text.match(ui::EntryName(name).shown()).hasMatch(), matches);
}

void tst_FileNames::scanSortsEntriesByKind()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.path());
    const auto at = [&](const char *name) { return ui::childPath(path, name); };
    // QTemporaryDir cannot remove a name that is not UTF-8.
    const auto removeLatin1 = qScopeGuard([&] { ::unlink(at("caf\xE9.gif").constData()); });
    for (const char *name : {"file.jpg", "caf\xE9.gif", ".hidden.jpg"}) {
        // O_EXCL makes the open fail if the name is already there, so each entry is known to be
        // new.
        const int fd = ::open(at(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY2(fd >= 0, name);
        ::close(fd);
    }
    // "album.jpg" is a folder named like a picture: the kind must decide, not the name.
    for (const char *name : {"folder", ".secret", "album.jpg"})
        QCOMPARE(::mkdir(at(name).constData(), 0755), 0);
    // A pipe with a picture's name must not be listed as a file; opening one for reading would
    // wait for a writer.
    QCOMPARE(::mkfifo(at("pipe.jpg").constData(), 0600), 0);
    // A relative target is looked up from the link's own directory, so this leads to the file made
    // above. The links cover a file, a folder, nothing at all and a device.
    QCOMPARE(::symlink("file.jpg", at("tofile.jpg").constData()), 0);
    QCOMPARE(::symlink("folder", at("tofolder").constData()), 0);
    QCOMPARE(::symlink("nowhere", at("dangling.jpg").constData()), 0);
    QCOMPARE(::symlink("/dev/null", at("device.jpg").constData()), 0);

    const ui::DirectoryScan scan = ui::scanDirectory(path);
    QCOMPARE(scan.directory, path);
    // Sorted in a copy, so that the test does not depend on the order in which the scan finds
    // entries.
    std::vector<QByteArray> subdirectories = scan.subdirectories;
    std::sort(subdirectories.begin(), subdirectories.end());
    // A link to a folder counts as a folder, and ".secret" is left out for its leading dot.
    QCOMPARE(subdirectories, (std::vector<QByteArray>{"album.jpg", "folder", "tofolder"}));
    const auto filesOf = [](const ui::DirectoryScan &scanned) {
        std::vector<QByteArray> files;
        scanned.forEachFile([&](QByteArrayView name) { files.push_back(name.toByteArray()); });
        std::sort(files.begin(), files.end());
        return files;
    };
    // A link to a file counts as a file. The hidden file, the pipe, the dangling link and the link
    // to a device are all absent.
    QCOMPARE(filesOf(scan), (std::vector<QByteArray>{"caf\xE9.gif", "file.jpg", "tofile.jpg"}));

    // A filter keeps only the files it names; the subdirectories stay, whatever their names.
    const ui::DirectoryScan kept = ui::scanDirectory(path, [](QByteArrayView name) { return name.endsWith(".jpg"); });
    subdirectories = kept.subdirectories;
    std::sort(subdirectories.begin(), subdirectories.end());
    QCOMPARE(subdirectories, (std::vector<QByteArray>{"album.jpg", "folder", "tofolder"}));
    QCOMPARE(filesOf(kept), (std::vector<QByteArray>{"file.jpg", "tofile.jpg"}));

    // A directory that does not exist gives a scan with nothing in it, which a caller can go
    // through like any other.
    const ui::DirectoryScan gone = ui::scanDirectory(path + "/missing");
    QVERIFY(gone.subdirectories.empty());
    QVERIFY(gone.files.empty());
}

// This main makes no application object, so a test added here cannot count on an event loop.
QTEST_APPLESS_MAIN(tst_FileNames)
#include "tst_filenames.moc"
