// The service's notes of a failure the user must act on: the note of its end takes the
// place of the note of its start on the desktop, so that "alarms cannot ring" does not stay
// on screen beside "alarms ring again".
#include "FailureNotice.h"
#include "FakeDBusService.h"
#include "ShowSystemNote.h"

#include <QScopeGuard>
#include <QTest>

class FailureNoteTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldPutTheEndOfAFailureInThePlaceOfItsStart()
    {
        QScopedPointer<FakeDBusService> desktop(FakeDBusService::desktopNotifications());
        QVERIFY(desktop->start());
        Tavix::FailureNotice::setCauseTeller(&showFailureNote);
        const auto unset = qScopeGuard([] { Tavix::FailureNotice::setCauseTeller({}); });

        Tavix::FailureNotice::failed(QStringLiteral("store closed"), QStringLiteral("Tavix's alarms cannot ring."),
                                     QStringLiteral("closed"));
        Tavix::FailureNotice::failed(QStringLiteral("settings"), QStringLiteral("Settings cannot be read."),
                                     QStringLiteral("settings"));
        Tavix::FailureNotice::ended(QStringLiteral("store closed"), QStringLiteral("Tavix's alarms ring again."));
        // Each note is offered to the phone's service first, which the desktop does not know.
        QVERIFY(desktop->waitForCalls(6));
        QList<FakeDBusService::Call> calls;
        for (const FakeDBusService::Call& call : desktop->calls()) {
            if (call.member == QLatin1String("Notify"))
                calls.append(call);
        }
        QCOMPARE(calls.size(), 3);
        // app_name, replaces_id, app_icon, summary, body, ...
        QCOMPARE(calls.at(0).arguments.at(1), QStringLiteral("0"));
        QCOMPARE(calls.at(1).arguments.at(1), QStringLiteral("0"));
        QCOMPARE(calls.at(2).arguments.at(4), QStringLiteral("Tavix's alarms ring again."));
        // The desktop numbers its notes from 1: the first note is replaced, not the other.
        QCOMPARE(calls.at(2).arguments.at(1), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(FailureNoteTest)
#include "failurenotetest.moc"
