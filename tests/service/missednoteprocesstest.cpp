// The desktop note of an alarm missed while the service was off goes once the alarm is
// answered in Tavix's home: the installed programs on a private X server and bus, the
// desktop's notification service a stand-in that keeps what it is asked.
#include "AlarmRoad.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"
#include "TavixDesktop.h"

#include <QTest>

namespace {

const int Timeout = TavixDesktop::Timeout;
const QDateTime Start(QDate(2027, 2, 12), QTime(9, 0), Qt::UTC);
const QString Missed = QStringLiteral("A reminder was triggered while Tavix's background service was off");
// On the screen: the home's first row under MISSED, and Disable Alarm in the popup it opens.
const QPoint MissedRow(700, 131);
const QPoint DisableAlarm(206, 262);

} // namespace

class MissedNoteProcessTest : public QObject
{
    Q_OBJECT

    AlarmRoad road;
    const TavixDesktop& desktop = road.desktop();

    // The desktop's id of the note that tells of the missed alarm (ids count up from 1 with
    // each new note), or 0 before it came.
    quint32 missedNoteId() const
    {
        quint32 id = 0;
        for (const FakeDBusService::Call& call : road.notes().calls()) {
            if (call.member != QLatin1String("Notify") || call.arguments.value(1) != QLatin1String("0"))
                continue;
            ++id;
            if (call.arguments.value(4).startsWith(Missed))
                return id;
        }
        return 0;
    }

    bool withdrawn(quint32 id) const
    {
        for (const FakeDBusService::Call& call : road.notes().calls()) {
            if (call.member == QLatin1String("CloseNotification") && call.arguments.value(0) == QString::number(id))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase() { QVERIFY2(road.start(), qPrintable(road.errorText())); }

    void shouldWithdrawTheMissedNoteWhenItsAlarmIsAnsweredInTheHome()
    {
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Pay the rent"), Start.addSecs(-3600), 0}});
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, road.environment(user, Start, true)), qPrintable(tavix.log()));
        // Tavix starts the service, which tells of the alarm it missed.
        QVERIFY2(QTest::qWaitFor([&] { return missedNoteId() != 0; }, 2 * Timeout), qPrintable(tavix.log()));
        const quint32 note = missedNoteId();
        QVERIFY(!withdrawn(note));

        // Home → the MISSED row → Disable Alarm.
        const QString home = desktop.home();
        bool answered = false;
        for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
            desktop.x().clickScreen(MissedRow);
            QTest::qWait(1500);
            QVERIFY(desktop.screenshot(QStringLiteral("running/MissedNote-popup.png")));
            desktop.x().clickScreen(DisableAlarm);
            answered = QTest::qWaitFor(
                [&] { return StoreProbe::cell(user.store(), "SELECT is_active FROM ALARM").toInt() == 0; }, 5000);
        }
        QVERIFY2(answered, qPrintable(tavix.log()));
        QVERIFY2(QTest::qWaitFor([&] { return withdrawn(note); }, Timeout), qPrintable(tavix.log()));
        QVERIFY(desktop.exitTavix(tavix));
    }
};

QTEST_GUILESS_MAIN(MissedNoteProcessTest)
#include "missednoteprocesstest.moc"
