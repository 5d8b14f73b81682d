#include "LocalService.h"
#include "Paths.h"
#include "SocketCrowd.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

#include <atomic>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::atomic<int> connectCalls{0};

} // namespace

// Every connect() of this process, Qt's included, is counted on its way to the system's.
extern "C" int connect(int fd, const sockaddr* address, socklen_t length)
{
    using SystemConnect = int (*)(int, const sockaddr*, socklen_t);
    static const auto systemConnect = reinterpret_cast<SystemConnect>(::dlsym(RTLD_NEXT, "connect"));
    ++connectCalls;
    return systemConnect(fd, address, length);
}

class SendCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldHandTheWholeCommandToTheServerAndHangUp()
    {
        QLocalServer server;
        QVERIFY(server.listen(Tavix::Paths::socketPath("TavixLocalService")));
        QByteArray received;
        bool hungUp = false;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* peer = server.nextPendingConnection();
            connect(peer, &QLocalSocket::readyRead, this, [&received, peer] { received += peer->readAll(); });
            connect(peer, &QLocalSocket::disconnected, this, [&hungUp] { hungUp = true; });
        });

        // The server runs in this thread: let the client write before the loop serves it.
        QVERIFY(LocalService::sendCommand("TavixLocalService", "SHOW_MAIN_WINDOW"));
        QTRY_VERIFY(hungUp);
        QCOMPARE(received, QByteArray("SHOW_MAIN_WINDOW"));
    }

    void shouldSayNoWhenNobodyListens_data()
    {
        QTest::addColumn<bool>("staleFile");
        QTest::newRow("no socket file") << false;
        QTest::newRow("socket file of a dead server") << true;
    }

    void shouldSayNoWhenNobodyListens()
    {
        QFETCH(bool, staleFile);
        const QString path = Tavix::Paths::socketPath("TavixLocalService");
        if (staleFile) {
            // A server that died leaves its socket file behind, bound to nobody.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            ::close(fd);
            QVERIFY(QFile::exists(path));
        }
        QVERIFY(!LocalService::sendCommand("TavixLocalService", "SHOW_MAIN_WINDOW", 500));
        QFile::remove(path);
    }

    // A server that takes no connections (stopped, or too busy) with its backlog full: the
    // client sleeps until its time is up instead of connecting again and again, and tells a
    // server that listens from a name nobody listens on.
    void shouldWaitForAFullBacklogWithoutTryingAgainAndAgain()
    {
        const QString path = Tavix::Paths::socketPath("TavixLocalService");
        QLocalServer server;
        QVERIFY(server.listen(path));
        SocketCrowd backlog;
        // The server runs in this thread: no event loop turns while the crowd fills it.
        QVERIFY(backlog.fill(path));

        connectCalls = 0;
        bool listening = false;
        QVERIFY(!LocalService::deliverCommand("TavixLocalService", "SHOW_MAIN_WINDOW", 1000, &listening));
        QVERIFY(listening);
        QVERIFY2(connectCalls <= 3, qPrintable(QStringLiteral("%1 connects").arg(connectCalls.load())));

        connectCalls = 0;
        QVERIFY(!LocalService::sendCommand("TavixLocalService", "SHOW_MAIN_WINDOW", 1000));
        QVERIFY2(connectCalls <= 3, qPrintable(QStringLiteral("%1 connects").arg(connectCalls.load())));

        backlog.clear();
        server.close();
        QVERIFY(!LocalService::deliverCommand("TavixLocalService", "SHOW_MAIN_WINDOW", 1000, &listening));
        QVERIFY(!listening);
    }
};

QTEST_GUILESS_MAIN(SendCommandTest)
#include "sendcommandtest.moc"
