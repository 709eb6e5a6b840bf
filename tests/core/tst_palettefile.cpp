/*
 * Tests reading GIMP palettes and writing a palette as GPL, CSS, Tailwind, plain text and design
 * tokens. Reader tests feed whole files as bytes and compare either the colors and names or the
 * line of the error. Writer tests take one shared sample and read each output back with a parser,
 * so a color has to survive the whole trip. The names from cssNames tie the exports together: they
 * are pinned down by a table of their own, then expected again in the CSS, the Tailwind file and
 * the token keys.
 */
#include "core/colorparse.h"
#include "core/csscolor.h"
#include "core/palettefile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

// Files travel through the data tables as std::string, so NUL bytes and bytes that are no UTF-8
// reach the reader unchanged.
Q_DECLARE_METATYPE(std::string)

namespace {

using core::PaletteEntry;

std::vector<PaletteEntry> sample()
{
    // Every channel value once in each channel, the corners of the cube, and
    // names that need making into identifiers.
    std::vector<PaletteEntry> colors;
    // Blue also takes each value once, because 7 and 256 share no factor: v = 37 gives 259 % 256 =
    // 3. Two of three entries stay unnamed, so the exports have to make up names for them.
    for (int v = 0; v < 256; ++v)
        colors.push_back({core::colorNumber(v, 255 - v, (v * 7) % 256), v % 3 ? std::string() : "Shade " + std::to_string(v)});
    // The three bits of c switch red, green and blue: c = 5 is red and blue at 255. All eight
    // share one name, which forces cssNames to tell them apart.
    for (int c = 0; c < 8; ++c)
        colors.push_back({core::colorNumber(c & 1 ? 255 : 0, c & 2 ? 255 : 0, c & 4 ? 255 : 0), "Corner"});
    colors.push_back({0x563412, "Brand / blue, 50% \"dark\" \xC3\xA6\xC3\xB8\xC3\xA5"});
    colors.push_back({0x010203, "--already-custom"});
    return colors;
}

// The codes after "--name:" in a CSS or Tailwind file, in order.
std::vector<std::string> declaredValues(const std::string &css, QStringList *names = nullptr)
{
    std::vector<std::string> values;
    // The name runs up to the colon and the value up to the semicolon, so a value may hold blanks
    // and commas.
    static const QRegularExpression declaration(QStringLiteral("--([^:\\s]+):\\s*([^;]+);"));
    auto it = declaration.globalMatch(QString::fromStdString(css));
    while (it.hasNext()) {
        // Name and value are appended in the same step, so index i means the same declaration in
        // both lists. The names list is not cleared first; callers pass an empty one.
        const auto m = it.next();
        if (names)
            *names << m.captured(1);
        values.push_back(m.captured(2).toStdString());
    }
    return values;
}

} // namespace

class tst_PaletteFile : public QObject
{
    Q_OBJECT

private slots:
    void readsGpl_data();
    void readsGpl();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void anyBytesAreSafe();
    void realGimpPalettes();
    void cssNamesAreValidAndUnique_data();
    void cssNamesAreValidAndUnique();
    void exportsReadBack();
    void tokensAreDesignTokens();
};

void tst_PaletteFile::readsGpl_data()
{
    QTest::addColumn<std::string>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colors"); // "#rrggbb name|..."

    QTest::newRow("header, name, columns, comment")
        << std::string("GIMP Palette\nName: Web\nColumns: 6\n#\n255 255 255\tWhite\n  0   0 128 Navy blue\n")
        << "Web" << "#ffffff White|#000080 Navy blue";
    QTest::newRow("CRLF and a byte order mark")
        << std::string("\xEF\xBB\xBFGIMP Palette\r\nName: Win\r\n1 2 3 One\r\n") << "Win" << "#010203 One";
    // An unnamed color leaves the blank after its code in the expected text, as in "#040506 ".
    QTest::newRow("old Mac line ends") << std::string("GIMP Palette\r4 5 6\r7 8 9 x\r") << "" << "#040506 |#070809 x";
    QTest::newRow("no name, no last line end") << std::string("GIMP Palette\n10 20 30") << "" << "#0a141e ";
    QTest::newRow("blank lines and indented comments")
        << std::string("GIMP Palette\n\n   # a comment\n\t\n0 0 0 Black\n") << "" << "#000000 Black";
    QTest::newRow("tabs between channels") << std::string("GIMP Palette\n1\t2\t3\tTabbed name\n") << "" << "#010203 Tabbed name";
    // The escape byte turns into a blank inside the name; the one made from the last byte falls
    // away at the end.
    QTest::newRow("control characters in a name become blanks")
        << std::string("GIMP Palette\n1 2 3 a\x1b[31mb\x07\n") << "" << "#010203 a [31mb";
    // The literals are split after \xF8 because a hex escape would otherwise take the following d
    // as another digit.
    QTest::newRow("bytes that are no UTF-8 read as Latin-1")
        << std::string("GIMP Palette\nName: R\xF8""d\n200 0 0 R\xF8""d\n") << "R\u00F8d" << "#c80000 R\u00F8d";
    QTest::newRow("an empty palette") << std::string("GIMP Palette\nName: Empty\n") << "Empty" << "";
    // Cut at 200 bytes, between characters, and the blanks in front count for nothing.
    std::string longName = "GIMP Palette\nName:   x";
    for (int i = 0; i < 150; ++i)
        longName += "\xC3\xA9";
    QTest::newRow("a long name after blanks") << longName << "x" + QString(99, QChar(0xE9)) << "";
}

void tst_PaletteFile::readsGpl()
{
    QFETCH(std::string, file);
    QFETCH(QString, name);
    QFETCH(QString, colors);
    const core::GplReading r = core::readGpl(file);
    QVERIFY2(r.ok(), r.error.c_str());
    QCOMPARE(QString::fromStdString(r.name), name);
    QStringList got;
    // Code and name are joined into one string per color, so a single comparison covers order,
    // count, codes and names.
    for (const PaletteEntry &e : r.colors)
        got << QString::fromStdString(core::hexCode(e.color) + " " + e.name);
    QCOMPARE(got.join(QLatin1Char('|')), colors);
    // Written and read again, the same.
    const core::GplReading again = core::readGpl(core::writeGpl(r.name, r.colors));
    QCOMPARE(again.name, r.name);
    QVERIFY(again.colors == r.colors);
}

void tst_PaletteFile::refusesBadFiles_data()
{
    QTest::addColumn<std::string>("file");
    QTest::addColumn<int>("line");

    QTest::newRow("empty") << std::string() << 0;
    QTest::newRow("no header") << std::string("Name: x\n1 2 3\n") << 1;
    // The explicit length keeps the bytes after the NUL, where a plain C string would end.
    QTest::newRow("a JPEG") << std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) << 1;
    QTest::newRow("channel above 255") << std::string("GIMP Palette\nName: x\n1 2 3 ok\n256 0 0 red\n") << 4;
    QTest::newRow("negative channel") << std::string("GIMP Palette\n-1 0 0\n") << 2;
    QTest::newRow("two channels") << std::string("GIMP Palette\n#\n1 2\n") << 3;
    QTest::newRow("channel with letters") << std::string("GIMP Palette\n12abc 0 0\n") << 2;
    QTest::newRow("hex code row") << std::string("GIMP Palette\n#ffffff\nffffff\n") << 3;
    QTest::newRow("a huge number") << std::string("GIMP Palette\n99999999999999999999 0 0\n") << 2;
    QTest::newRow("NUL inside") << std::string("GIMP Palette\n1 2 3 a\0b\n", 22) << 2;
    QTest::newRow("bad columns") << std::string("GIMP Palette\nColumns: many\n") << 2;
    // The long line would pass as a comment, so only the size of the file, 13 bytes over the
    // limit, can get it refused.
    QTest::newRow("larger than the limit")
        << ("GIMP Palette\n" + std::string(core::maxPaletteFileBytes, '#')) << 0;
    std::string many = "GIMP Palette\n";
    for (std::size_t i = 0; i <= core::maxPaletteColors; ++i)
        many += "1 2 3\n";
    QTest::newRow("more colors than the limit") << many << int(core::maxPaletteColors) + 2;
}

void tst_PaletteFile::refusesBadFiles()
{
    QFETCH(std::string, file);
    QFETCH(int, line);
    const core::GplReading r = core::readGpl(file);
    QVERIFY(!r.ok());
    QCOMPARE(r.errorLine, line);
    // Nothing half read is handed on.
    QVERIFY(r.colors.empty());
    QVERIFY(r.name.empty());
}

// Random bytes after the header: a reading either fails with a line number
// inside the file or gives names that are valid UTF-8 with no control character.
void tst_PaletteFile::anyBytesAreSafe()
{
    // A fixed seed gives the same files on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits by definition.
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 2000; ++round) {
        std::string file = "GIMP Palette\n";
        const int length = int(next() % 200);
        for (int i = 0; i < length; ++i) {
            // The top byte is used because the low bits of such a generator repeat after short
            // periods.
            const auto r = next() >> 24;
            // A quarter of the bytes come from blanks, digits and line ends, so that some lines
            // get as far as being read as colors; r = 13 picks index 1, the digit 0. Values from
            // 64 up go in as they are.
            file += r < 64 ? char(" 0123456789\n"[r % 12]) : char(r);
        }
        const core::GplReading reading = core::readGpl(file);
        if (!reading.ok()) {
            QVERIFY(reading.errorLine >= 2);
            continue;
        }
        for (const PaletteEntry &e : reading.colors) {
            const QString name = QString::fromStdString(e.name);
            // Decoding puts U+FFFD in place of broken sequences, so a name with any would come
            // back as different bytes.
            QCOMPARE(name.toUtf8().toStdString(), e.name); // valid UTF-8
            for (const QChar c : name)
                QVERIFY(c.category() != QChar::Other_Control);
            QVERIFY(e.name.size() <= core::maxNameBytes);
        }
    }
}

// Debian's gimp-data palettes: each reads whole, with every row of the file.
void tst_PaletteFile::realGimpPalettes()
{
    const QDir dir(QStringLiteral("/usr/share/gimp/2.0/palettes"));
    const QStringList files = dir.entryList({QStringLiteral("*.gpl")}, QDir::Files);
    // A missing directory also lists as empty, so machines without these palettes skip the test
    // instead of failing it.
    if (files.isEmpty())
        QSKIP("skipped: needs gimp-data (GIMP's palettes)");
    // Counts color rows independently of the reader: three numbers at the start of a line.
    // Comments start with # and do not match, and a carriage return at the end does no harm.
    static const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+\\d+"));
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const core::GplReading r = core::readGpl(bytes.toStdString());
        QVERIFY2(r.ok(), qPrintable(name + QStringLiteral(": ") + QString::fromStdString(r.error)));
        QVERIFY2(!r.name.empty(), qPrintable(name));
        std::size_t rows = 0;
        for (const QByteArray &line : bytes.split('\n'))
            rows += row.match(QString::fromUtf8(line)).hasMatch();
        QCOMPARE(r.colors.size(), rows);
        // Written and read again, the same palette.
        const core::GplReading again = core::readGpl(core::writeGpl(r.name, r.colors));
        QVERIFY(again.ok());
        QCOMPARE(again.name, r.name);
        QVERIFY(again.colors == r.colors);
    }
}

void tst_PaletteFile::cssNamesAreValidAndUnique_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("css");

    QTest::newRow("plain") << QStringList{"Brand Blue", "text", "Link (hover)"}
                           << QStringList{"brand-blue", "text", "link-hover"};
    // The number is the color's place in the palette, not a count of the unnamed ones; the last
    // row shows it, where the second color starts from color-2.
    QTest::newRow("unnamed are counted") << QStringList{"", "", "x"} << QStringList{"color-1", "color-2", "x"};
    // Lowercasing and dropping symbols makes the first three equal. The fourth asks for red-2,
    // which is already given out, and so gets a number of its own: red-2-2.
    QTest::newRow("clashes get numbers") << QStringList{"Red", "red", "RED!", "red-2"}
                                         << QStringList{"red", "red-2", "red-3", "red-2-2"};
    QTest::newRow("leading digit") << QStringList{"50", "100 gray"} << QStringList{"c-50", "c-100-gray"};
    QTest::newRow("only symbols and letters outside ASCII")
        << QStringList{"\u00E6\u00F8\u00E5", "--", "\U0001F600"} << QStringList{"color-1", "color-2", "color-3"};
    QTest::newRow("a name that is a counted one") << QStringList{"color-2", ""} << QStringList{"color-2", "color-2-2"};
}

void tst_PaletteFile::cssNamesAreValidAndUnique()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, css);
    std::vector<PaletteEntry> colors;
    // The colors are all the same, so only the names can decide the result.
    for (const QString &n : names)
        colors.push_back({0, n.toStdString()});
    QStringList got;
    for (const std::string &n : core::cssNames(colors))
        got << QString::fromStdString(n);
    QCOMPARE(got, css);
}

// Every export gives back the same 8-bit colors: the GIMP palette through
// its reader, every CSS code through the CSS color reader, the tokens'
// components as fractions of 255 and their hex.
void tst_PaletteFile::exportsReadBack()
{
    const auto colors = sample();

    const core::GplReading gpl = core::readGpl(core::writeGpl("Sample \"one\"\nline", colors));
    QVERIFY(gpl.ok());
    // A palette name has one line in the file, so the line break is written as a blank; otherwise
    // the rest would be read as a row.
    QCOMPARE(gpl.name, std::string("Sample \"one\" line"));
    QCOMPARE(gpl.colors.size(), colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        QCOMPARE(gpl.colors[i].color, colors[i].color);
        QCOMPARE(gpl.colors[i].name, colors[i].name);
    }

    const auto expected = core::cssNames(colors);
    // Both formats declare custom properties, so one loop checks them; they differ in the prefix
    // before the shared name.
    for (const auto &[what, text, prefix] :
         {std::tuple{"css", core::writeCss(colors), QString()},
          std::tuple{"tailwind", core::writeTailwind(colors), QStringLiteral("color-")}}) {
        QStringList names;
        const auto values = declaredValues(text, &names);
        QCOMPARE(values.size(), colors.size());
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // parseColor gives an optional, so a code it cannot read fails here as a mismatch.
            QCOMPARE(core::parseColor(values[i]), std::optional(colors[i].color));
            QCOMPARE(names[qsizetype(i)], prefix + QString::fromStdString(expected[i]));
        }
        // The @theme block belongs to Tailwind, so the plain CSS must not contain it.
        QVERIFY2(text.find("@theme") == std::string::npos || std::string(what) == "tailwind", what);
    }

    // Skipping empty parts drops the piece after the last line end, which would otherwise count as
    // a color.
    const QStringList lines = QString::fromStdString(core::writeText(colors)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), qsizetype(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i)
        QCOMPARE(core::parseColor(lines[qsizetype(i)].toStdString()), std::optional(colors[i].color));
}

void tst_PaletteFile::tokensAreDesignTokens()
{
    const auto colors = sample();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(core::writeTokens(colors)), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject tokens = doc.object();
    const auto names = core::cssNames(colors);
    // Keys of a JSON object are unique, so two colors under one name would leave fewer tokens than
    // colors.
    QCOMPARE(tokens.size(), qsizetype(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const QJsonObject token = tokens.value(QString::fromStdString(names[i])).toObject();
        QCOMPARE(token.value(QStringLiteral("$type")).toString(), QStringLiteral("color"));
        const QJsonObject value = token.value(QStringLiteral("$value")).toObject();
        QCOMPARE(value.value(QStringLiteral("colorSpace")).toString(), QStringLiteral("srgb"));
        const QJsonArray c = value.value(QStringLiteral("components")).toArray();
        QCOMPARE(c.size(), 3);
        const int channels[] = {core::redOf(colors[i].color), core::greenOf(colors[i].color), core::blueOf(colors[i].color)};
        for (int k = 0; k < 3; ++k) {
            const double f = c[k].toDouble();
            // Bounds the fraction itself, since rounding alone would let a value slightly above 1
            // pass as 255.
            QVERIFY(f >= 0 && f <= 1);
            // A reader that rounds and one that cuts both get the channel back.
            QCOMPARE(int(std::lround(f * 255)), channels[k]);
            // Cutting needs a fraction that is never written too low. For channel 1, 0.0039 * 255
            // = 0.9945 rounds to 1 but cuts to 0, while 0.003922 * 255 = 1.00011 gives 1 both
            // ways.
            QCOMPARE(int(std::floor(f * 255)), channels[k]);
        }
        QCOMPARE(core::parseColor(value.value(QStringLiteral("hex")).toString().toStdString()),
                 std::optional(colors[i].color));
        QCOMPARE(token.value(QStringLiteral("$description")).toString().toStdString(), colors[i].name);
    }
    // No colors still make a valid JSON document, an empty object.
    QCOMPARE(core::writeTokens({}), std::string("{}\n"));
}

// Runs the slots without creating an application object; the checks here need no event loop.
QTEST_APPLESS_MAIN(tst_PaletteFile)
#include "tst_palettefile.moc"
