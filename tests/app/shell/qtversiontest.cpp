/*
 * Checks that a version type orders its parts as numbers, converts to a number, a list, text and
 * debug output, and warns about a part it does not have. The ordering cases are rows of a table,
 * each put through all six comparison operators, so a new case takes one more row.
 */
#include "LogCapture.h"
#include "QtVersion.h"

#include <QTest>

class QtVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldCompareComponentsAsNumbers_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order"); // -1 less, 0 equal, 1 greater
        // As text "1.10.0" would sort before "1.2.3"; as numbers 2 is below 10, so the left is
        // less.
        QTest::newRow("minor as number") << "1.2.3" << "1.10.0" << -1;
        QTest::newRow("equal") << "4.7.0" << "4.7.0" << 0;
        QTest::newRow("patch") << "4.7.1" << "4.7.0" << 1;
        QTest::newRow("major wins") << "5.0.0" << "4.15.15" << 1;
    }

    void shouldCompareComponentsAsNumbers()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);
        // The Latin-1 bytes live only until the end of this statement.
        const QtVersion a(left.toLatin1().constData());
        const QtVersion b(right.toLatin1().constData());
        QCOMPARE(a < b, order < 0);
        QCOMPARE(a == b, order == 0);
        QCOMPARE(a > b, order > 0);
        QCOMPARE(a != b, order != 0);
        QCOMPARE(a <= b, order <= 0);
        QCOMPARE(a >= b, order >= 0);
    }

    void shouldGiveTheVersionInQtsNumberForm()
    {
        QCOMPARE(QtVersion(4, 7, 0).toNumber(), 0x040700);
        // Each part is written in decimal and the whole read as hexadecimal.
        QCOMPARE(QtVersion("5.15.8").toNumber(), 0x051508);
        QCOMPARE(QtVersion::compileVersion(), QtVersion(4, 7, 0));
        QCOMPARE(QtVersion::runtimeVersion().toString(), QString::fromLatin1(qVersion()));
        QCOMPARE(QtVersion(1, 2, 3).toList(), (QList<int>{1, 2, 3}));
    }

    void shouldWarnAboutAnInvalidComponent()
    {
        LogCapture log;
        const QtVersion version(5, 15, 8);
        QCOMPARE(version.component(1), 15);
        // Parts count from 0, so 3 is one past the last: it gives 0 and the warning.
        QCOMPARE(version.component(3), 0);
        QVERIFY(log.contains("[WARNING ] QtVersion: invalid Component"));
    }

    void shouldWriteItselfToTheDebugStream()
    {
        QString text;
        // The space before the quoted text shows that automatic spacing is on again after the
        // version.
        QDebug(&text) << QtVersion(4, 7, 0) << QString("next");
        QCOMPARE(text, QString("QtVersion(4, 7, 0) \"next\" "));
    }
};

QTEST_GUILESS_MAIN(QtVersionTest)
#include "qtversiontest.moc"
