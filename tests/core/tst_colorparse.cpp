/*
 * Feeds texts to the color parser and compares the color number, or -1 for a refusal, with what
 * CSS rules or Qt's own color table say. One slot runs a table of single cases; the others sweep
 * the whole name table, every two-digit channel value in hex, and texts with bytes that are not
 * ASCII letters. All of them go through the helper parsed(). The sweeps lean on each other: the
 * test of the table proves that names are lower-case a to z, and the case test relies on that when
 * it makes capitals by arithmetic.
 */
#include "core/colorparse.h"

#include <QColor>
#include <QStringList>
#include <QTest>

#include <set>
#include <string>

// Lets std::string be a column type of the data table, so that rows hand the parser their bytes
// without a detour through QString.
Q_DECLARE_METATYPE(std::string)

namespace {

// -1 for "not a color", else the color number.
int parsed(const std::string &text)
{
    const auto c = core::parseColor(text);
    // Color numbers run from 0 to 0xFFFFFF, so -1 can't be mistaken for one.
    return c ? *c : -1;
}

} // namespace

class tst_ColorParse : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void namedColorTableIsTheCssList();
    void everyNameInAnyCase();
    void everyChannelValueInHex();
    void textWithNulAndHighBytes();
};

void tst_ColorParse::forms_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<int>("expected");

    const int orange = core::colorNumber(255, 165, 0);
    // The short form repeats each digit: F, 8, 0 become FF, 88, 00. Green is therefore 0x88 = 136
    // here, not the 128 of #FF8000.
    const int fromF80 = core::colorNumber(0xFF, 0x88, 0x00);

    // Hex codes.
    QTest::newRow("#RRGGBB") << std::string("#FF8000") << core::colorNumber(255, 128, 0);
    QTest::newRow("#rrggbb lower case") << std::string("#ff8000") << core::colorNumber(255, 128, 0);
    QTest::newRow("#RrGgBb mixed case") << std::string("#fF80aB") << core::colorNumber(255, 128, 0xAB);
    QTest::newRow("red first, blue last") << std::string("#000001") << core::colorNumber(0, 0, 1);
    QTest::newRow("RRGGBB without #") << std::string("0080ff") << core::colorNumber(0, 128, 255);
    QTest::newRow("#RGB doubles digits") << std::string("#F80") << fromF80;
    QTest::newRow("#rgb lower case") << std::string("#f80") << fromF80;
    QTest::newRow("black and white") << std::string("#000000") << 0;
    QTest::newRow("#FFF") << std::string("#FFF") << 0xFFFFFF;
    QTest::newRow("blanks around") << std::string(" \t#FF8000\r\n") << core::colorNumber(255, 128, 0);
    QTest::newRow("bare hex with newline") << std::string("FF8000\n") << core::colorNumber(255, 128, 0);

    // Without # the six-digit form is taken, as 0080ff above, but a text of three hex letters is
    // not.
    QTest::newRow("RGB without # is not taken") << std::string("abc") << -1;
    QTest::newRow("# alone") << std::string("#") << -1;
    // The fourth digit is alpha. It must be a legal digit but has no part in the color number, so
    // F, 8, 0 decide the result.
    QTest::newRow("four digits: #RGBA") << std::string("#F800") << fromF80;
    QTest::newRow("five digits") << std::string("#FF800") << -1;
    QTest::newRow("seven digits") << std::string("#FF80001") << -1;
    QTest::newRow("alpha #RRGGBBAA") << std::string("#FF8000FF") << core::colorNumber(255, 128, 0);
    QTest::newRow("not hex") << std::string("#GG8000") << -1;
    QTest::newRow("bare not hex") << std::string("FF80GG") << -1;
    QTest::newRow("blank after #") << std::string("# FF8000") << -1;
    QTest::newRow("blank inside") << std::string("#FF 8000") << -1;
    QTest::newRow("two #") << std::string("##FF8000") << -1;
    QTest::newRow("0x prefix") << std::string("0xFF8000") << -1;
    QTest::newRow("VB literal") << std::string("&H80FF&") << -1;

    // rgb().
    QTest::newRow("rgb numbers") << std::string("rgb(255, 128, 0)") << core::colorNumber(255, 128, 0);
    QTest::newRow("rgb no blanks") << std::string("rgb(1,2,3)") << core::colorNumber(1, 2, 3);
    QTest::newRow("rgb many blanks") << std::string("  rgb(  1 ,\t2 ,\n3  )  ") << core::colorNumber(1, 2, 3);
    QTest::newRow("RGB upper case") << std::string("RGB(0,0,255)") << core::colorNumber(0, 0, 255);
    QTest::newRow("rgb leading zeros") << std::string("rgb(007, 0255, 00)") << core::colorNumber(7, 255, 0);
    QTest::newRow("rgb range ends") << std::string("rgb(0, 255, 0)") << core::colorNumber(0, 255, 0);
    // 50% of 255 is 127.5, and a half rounds up to 128.
    QTest::newRow("rgb percentages") << std::string("rgb(100%, 50%, 0%)") << core::colorNumber(255, 128, 0);
    QTest::newRow("rgb 20% is 51") << std::string("rgb(20%,20%,20%)") << core::colorNumber(51, 51, 51);
    // The rows sit on both sides of a half: 0.2% is 0.51 and gives 1, 0.19% is 0.4845 and gives 0,
    // 99.9% is 254.745 and gives 255.
    QTest::newRow("rgb fraction rounds half up") << std::string("rgb(0.2%, 0.19%, 99.9%)")
                                                 << core::colorNumber(1, 0, 255);
    QTest::newRow("rgb fraction without whole") << std::string("rgb(.5%, 0%, 0%)") << core::colorNumber(1, 0, 0);
    QTest::newRow("rgb long fraction") << std::string("rgb(99.99999999999%, 0%, 0%)")
                                       << core::colorNumber(255, 0, 0);

    QTest::newRow("rgb 256 clamped") << std::string("rgb(256, 0, 0)") << core::colorNumber(255, 0, 0);
    // 23 digits don't fit a 64-bit integer. The value has to end at 255 and must neither wrap
    // round nor be refused.
    QTest::newRow("rgb huge number clamped") << std::string("rgb(99999999999999999999999, 0, 0)")
                                             << core::colorNumber(255, 0, 0);
    QTest::newRow("rgb 101% clamped") << std::string("rgb(101%, 0%, 0%)") << core::colorNumber(255, 0, 0);
    QTest::newRow("rgb 100.1% clamped") << std::string("rgb(100.1%, 0%, 0%)") << core::colorNumber(255, 0, 0);
    QTest::newRow("rgb negative clamped") << std::string("rgb(-1, 9, 0)") << core::colorNumber(0, 9, 0);
    QTest::newRow("rgb plus sign") << std::string("rgb(+1, 0, 0)") << core::colorNumber(1, 0, 0);
    QTest::newRow("rgb fraction of a number rounds") << std::string("rgb(12.5, 0, 0)") << core::colorNumber(13, 0, 0);
    // Between commas the three values must be of one kind, all numbers or all percentages.
    QTest::newRow("rgb numbers and percentages mixed") << std::string("rgb(255, 50%, 0)") << -1;
    QTest::newRow("rgb two values") << std::string("rgb(1, 2)") << -1;
    QTest::newRow("rgb fourth value is alpha") << std::string("rgb(1, 2, 3, 4)") << core::colorNumber(1, 2, 3);
    QTest::newRow("rgb empty value") << std::string("rgb(1, , 3)") << -1;
    QTest::newRow("rgb trailing comma") << std::string("rgb(1, 2, 3,)") << -1;
    QTest::newRow("rgb blanks between values") << std::string("rgb(1 2 3)") << core::colorNumber(1, 2, 3);
    // The blank splits 2 and 55 into two values, and a form that has commas can't also separate by
    // blanks.
    QTest::newRow("rgb blank inside a value") << std::string("rgb(2 55, 0, 0)") << -1;
    QTest::newRow("rgb lone %") << std::string("rgb(%, 0%, 0%)") << -1;
    QTest::newRow("rgb dot without digits") << std::string("rgb(1.%, 0%, 0%)") << -1;
    // The end of the text closes an open parenthesis, as CSS has it. The next row shows that this
    // doesn't excuse extra words before the end.
    QTest::newRow("rgb without ) at the end") << std::string("rgb(1, 2, 3") << core::colorNumber(1, 2, 3);
    QTest::newRow("rgb without ) and more") << std::string("rgb(1, 2, 3 x") << -1;
    QTest::newRow("rgb text after )") << std::string("rgb(1, 2, 3) x") << -1;
    // In CSS a function's name and its parenthesis must touch; with a blank between them rgb is a
    // mere word.
    QTest::newRow("rgb blank before (") << std::string("rgb (1, 2, 3)") << -1;
    QTest::newRow("rgba") << std::string("rgba(1, 2, 3, 1)") << core::colorNumber(1, 2, 3);
    QTest::newRow("rgb empty") << std::string("rgb()") << -1;
    QTest::newRow("rgb( alone") << std::string("rgb(") << -1;

    // Names.
    QTest::newRow("orange") << std::string("orange") << orange;
    QTest::newRow("ORANGE") << std::string("ORANGE") << orange;
    QTest::newRow("Orange with blanks") << std::string("  Orange\n") << orange;
    QTest::newRow("rebeccapurple") << std::string("rebeccapurple") << core::colorNumber(0x66, 0x33, 0x99);
    QTest::newRow("grey and gray alike") << std::string("DarkSlateGrey") << core::colorNumber(0x2F, 0x4F, 0x4F);
    QTest::newRow("longest name") << std::string("lightgoldenrodyellow") << core::colorNumber(0xFA, 0xFA, 0xD2);
    QTest::newRow("first name") << std::string("aliceblue") << core::colorNumber(0xF0, 0xF8, 0xFF);
    QTest::newRow("last name") << std::string("yellowgreen") << core::colorNumber(0x9A, 0xCD, 0x32);

    QTest::newRow("transparent") << std::string("transparent") << -1;
    QTest::newRow("currentcolor") << std::string("currentcolor") << -1;
    QTest::newRow("blank inside a name") << std::string("dark red") << -1;
    QTest::newRow("name with #") << std::string("#red") << -1;
    QTest::newRow("name prefix") << std::string("oran") << -1;
    QTest::newRow("name and more") << std::string("orangered2") << -1;
    // One letter more than the 20 of the longest name, so a lookup that cut its input to that
    // length would wrongly find a color.
    QTest::newRow("longer than any name") << std::string("lightgoldenrodyellowx") << -1;
    QTest::newRow("word") << std::string("hello") << -1;

    // Nothing.
    QTest::newRow("empty") << std::string() << -1;
    QTest::newRow("blanks only") << std::string(" \t\r\n") << -1;
}

void tst_ColorParse::forms()
{
    QFETCH(std::string, text);
    QFETCH(int, expected);
    QCOMPARE(parsed(text), expected);
}

// Checks the table's form: its size, order, letters and the pairs of spellings. Most of the color
// values are compared with Qt's in everyNameInAnyCase.
void tst_ColorParse::namedColorTableIsTheCssList()
{
    const auto table = core::namedColors();
    // CSS Color 4 names 148 colors: the 147 of SVG 1.1 and rebeccapurple.
    QCOMPARE(table.size(), std::size_t(148));
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Strictly less, so equal neighbors fail as well as names out of order. A search that
        // halves the table depends on this order.
        if (i > 0)
            QVERIFY2(table[i - 1].name < table[i].name, table[i].name.data());
        QVERIFY(seen.insert(table[i].name).second);
        for (char c : table[i].name)
            QVERIFY2(c >= 'a' && c <= 'z', table[i].name.data());
    }
    // Every spelling with "gray" has its twin with "grey" and the same color.
    int grays = 0;
    for (const auto &c : table) {
        std::string name(c.name);
        const auto at = name.find("gray");
        if (at == std::string::npos)
            continue;
        ++grays;
        // Both spellings have four letters, so the replacement leaves the rest of the name in
        // place: darkslategray becomes darkslategrey.
        name.replace(at, 4, "grey");
        QCOMPARE(parsed(name), parsed(std::string(c.name)));
    }
    QCOMPARE(grays, 7);
    // The sixteen colors of HTML 4 keep their values.
    QCOMPARE(parsed("silver"), core::colorNumber(0xC0, 0xC0, 0xC0));
    QCOMPARE(parsed("gray"), core::colorNumber(0x80, 0x80, 0x80));
    QCOMPARE(parsed("maroon"), core::colorNumber(0x80, 0, 0));
    QCOMPARE(parsed("green"), core::colorNumber(0, 0x80, 0));
    QCOMPARE(parsed("lime"), core::colorNumber(0, 0xFF, 0));
    QCOMPARE(parsed("navy"), core::colorNumber(0, 0, 0x80));
    QCOMPARE(parsed("fuchsia"), parsed("magenta"));
    QCOMPARE(parsed("aqua"), parsed("cyan"));
}

// Each name, in lower and upper case, gives the color Qt's own table of the
// SVG names gives it, so that a wrong row in the program's table shows; Qt
// has no rebeccapurple, which CSS Color 4 defines as #663399. Every name Qt
// knows is in the table as well.
void tst_ColorParse::everyNameInAnyCase()
{
    QStringList notInQt;
    for (const auto &c : core::namedColors()) {
        std::string name(c.name);
        const QString qtName = QString::fromStdString(name);
        // The value for a name Qt doesn't know. Every such name is noted in notInQt, and the check
        // after the loop allows rebeccapurple alone, so no other name can pass by means of this
        // default.
        int expected = core::colorNumber(0x66, 0x33, 0x99);
        if (QColor::isValidColorName(qtName)) {
            const QColor q = QColor::fromString(qtName);
            expected = core::colorNumber(q.red(), q.green(), q.blue());
        } else {
            notInQt << qtName;
        }
        QCOMPARE(parsed(name), expected);
        // The shift by 'A' - 'a' is right for the letters a to z and nothing else;
        // namedColorTableIsTheCssList makes sure there is nothing else.
        for (char &ch : name)
            ch = static_cast<char>(ch - 'a' + 'A');
        QCOMPARE(parsed(name), expected);
    }
    QCOMPARE(notInQt, QStringList{QStringLiteral("rebeccapurple")});

    for (const QString &name : QColor::colorNames()) {
        // Qt lists transparent among its names, but the parser refuses it because it has no color
        // number.
        if (name == QLatin1String("transparent"))
            continue;
        const QColor q = QColor::fromString(name);
        QCOMPARE(parsed(name.toStdString()), core::colorNumber(q.red(), q.green(), q.blue()));
    }
}

// Each channel's two digits in every value, in both cases, in both hex forms.
void tst_ColorParse::everyChannelValueInHex()
{
    static const char digits[] = "0123456789ABCDEF0123456789abcdef";
    for (int lowerCase = 0; lowerCase < 2; ++lowerCase) {
        // The first 16 characters hold the capital digits and the next 16 the small ones, so the
        // offset picks the case and d[0] to d[15] stay in range.
        const char *d = digits + 16 * lowerCase;
        for (int v = 0; v < 256; ++v) {
            // High digit first: v = 171 gives d[10] and d[11], the pair AB.
            const std::string pair{d[v >> 4], d[v & 15]};
            QCOMPARE(parsed("#" + pair + "0000"), core::colorNumber(v, 0, 0));
            QCOMPARE(parsed("00" + pair + "00"), core::colorNumber(0, v, 0));
            QCOMPARE(parsed("#0000" + pair), core::colorNumber(0, 0, v));
        }
        for (int v = 0; v < 16; ++v) {
            const std::string one{d[v]};
            // Doubling a digit v means 16 * v + v = 17 * v, so F gives 255 and the 16 digits
            // spread evenly from 0 to 255.
            QCOMPARE(parsed("#" + one + "00"), core::colorNumber(17 * v, 0, 0));
            QCOMPARE(parsed("#0" + one + "0"), core::colorNumber(0, 17 * v, 0));
            QCOMPARE(parsed("#00" + one), core::colorNumber(0, 0, 17 * v));
        }
    }
}

// The clipboard can hold any bytes: a NUL or a byte above 127 ends no scan early
// and matches no letter.
void tst_ColorParse::textWithNulAndHighBytes()
{
    // The length is given because a std::string made from a bare literal stops at the first NUL,
    // and the case would shrink to plain #FF0000.
    QCOMPARE(parsed(std::string("#FF0000\0", 8)), -1);
    QCOMPARE(parsed(std::string("red\0", 4)), -1);
    QCOMPARE(parsed(std::string("rgb(1,\0 2,3)", 12)), -1);
    // The literal is split in two because a hex escape takes all hex digits that follow, and the d
    // would join A9.
    QCOMPARE(parsed("r\xC3\xA9" "d"), -1);
    // C2 A0 is a no-break space in UTF-8. It isn't trimmed like the blanks of ASCII.
    QCOMPARE(parsed("\xC2\xA0red"), -1);
    // #FF00 alone would be a valid four-digit code, so the last byte must count as part of the
    // text.
    QCOMPARE(parsed("#FF00\xFF"), -1);
}

QTEST_APPLESS_MAIN(tst_ColorParse)
#include "tst_colorparse.moc"
