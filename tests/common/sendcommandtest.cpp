#include "LocalService.h"
#include "Paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
};

QTEST_GUILESS_MAIN(SendCommandTest)
#include "sendcommandtest.moc"
