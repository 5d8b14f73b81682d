/*
 * Checks how a number of seconds is put into words, and how the dialog for adding an interval
 * turns two picked rows into seconds. Both tests are driven by tables whose rows sit at the edges
 * of the units. The dialog is worked through its boxes and its button, and its answer is read from
 * the signal it sends.
 */
#include "AlarmIntervalAddDialog.h"
#include "AlarmIntervalText.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class AlarmIntervalTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldNameAnIntervalInItsLargestUnit_data()
    {
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QString>("text");
        // The largest unit that fits names the interval and the remainder is dropped: 3599 seconds
        // read as 59 mins, and ten days as 1 week, the three days over unsaid.
        QTest::newRow("nothing") << 0u << "0 secs";
        QTest::newRow("a second") << 1u << "1 sec";
        QTest::newRow("under a minute") << 59u << "59 secs";
        QTest::newRow("a minute") << 60u << "1 min";
        QTest::newRow("under an hour") << 3599u << "59 mins";
        QTest::newRow("an hour") << 3600u << "1 hour";
        QTest::newRow("under a day") << 86399u << "23 hours";
        QTest::newRow("a day") << 86400u << "1 day";
        QTest::newRow("under a week") << 604799u << "6 days";
        QTest::newRow("a week") << 604800u << "1 week";
        QTest::newRow("ten days") << 864000u << "1 week";
        QTest::newRow("two weeks") << 1209600u << "2 weeks";
    }

    void shouldNameAnIntervalInItsLargestUnit()
    {
        QFETCH(uint, seconds);
        QFETCH(QString, text);
        QCOMPARE(alarmIntervalText(seconds), text);
    }

    void shouldReportTheChosenIntervalInSeconds_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("seconds");
        // Both columns are rows counted from 0, so the number is one more than its row: row 11
        // with days gives 12 × 86400 = 1036800.
        QTest::newRow("first choice") << 0 << 0 << 60;
        QTest::newRow("one hour") << 0 << 1 << 3600;
        QTest::newRow("twelve days") << 11 << 2 << 1036800;
        QTest::newRow("the largest") << 99 << 3 << 60480000;
    }

    void shouldReportTheChosenIntervalInSeconds()
    {
        QFETCH(int, value);
        QFETCH(int, unit);
        QFETCH(int, seconds);
        // Declared before the dialog so that it is destroyed after it; the other way round the
        // parent would delete a child that lives on the stack.
        QWidget screen;
        AlarmIntervalAddDialog dialog(&screen);
        QSignalSpy reported(&dialog, &AlarmIntervalAddDialog::newInterval);
        auto* values = dialog.findChild<QComboBox*>(QStringLiteral("valueBox"));
        auto* units = dialog.findChild<QComboBox*>(QStringLiteral("unitBox"));
        QCOMPARE(values->count(), 100);
        QCOMPARE(values->currentText(), QStringLiteral("1"));
        QCOMPARE(units->currentText(), QStringLiteral("mins"));
        values->setCurrentIndex(value);
        units->setCurrentIndex(unit);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first().first().toInt(), seconds);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(AlarmIntervalTest)
#include "alarmintervaltest.moc"
