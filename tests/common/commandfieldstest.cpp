// A command line that its sender ended by closing is taken only when nothing of it can
// have been cut away.
#include "CommandFields.h"

#include <QTest>

// Each data row hands one line to CommandFields::whole() and compares the verdict. No socket or
// service takes part.
class CommandFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldTakeOnlyACommandThatCarriesEveryField_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("whole");
        QTest::newRow("word of its own") << QByteArray("SHOW_MAIN_WINDOW") << true;
        QTest::newRow("alarm with a present-day time") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000") << true;
        QTest::newRow("alarm after other text") << QByteArray("x UPDATE_TODO_ALARM 7 12 1 0 1300000000") << true;
        // The digits 13 still form a valid number, so only the missing length shows the cut. The
        // full time 1300000000 has ten digits, and the next row loses just one of them and is
        // refused too.
        QTest::newRow("alarm time cut to two digits") << QByteArray("UPDATE_TODO_ALARM 1 1 0 1 13") << false;
        QTest::newRow("alarm time cut to nine digits") << QByteArray("UPDATE_TODO_ALARM 1 1 0 1 130000000") << false;
        QTest::newRow("alarm without its time") << QByteArray("UPDATE_TODO_ALARM 1 1 0 1") << false;
        QTest::newRow("alarm cut after the blank") << QByteArray("UPDATE_TODO_ALARM 1 1 0 1 ") << false;
        QTest::newRow("alarm word alone") << QByteArray("UPDATE_TODO_ALARM") << false;
        // A cut SHOW_MAIN_WINDOW passes here, because whole() refuses only alarm lines that lack
        // something. Words it doesn't know are not its concern.
        QTest::newRow("unknown line left to the reader") << QByteArray("SHOW_MAIN") << true;
    }

    void shouldTakeOnlyACommandThatCarriesEveryField()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, whole);
        QCOMPARE(CommandFields::whole(line), whole);
    }
};

QTEST_GUILESS_MAIN(CommandFieldsTest)
#include "commandfieldstest.moc"
