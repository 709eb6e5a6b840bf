#include <QTest>
class tst_ContrastCommand : public QObject { Q_OBJECT };
QTEST_MAIN(tst_ContrastCommand)
#include "tst_contrastcommand.moc"
