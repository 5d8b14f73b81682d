#include "AdServerRequest.h"
#include "AdTestEnvironment.h"
#include "Crypto.h"
#include "LogCapture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

using namespace BannerAdFramework;

// A build whose CA certificate data is empty trusts no server at all.
class AdServerNoCaTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldFailEveryHandshakeWithoutACaCertificate_data()
    {
        QTest::addColumn<bool>("caAsServer");
        QTest::newRow("issued by the CA") << false;
        QTest::newRow("the CA itself") << true;
    }

    void shouldFailEveryHandshakeWithoutACaCertificate()
    {
        QFETCH(bool, caAsServer);
        static AdTestEnvironment env(false);
        QVERIFY(Crypto::instance()->caCertificate().isNull());
        env.server.setIdentity(caAsServer ? env.pki.caAsServer() : env.pki.server());
        env.server.setAnswer("/givequeue", FakeAdServer::body("<?xml?><answer></answer>"));

        QNetworkAccessManager manager;
        QNetworkRequest request;
        QVERIFY(AdServerRequest::prepare(QStringLiteral("/givequeue"), &request));
        LogCapture log;
        std::unique_ptr<QNetworkReply> reply(AdServerRequest::get(&manager, request, AdServerRequest::QueueAnswerLimit));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QByteArray body;
        QVERIFY(!AdServerRequest::readAnswer(reply.get(), &body));
        QVERIFY(env.server.requests().isEmpty());
        QCOMPARE(log.count(QStringLiteral("[Banner: WARN]")), 1);
    }
};

QTEST_MAIN(AdServerNoCaTest)
#include "adservernocatest.moc"
