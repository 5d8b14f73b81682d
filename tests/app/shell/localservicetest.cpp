#include "LocalService.h"
#include "LogCapture.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Name = QStringLiteral("TavixTestService");

// A client that has connected and written its bytes.
QLocalSocket* sendBytes(const QByteArray& bytes, QObject* parent)
{
    auto* client = new QLocalSocket(parent);
    client->connectToServer(Name);
    if (!client->waitForConnected(2000))
        return nullptr;
    if (!bytes.isEmpty()) {
        client->write(bytes);
        client->flush();
    }
    return client;
}

// Sends bytes and waits until the service has handled them and closed the connection.
bool sendAndWait(const QByteArray& bytes)
{
    QObject owner;
    QLocalSocket* client = sendBytes(bytes, &owner);
    if (!client)
        return false;
    return QTest::qWaitFor([client] { return client->state() == QLocalSocket::UnconnectedState; }, 5000);
}

} // namespace

class LocalServiceTest : public QObject
{
    Q_OBJECT

private:
    LocalService* service = nullptr;

private slots:
    void init()
    {
        service = new LocalService;
        QVERIFY(service->start(Name));
        QVERIFY(service->isRunning());
        QCOMPARE(service->serviceName(), Name);
    }

    void cleanup()
    {
        delete service;
        service = nullptr;
    }

    void shouldObeyAWholeLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("bare word") << QByteArray("SHOW_MAIN_WINDOW") << true;
        QTest::newRow("with CR LF") << QByteArray("SHOW_MAIN_WINDOW\r\n") << true;
        QTest::newRow("with a zero byte") << QByteArray("SHOW_MAIN_WINDOW\0junk", 21) << true;
        QTest::newRow("trailing blank") << QByteArray("SHOW_MAIN_WINDOW ") << false;
        QTest::newRow("lower case") << QByteArray("show_main_window") << false;
        QTest::newRow("empty first line") << QByteArray("\r\nSHOW_MAIN_WINDOW") << false;
        QTest::newRow("only the first line counts") << QByteArray("SHUTDOWN\r\nSHOW_MAIN_WINDOW\r\n") << false;
    }

    void shouldObeyAWholeLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(show.count(), shown ? 1 : 0);
    }

    void shouldPassOnTheCommandsForTheStore()
    {
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        QSignalSpy instancing(service, &LocalService::startTaskInstancingCommand);
        QSignalSpy shutdown(service, &LocalService::shutdownCommand);
        QVERIFY(sendAndWait("UPDATE_TODO_ALARM 7 12 1 0 1300000000\r\n"));
        QCOMPARE(alarm.count(), 1);
        const QList<QVariant> args = alarm.first();
        QCOMPARE(args.at(0).toInt(), 7);
        QCOMPARE(args.at(1).toInt(), 12);
        QCOMPARE(args.at(2).toInt(), 1);
        QCOMPARE(args.at(3).toInt(), 0);
        QCOMPARE(args.at(4).toUInt(), 1300000000u);
        QVERIFY(sendAndWait("START_TASK_INSTANCING"));
        QCOMPARE(instancing.count(), 1);
        QVERIFY(sendAndWait("SHUTDOWN\r\n"));
        QCOMPARE(shutdown.count(), 1);
    }

    void shouldIgnoreAMalformedAlarmLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two blanks") << QByteArray("UPDATE_TODO_ALARM 7  12 1 0 1300000000");
        QTest::newRow("sixth number") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 1300000000 5");
        QTest::newRow("missing number") << QByteArray("UPDATE_TODO_ALARM 7 12 1 1300000000");
        QTest::newRow("not a number") << QByteArray("UPDATE_TODO_ALARM 7 x 1 0 1300000000");
        QTest::newRow("id out of range") << QByteArray("UPDATE_TODO_ALARM 99999999999 12 1 0 1300000000");
        QTest::newRow("time out of range") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 4294967296");
        QTest::newRow("other digits") << QByteArray("UPDATE_TODO_ALARM 7 12 1 0 \xd9\xa1\xd9\xa2");
    }

    void shouldIgnoreAMalformedAlarmLine()
    {
        QFETCH(QByteArray, bytes);
        LogCapture log;
        QSignalSpy alarm(service, &LocalService::updateTodoAlarmCommand);
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(alarm.count(), 0);
        QVERIFY(log.contains("[WARNING ]"));
        QVERIFY(log.contains("alarm command"));
    }

    void shouldServeSeveralClients()
    {
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QSignalSpy shutdown(service, &LocalService::shutdownCommand);
        QObject owner;
        QVERIFY(sendBytes("SHOW_MAIN_WINDOW\r\n", &owner));
        QVERIFY(sendBytes("SHUTDOWN\r\n", &owner));
        QVERIFY(sendBytes("SHOW_MAIN_WINDOW", &owner));
        QTRY_COMPARE(show.count(), 2);
        QTRY_COMPARE(shutdown.count(), 1);
    }

    void shouldNotLetASilentClientDelayAnother()
    {
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QObject owner;
        QLocalSocket* silent = sendBytes(QByteArray(), &owner);
        QVERIFY(silent);
        QVERIFY(sendBytes("SHOW_MAIN_WINDOW\r\n", &owner));
        QTRY_COMPARE(show.count(), 1);
        // The silent client is still waiting for its time-out.
        QCOMPARE(silent->state(), QLocalSocket::ConnectedState);
        QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QLocalSocket::UnconnectedState,
                                  LocalService::ReadTimeoutMs + 3000);
        QVERIFY(log.contains("[WARNING ] No data received from socket:"));
    }

    void shouldDropAnOverlongLine()
    {
        LogCapture log;
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QByteArray bytes("SHOW_MAIN_WINDOW");
        bytes += QByteArray(LocalService::MaxCommandBytes * 4, 'x');
        QVERIFY(sendAndWait(bytes));
        QCOMPARE(show.count(), 0);
        QVERIFY(log.contains("dropped"));
    }

    void shouldRefuseANameInUse()
    {
        LogCapture log;
        LocalService second;
        QVERIFY(!second.start(Name));
        QVERIFY(!second.isRunning());
        QVERIFY(log.contains("[WARNING ] Cannot start listening on \"TavixTestService\""));
        // The first service still answers.
        QSignalSpy show(service, &LocalService::showMainWindowCommand);
        QVERIFY(sendAndWait("SHOW_MAIN_WINDOW"));
        QCOMPARE(show.count(), 1);
    }

    void shouldReplaceTheSocketOfADeadServer()
    {
        const QString name = QStringLiteral("TavixStaleService");
        const QByteArray path = QFile::encodeName(QDir::tempPath() + "/" + name);
        // A socket file whose server is gone.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
        ::close(fd);
        QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

        LocalService stale;
        QVERIFY(stale.start(name));
        QVERIFY(stale.isRunning());
        QFileInfo info(QString::fromLocal8Bit(path));
        QVERIFY(!(info.permissions() & (QFile::ReadOther | QFile::WriteOther)));
        stale.stop();
        QVERIFY(!stale.isRunning());
        QCOMPARE(stale.serviceName(), name);
    }

    void shouldMoveToANewName()
    {
        QVERIFY(service->start("TavixOtherService"));
        QCOMPARE(service->serviceName(), QString("TavixOtherService"));
        QLocalSocket client;
        client.connectToServer(Name);
        QVERIFY(!client.waitForConnected(500));
    }
};

QTEST_GUILESS_MAIN(LocalServiceTest)
#include "localservicetest.moc"
