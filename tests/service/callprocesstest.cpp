// The installed service during a phone call, end to end: in the test's own home, whose
// address book file holds the caller and whose store holds a task linked to her, a call
// announced by the phone double brings the task's note up at once and again in turn, and
// the end of the call asks the listening main program for the caller's page. The notes
// reach the phone's note service or, on a desktop without it, the desktop's.
#include "FakeDBusService.h"
#include "FakePhone.h"
#include "InstalledPrograms.h"
#include "Paths.h"
#include "ServiceFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

namespace {

const int StartTimeoutMs = 60000;
const char* const ReadyLine = "TavixDaemon is running.";
const char* const ChannelPath = "/org/freedesktop/Telepathy/Connection/ring/tel/ring/StreamedMediaChannel0";
const char* const Note = "Bring the signed contract";

} // namespace

class CallProcessTest : public QObject
{
    Q_OBJECT

private:
    InstalledPrograms m_programs;

private slots:
    void initTestCase() { QVERIFY2(m_programs.install(), qPrintable(m_programs.errorText())); }

    void shouldShowTheCallersTaskAndAskForHerPage_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("phone's note service") << false;
        QTest::newRow("desktop's notification service") << true;
    }

    void shouldShowTheCallersTaskAndAskForHerPage()
    {
        QFETCH(bool, desktop);
        QDir().mkpath(Tavix::Paths::userDataDir());
        QFile book(Tavix::Paths::addressBookFile());
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Virtanen;Anna\r\nFN:Anna Virtanen\r\n"
                   "TEL:+358 40 123 4567\r\nEND:VCARD\r\n");
        book.close();
        ServiceStore store;
        const int task = store.addTask(QLatin1String(Note));
        QVERIFY(store.addContactField(task, QStringLiteral("QCONTACTLOCALID:1")));

        QScopedPointer<FakeDBusService> service(desktop ? FakeDBusService::desktopNotifications()
                                                        : FakeDBusService::notifications());
        FakeDBusService& notes = *service;
        QVERIFY(notes.start());
        // The texts that reached the service as notes.
        const auto noteTexts = [&notes, desktop] {
            QStringList texts;
            for (const FakeDBusService::Call& call : notes.calls()) {
                if (!desktop && call.member == "SystemNoteInfoprint")
                    texts << call.arguments.value(0);
                else if (desktop && call.member == "Notify")
                    texts << call.arguments.value(4);
            }
            return texts;
        };
        CommandSink tavix;
        FakePhone phone;
        QVERIFY(phone.start());

        QProcess daemon;
        daemon.setProcessEnvironment(m_programs.environment());
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray log;
        connect(&daemon, &QProcess::readyRead, this, [&] { log += daemon.readAll(); });
        const auto stopDaemon = qScopeGuard([&] {
            if (daemon.state() != QProcess::NotRunning) {
                daemon.kill();
                daemon.waitForFinished(StartTimeoutMs);
            }
        });
        daemon.start(m_programs.program(QStringLiteral("TavixDaemon")), QStringList());
        QVERIFY2(QTest::qWaitFor([&] { return log.contains(ReadyLine) || daemon.state() == QProcess::NotRunning; },
                                 StartTimeoutMs)
                     && log.contains(ReadyLine),
                 log.constData());
        // The book is read off the event loop; the call comes once it is in.
        QVERIFY2(QTest::qWaitFor([&] { return log.contains("Address book loaded with 1 contacts"); }, StartTimeoutMs),
                 log.constData());

        QVERIFY(phone.call(QLatin1String(ChannelPath), QStringLiteral("+358401234567")));
        QVERIFY2(QTest::qWaitFor([&] { return noteTexts().size() >= 2; }, StartTimeoutMs), log.constData());
        const QString shown = QStringLiteral("Tavix: Related task for caller:\n") + QLatin1String(Note);
        for (const QString& text : noteTexts())
            QCOMPARE(text, shown);

        QVERIFY(phone.callEnded({QLatin1String(ChannelPath)}));
        // The service also asks Tavix for the day's instancing at start.
        const QByteArray request("OPEN_PAGE_QCONTACTLOCALID:1\r\n");
        QVERIFY2(QTest::qWaitFor([&] { return tavix.messages.contains(request); }, StartTimeoutMs), log.constData());
        QCOMPARE(tavix.messages.count(request), 1);

        QVERIFY(::kill(pid_t(daemon.processId()), SIGTERM) == 0);
        QVERIFY(daemon.waitForFinished(StartTimeoutMs));
        QCOMPARE(daemon.exitStatus(), QProcess::NormalExit);
        QCOMPARE(daemon.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(CallProcessTest)
#include "callprocesstest.moc"
