/*
 * Checks that the volume level texts keep their order and that the build time is a valid local
 * time, 2024 or later, equal on a second call.
 */
#include "SharedConstants.h"

#include <QTest>

class SharedConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldNameVolumeLevelsInOrder()
    {
        QCOMPARE(volumeLevelTexts(), (QStringList{"Quiet", "Normal", "Loud", "Very loud"}));
    }

    void shouldGiveTheSameBuildTimeOnEveryCall()
    {
        const QDateTime first = buildDateTime();
        QVERIFY(first.isValid());
        QCOMPARE(first.timeSpec(), Qt::LocalTime);
        QCOMPARE(buildDateTime(), first);
        QVERIFY(first.date().year() >= 2024);
    }
};

QTEST_GUILESS_MAIN(SharedConstantsTest)
#include "sharedconstantstest.moc"
