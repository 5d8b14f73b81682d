// A failure the user must act on: told once when it starts and once when it ends, logged
// once an hour at most per cause while it lasts, whatever the number of failed attempts.
#include "Clock.h"
#include "FailureNotice.h"
#include "LogCapture.h"

#include <QTest>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 3, 1), QTime(10, 0), Qt::UTC);
const QString Disk = QStringLiteral("full disk");
const QString Lock = QStringLiteral("settings lock");

} // namespace

class FailureNoticeTest : public QObject
{
    Q_OBJECT

private:
    QStringList told;

private slots:
    void init()
    {
        told.clear();
        FailureNotice::setTeller([this](const QString& text) { told << text; });
        Clock::setFixed(Start);
    }

    void cleanup()
    {
        FailureNotice::ended(Disk, QString());
        FailureNotice::ended(Lock, QString());
        FailureNotice::setTeller(nullptr);
        Clock::setFixed(QDateTime());
    }

    // A save that fails every few seconds for two hours and then works again: the user is
    // told twice, the log holds a line at the start, one an hour (with the count held back)
    // and one at the end.
    void shouldTellOnceAtStartAndEndAndLogOnceAnHour()
    {
        LogCapture log;
        for (int second = 0; second <= 2 * 3600; second += 5) {
            Clock::setFixed(Start.addSecs(second));
            FailureNotice::failed(Disk, "The disk is full: Tavix cannot save.", "Saving failed: disk full");
        }
        QVERIFY(FailureNotice::isFailing(Disk));
        FailureNotice::ended(Disk, "Tavix saves again.");
        FailureNotice::ended(Disk, "Tavix saves again.");
        QVERIFY(!FailureNotice::isFailing(Disk));
        QCOMPARE(told, (QStringList{"The disk is full: Tavix cannot save.", "Tavix saves again."}));
        const QStringList lines = log.plainLines();
        QCOMPARE(lines.filter("Saving failed: disk full").size(), 3);
        QVERIFY2(!lines.filter("Saving failed: disk full (still; 719 more times").isEmpty(), qPrintable(lines.join('\n')));
        QCOMPARE(lines.filter("Tavix saves again.").size(), 1);
    }

    // Causes are told apart: one that ends leaves the other failing; one that starts again
    // after its end is told again.
    void shouldKeepEachCauseApart()
    {
        LogCapture log;
        FailureNotice::failed(Disk, "disk told", "disk logged");
        FailureNotice::failed(Lock, "lock told", "lock logged");
        FailureNotice::failed(Lock, "lock told", "lock logged");
        FailureNotice::ended(Lock, "lock over");
        QVERIFY(FailureNotice::isFailing(Disk));
        FailureNotice::failed(Lock, "lock told", "lock logged");
        QCOMPARE(told, (QStringList{"disk told", "lock told", "lock over", "lock told"}));
        QCOMPARE(log.count("lock logged"), 2);
        QCOMPARE(log.count("disk logged"), 1);
    }
};

QTEST_GUILESS_MAIN(FailureNoticeTest)
#include "failurenoticetest.moc"
