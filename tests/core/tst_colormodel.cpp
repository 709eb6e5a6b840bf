/*
 * Checks the conversions between three channel values, one color number and two hex spellings,
 * first against rows worked out by hand and then against printf for all 2^24 colors. Qt Test runs
 * each private slot as a test, and a slot ending in _data first fills the table whose rows the
 * slot of the same stem fetches one by one. Data goes from channels to number, from number to
 * bgrHex text, and from that text through bytt to web order, so a row that fails early says
 * nothing about the later steps.
 */
#include "core/colormodel.h"

#include <QTest>

#include <cstdio>

class tst_ColorModel : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void channelText_data();
    void channelText();
    void byttOfShortAndOddTexts_data();
    void byttOfShortAndOddTexts();
    void everyColorAgainstPrintf();
};

void tst_ColorModel::workedExamples_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("bgr");
    QTest::addColumn<QString>("web");

    QTest::newRow("pure red") << 255 << 0 << 0 << 255 << "FF" << "FF0000";
    QTest::newRow("pure green") << 0 << 255 << 0 << 65280 << "FF00" << "00FF00";
    QTest::newRow("pure blue") << 0 << 0 << 255 << 16711680 << "FF0000" << "0000FF";
    QTest::newRow("black") << 0 << 0 << 0 << 0 << "0" << "000000";
    QTest::newRow("white") << 255 << 255 << 255 << 16777215 << "FFFFFF" << "FFFFFF";
    // Red sits in the low byte: 255 + 128 * 256 + 0 * 65536 = 33023, which is 80FF in hex. Leading
    // zeros are absent there, so bytt has to pad to 0080FF before it swaps the outer pairs and
    // gives FF8000.
    QTest::newRow("orange") << 255 << 128 << 0 << 33023 << "80FF" << "FF8000";
    QTest::newRow("dark red") << 15 << 0 << 0 << 15 << "F" << "0F0000";
    QTest::newRow("faint blue") << 0 << 0 << 1 << 65536 << "10000" << "000001";
}

void tst_ColorModel::workedExamples()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, number);
    QFETCH(QString, bgr);
    QFETCH(QString, web);

    const core::ColorNumber c = core::colorNumber(red, green, blue);
    QCOMPARE(c, number);
    const std::string hex = core::bgrHex(c);
    QCOMPARE(QString::fromStdString(hex), bgr);
    QCOMPARE(QString::fromStdString(core::bytt(hex)), web);
    QCOMPARE(core::redOf(c), red);
    QCOMPARE(core::greenOf(c), green);
    QCOMPARE(core::blueOf(c), blue);
}

void tst_ColorModel::channelText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("one digit") << 5 << "5";
    QTest::newRow("nine") << 9 << "9";
    QTest::newRow("two digits") << 10 << "10";
    QTest::newRow("top") << 255 << "255";
}

void tst_ColorModel::channelText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(core::channelText(value)), text);
}

void tst_ColorModel::byttOfShortAndOddTexts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("web");
    QTest::newRow("empty text becomes black") << "" << "000000";
    QTest::newRow("six characters only reorder") << "FF0000" << "0000FF";
    QTest::newRow("case is kept") << "ab" << "ab0000";
    // Padding gives 000xyz, and the pairs 00, 0x, yz come out in reverse order. Characters are
    // moved whatever they are.
    QTest::newRow("no digit check") << "xyz" << "yz0x00";
    QTest::newRow("inner blanks become zeros") << "1 2 3" << "030201";
    // The surplus is cut at the front: ABCDEF is left, and its pairs are then reversed.
    QTest::newRow("seven characters keep the last six") << "1ABCDEF" << "EFCDAB";
    QTest::newRow("far too long keeps the last six") << "0123456789ABCDEF" << "EFCDAB";
}

void tst_ColorModel::byttOfShortAndOddTexts()
{
    QFETCH(QString, input);
    QFETCH(QString, web);
    const std::string text = input.toStdString();
    const std::string result = core::bytt(text);
    QCOMPARE(QString::fromStdString(result), web);
    QCOMPARE(result.size(), std::size_t{6});
    QCOMPARE(QString::fromStdString(text), input); // the caller's text is left alone
}

// There are only 2^24 colors: check each against an independent formatter.
void tst_ColorModel::everyColorAgainstPrintf()
{
    char expectedBgr[16];
    char expectedWeb[16];
    for (int c = 0; c <= 0xFFFFFF; ++c) {
        // %X takes an unsigned int, hence the cast. Without a width it writes no leading zeros,
        // just as bgrHex must not.
        std::snprintf(expectedBgr, sizeof expectedBgr, "%X", static_cast<unsigned>(c));
        std::snprintf(expectedWeb, sizeof expectedWeb, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF,
                      (c >> 16) & 0xFF);
        const std::string bgr = core::bgrHex(c);
        // The message is built on a mismatch alone, which keeps 16 million rounds free of QString
        // work.
        if (bgr != expectedBgr)
            QFAIL(qPrintable(QStringLiteral("BGR hex of %1: %2").arg(c).arg(QString::fromStdString(bgr))));
        const std::string web = core::bytt(bgr);
        if (web != expectedWeb)
            QFAIL(qPrintable(QStringLiteral("web hex of %1: %2").arg(c).arg(QString::fromStdString(web))));
    }
}

QTEST_APPLESS_MAIN(tst_ColorModel)
#include "tst_colormodel.moc"
