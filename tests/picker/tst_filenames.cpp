#include "ui/filenames.h"

#include <QTest>

class tst_FileNames : public QObject
{
    Q_OBJECT

private slots:
    void pathTextKeepsEveryByte_data();
    void pathTextKeepsEveryByte();
    void namesSortAsTheyRead();
};

void tst_FileNames::pathTextKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ascii") << QByteArray("/tmp/a b.jpg") << true;
    QTest::newRow("two-byte letters") << QByteArray("/bl\xC3\xA5" "b\xC3\xA6r.jpg") << true;
    QTest::newRow("four-byte emoji") << QByteArray("/\xF0\x9F\x8E\xA8.gif") << true;
    QTest::newRow("latin-1 byte") << QByteArray("/caf\xE9.jpg") << false;
    QTest::newRow("sequence cut short") << QByteArray("/x\xE2\x98.jpg") << false;
    QTest::newRow("overlong slash") << QByteArray("/\xC0\xAF.jpg") << false;
    QTest::newRow("encoded surrogate") << QByteArray("/\xED\xA0\x80.jpg") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("/\xF4\x90\x80\x80.jpg") << false;
    QTest::newRow("lone continuation") << QByteArray("/\x80.jpg") << false;
    QTest::newRow("0xFF at the end") << QByteArray("/x.jpg\xFF") << false;
}

void tst_FileNames::pathTextKeepsEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const QString text = ui::pathText(bytes);
    QCOMPARE(ui::pathBytes(text), bytes);
    if (utf8)
        QCOMPARE(text, QString::fromUtf8(bytes));
    else
        QVERIFY(text != QString::fromUtf8(bytes));
}

void tst_FileNames::namesSortAsTheyRead()
{
    QVERIFY(ui::nameLess("apple.jpg", "Banana.jpg"));
    QVERIFY(ui::nameLess("Apple.jpg", "banana.jpg"));
    QVERIFY(!ui::nameLess("banana.jpg", "Apple.jpg"));
    // Names that read alike still have an order, so the list is stable.
    QVERIFY(ui::nameLess("A.jpg", "a.jpg") != ui::nameLess("a.jpg", "A.jpg"));
}

QTEST_APPLESS_MAIN(tst_FileNames)
#include "tst_filenames.moc"
