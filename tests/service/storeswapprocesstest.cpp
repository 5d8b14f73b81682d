// A store put in the place of the user's by rename (a sync tool, a restored backup) while
// the installed service runs, on a private X server and bus: the alarm that the new file
// holds rings, and Done lands in that file.
#include "ServiceDesktop.h"
#include "ServiceWorld.h"
#include "StoreProbe.h"
#include "StoredAlarm.h"

#include <cstdio>

using namespace Tavix;

namespace {

const QDateTime Start(QDate(2027, 1, 7), QTime(9, 0), Qt::UTC);
const char* const Restored = "Restored from the backup";

} // namespace

class StoreSwapProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldRingAndAnswerTheAlarmOfAStorePutInThePlaceOfTheUsers()
    {
        ServiceDesktop desk;
        QVERIFY2(desk.start(ServiceWorld::StartTimeoutMs), qPrintable(desk.errorText()));
        ProgramUser user;
        StoredAlarm::write(user.store(), Start, {{QStringLiteral("Far ahead"), Start.addSecs(7200), 300}});
        ServiceWorld world(m_programs, user, desk.display(), Start);
        ProgramRun* service = world.startService();
        QVERIFY2(service->waitFor("TavixDaemon is running.", ServiceWorld::StartTimeoutMs), qPrintable(world.logs()));

        const QString restored = user.filePath(QStringLiteral("home/.tavix/restored.sqlite"));
        StoredAlarm::write(restored, world.now(), {{QLatin1String(Restored), world.now().addSecs(3), 300}});
        QCOMPARE(std::rename(qPrintable(restored), qPrintable(user.store())), 0);

        const QString window = world.x().waitForWindow("Tavix Alarm", ServiceWorld::StartTimeoutMs);
        QVERIFY2(!window.isEmpty(), qPrintable(world.logs()));
        // Done, tapped until the window goes: one just shown lets its first taps pass.
        QVERIFY(world.x().tapUntilGone(QStringLiteral("Tavix Alarm"), QPoint(655, 250), ServiceWorld::StartTimeoutMs));
        const QString done = QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE note = '%1'").arg(Restored);
        QTRY_COMPARE_WITH_TIMEOUT(StoreProbe::cell(user.store(), done).toInt(), 1, ServiceWorld::StartTimeoutMs);
        QVERIFY2(service->terminate(ServiceWorld::StartTimeoutMs) >= 0, qPrintable(world.logs()));
    }
};

QTEST_GUILESS_MAIN(StoreSwapProcessTest)
#include "storeswapprocesstest.moc"
