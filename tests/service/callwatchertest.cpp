// The call watcher against the phone double on the private bus: which calls it records,
// which contact each start and end carries, and what it logs when a signal cannot be used.
#include "AddressBook.h"
#include "CallWatcher.h"
#include "FakePhone.h"
#include "LogCapture.h"
#include "QContactManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

using QtMobility::QContact;
using QtMobility::QContactLocalId;

namespace {

const char* const FenceLine = "Argument list is empty.";

QContact person(const QString& label, const QString& number)
{
    QContact contact(0, label);
    QtMobility::QContactPhoneNumber phone;
    phone.setNumber(number);
    contact.saveDetail(phone);
    return contact;
}

QList<QContactLocalId> localIds(const QSignalSpy& spy)
{
    QList<QContactLocalId> ids;
    for (const QList<QVariant>& arguments : spy)
        ids.append(arguments.first().value<QContact>().localId());
    return ids;
}

} // namespace

class CallWatcherTest : public QObject
{
    Q_OBJECT

private:
    FakePhone m_phone;

    // Makes sure the bus has taken the watcher's subscriptions before the phone speaks.
    static void settleSubscriptions()
    {
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.example.Nobody"));
    }

    // Waits until the watcher has handled everything the phone sent so far: the phone's
    // signals arrive in order, so the answer to one more of them comes last. The script's
    // own empty signals answer with the same line, so the fence is the one after them.
    bool settle(const LogCapture& log, int emptySignalsSent)
    {
        return m_phone.newChannelsWithoutArguments()
               && QTest::qWaitFor([&] { return log.count(QLatin1String(FenceLine)) > emptySignalsSent; }, 10000);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QContact>();
        QVERIFY(m_phone.start());
        // Anna 1, Bert 2, and one line shared by Carl 3 and Dora 4.
        AddressBook::add(person("Anna", "040 1234567"));
        AddressBook::add(person("Bert", "+358 40 765 4321"));
        AddressBook::add(person("Carl", "555 111 1111"));
        AddressBook::add(person("Dora", "(555) 111-1111"));

        // The bus may take this process's first subscriptions after a round trip has come
        // back: a call and its end, again until the end is heard, before the rows start.
        CallWatcher warmUp;
        QSignalSpy ended(&warmUp, &CallWatcher::callFinished);
        for (int attempt = 0; attempt < 50 && ended.isEmpty(); ++attempt) {
            QVERIFY(m_phone.call(QStringLiteral("/c/warm"), QStringLiteral("0401234567")));
            QVERIFY(m_phone.callEnded({QStringLiteral("/c/warm")}));
            ended.wait(200);
        }
        QVERIFY(!ended.isEmpty());
    }

    void cleanup() { AddressBook::setAvailable(true); }

    void shouldFollowCallsFromThePhone_data()
    {
        // Lines for the phone, fields split by "|".
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<bool>("bookAvailable");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QList<QContactLocalId>>("received");
        QTest::addColumn<QList<QContactLocalId>>("finished");

        using Ids = QList<QContactLocalId>;
        QTest::newRow("known caller") << QStringList{"NEW|/c/1|+358401234567", "END|/c/1"} << true << QString()
                                      << Ids{1} << Ids{1};
        QTest::newRow("no arguments") << QStringList{"EMPTY"} << true << "Argument list is empty." << Ids{} << Ids{};
        QTest::newRow("plain string") << QStringList{"STRING|/c/1"} << true << "Invalid argument format." << Ids{}
                                      << Ids{};
        QTest::newRow("no initiator keeps the earlier call")
            << QStringList{"NEW|/c/1|0401234567", "NEW|/c/2|-", "END|/c/2", "END|/c/1"} << true
            << "No initiators found." << Ids{1} << Ids{1};
        QTest::newRow("no address book")
            << QStringList{"NEW|/c/1|0401234567", "END|/c/1"} << false << "No available contact managers found."
            << Ids{} << Ids{0};
        QTest::newRow("unknown number") << QStringList{"NEW|/c/1|+44 20 7946 0000", "END|/c/1"} << true
                                        << "No contacts found." << Ids{} << Ids{0};
        QTest::newRow("two channels in one signal")
            << QStringList{"NEW|/c/1|0401234567|/c/2|0407654321", "END|/c/1", "END|/c/2"} << true << QString()
            << Ids{2} << Ids{0, 2};
        QTest::newRow("two matching contacts") << QStringList{"NEW|/c/1|5551111111", "END|/c/1"} << true
                                               << QString() << Ids{3} << Ids{3};
        QTest::newRow("end as an object path") << QStringList{"NEW|/c/1|0401234567", "ENDOBJ|/c/1"} << true
                                               << QString() << Ids{1} << Ids{};
        QTest::newRow("ended twice") << QStringList{"NEW|/c/1|0401234567", "END|/c/1", "END|/c/1"} << true
                                     << QString() << Ids{1} << Ids{1};
        QTest::newRow("end among other arguments")
            << QStringList{"NEW|/c/1|0401234567", "END|busy|/c/1|/c/7"} << true << QString() << Ids{1} << Ids{1};
        QTest::newRow("end of an unknown call") << QStringList{"END|/c/9"} << true << QString() << Ids{} << Ids{};
        QTest::newRow("overlapping calls")
            << QStringList{"NEW|/c/1|0401234567", "NEW|/c/2|0407654321", "END|/c/2", "END|/c/1"} << true
            << QString() << Ids{1, 2} << Ids{2, 1};
    }

    void shouldFollowCallsFromThePhone()
    {
        QFETCH(QStringList, script);
        QFETCH(bool, bookAvailable);
        QFETCH(QString, logged);
        QFETCH(QList<QContactLocalId>, received);
        QFETCH(QList<QContactLocalId>, finished);

        AddressBook::setAvailable(bookAvailable);
        LogCapture log;
        CallWatcher watcher;
        QSignalSpy receivedSpy(&watcher, &CallWatcher::callReceived);
        QSignalSpy finishedSpy(&watcher, &CallWatcher::callFinished);
        settleSubscriptions();

        for (const QString& line : qAsConst(script)) {
            QVERIFY2(m_phone.send(line.split(QLatin1Char('|'))), qPrintable(line));
        }
        QVERIFY(settle(log, script.count(QStringLiteral("EMPTY"))));

        if (!logged.isEmpty()) {
            // The fence's own line comes on top.
            const QStringList lines = log.plainLines().filter(logged);
            const int expectedLines = logged == QLatin1String(FenceLine) ? 2 : 1;
            QVERIFY2(lines.size() == expectedLines && lines.first().contains(QLatin1String("WARNING")),
                     qPrintable(log.plainLines().join('\n')));
        }
        QTRY_COMPARE(localIds(receivedSpy), received);
        QTRY_COMPARE(localIds(finishedSpy), finished);
    }

    void shouldKeepOneContactManagerForManyCalls()
    {
        LogCapture log;
        CallWatcher watcher;
        QSignalSpy receivedSpy(&watcher, &CallWatcher::callReceived);
        settleSubscriptions();
        for (int call = 0; call < 5; ++call) {
            const QString path = QStringLiteral("/c/%1").arg(call);
            QVERIFY(m_phone.call(path, QStringLiteral("0401234567")));
            QVERIFY(m_phone.callEnded({path}));
        }
        QVERIFY(settle(log, 0));
        QTRY_COMPARE(receivedSpy.count(), 5);
        QCOMPARE(watcher.findChildren<QtMobility::QContactManager*>().size(), 1);
    }
};

QTEST_GUILESS_MAIN(CallWatcherTest)
#include "callwatchertest.moc"
