#include "AdServerRequest.h"
#include "AdTestEnvironment.h"
#include "BannerAdLogger.h"
#include "LogCapture.h"
#include "RecipeDownloader.h"
#include "VersionInfo.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace BannerAdFramework;

namespace {

const QByteArray QueueAnswer = "<?xml version=\"1.0\"?><answer><roundrobin rounds=\"1\" days=\"2\"/></answer>";

// Sends a prepared request on a manager of its own and waits for the reply.
std::unique_ptr<QNetworkReply> fetch(const QString& path)
{
    static QNetworkAccessManager* manager = nullptr;
    delete manager;
    manager = new QNetworkAccessManager;
    QNetworkRequest request;
    if (!AdServerRequest::prepare(path, &request))
        return nullptr;
    std::unique_ptr<QNetworkReply> reply(AdServerRequest::get(manager, request, AdServerRequest::AnswerLimit));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    return reply;
}

} // namespace

class AdServerRequestTest : public QObject
{
    Q_OBJECT

private:
    AdTestEnvironment* env = nullptr;

private slots:
    void initTestCase()
    {
        env = new AdTestEnvironment;
        QVERIFY(AdTestEnvironment::goOnline());
    }

    void cleanupTestCase()
    {
        delete env;
    }

    void init()
    {
        env->server.setIdentity(env->pki.server());
        env->server.clearRequests();
        QVERIFY(env->writeClientCredentials());
    }

    void shouldSendTheFixedHeadersWithTheClientCertificate()
    {
        env->server.setAnswer("/givequeue", FakeAdServer::body(QueueAnswer));
        LogCapture log;
        const auto reply = fetch(QStringLiteral("/givequeue"));
        QVERIFY(reply);
        QByteArray body;
        QVERIFY(AdServerRequest::readAnswer(reply.get(), &body));
        QCOMPARE(body, QueueAnswer);
        QCOMPARE(env->server.requests().size(), 1);
        const FakeAdServer::Request request = env->server.requests().first();
        QVERIFY(request.secure);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/givequeue"));
        QCOMPARE(request.header("Host"), QByteArray("127.0.0.1"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Tavix/Tablet/1.0.1"));
        QCOMPARE(request.header("Accept"), QByteArray("text/html,application/xhtml+xml,application/xml"));
        QCOMPARE(request.clientSubject, QString::fromLatin1(TestPki::ClientName));
        QCOMPARE(reply->request().url().port(), int(env->server.port()));
        QVERIFY(log.lines().isEmpty());
    }

    void shouldTrustOnlyTheConfiguredCa_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("issued by the CA") << 0 << true;
        QTest::newRow("the CA itself") << 1 << true;
        QTest::newRow("foreign CA") << 2 << false;
        QTest::newRow("expired") << 3 << false;
        QTest::newRow("other name") << 4 << false;
    }

    void shouldTrustOnlyTheConfiguredCa()
    {
        QFETCH(int, identity);
        QFETCH(bool, accepted);
        const QList<TestPki::Identity> identities{env->pki.server(), env->pki.caAsServer(), env->pki.foreignServer(),
                                                  env->pki.expiredServer(), env->pki.otherNameServer()};
        env->server.setIdentity(identities.at(identity));
        env->server.setAnswer("/lastversion/TAVIX/lite/n900", FakeAdServer::body("<?xml version=\"1.0\"?><answer/>"));
        LogCapture log;
        const auto reply = fetch(QStringLiteral("/lastversion/TAVIX/lite/n900"));
        QVERIFY(reply);
        QByteArray body;
        QCOMPARE(AdServerRequest::readAnswer(reply.get(), &body), accepted);
        QCOMPARE(env->server.requests().size(), accepted ? 1 : 0);
        QCOMPARE(log.count(QStringLiteral("[Banner: WARN]")), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY(log.plainLines().first().contains(QStringLiteral("Status: 0")));
    }

    void shouldSendNothingWithoutClientCredentials_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");

        for (const QString caller : {"queue", "log", "version"}) {
            QTest::addRow("%s: no key", qPrintable(caller)) << caller << "no key" << "Cannot open private key file!";
            QTest::addRow("%s: unreadable key", qPrintable(caller)) << caller << "bad key" << "Cannot load private key!";
            QTest::addRow("%s: no certificate", qPrintable(caller))
                << caller << "no certificate" << "Cannot open local certificate";
        }
    }

    void shouldSendNothingWithoutClientCredentials()
    {
        QFETCH(QString, caller);
        QFETCH(QString, damage);
        QFETCH(QString, message);

        const QString keyFile = AdTestEnvironment::dataFile(QStringLiteral("private.key"));
        if (damage == QLatin1String("no key")) {
            QFile::remove(keyFile);
        } else if (damage == QLatin1String("bad key")) {
            QFile file(keyFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("-----BEGIN RSA PRIVATE KEY-----\nbm90IGEga2V5\n-----END RSA PRIVATE KEY-----\n");
        } else {
            QFile::remove(AdTestEnvironment::dataFile(QStringLiteral("host.crt")));
        }

        BannerAdLogger* logger = BannerAdLogger::instance();
        logger->logBannerShown(17);
        const QStringList logged = logger->readRecords();

        LogCapture log;
        bool sent = true;
        if (caller == QLatin1String("queue")) {
            RecipeDownloader downloader;
            sent = downloader.downloadRecipes();
        } else if (caller == QLatin1String("log")) {
            sent = logger->uploadLog();
        } else {
            VersionInfo versionInfo;
            sent = versionInfo.requestVersionInfo();
        }
        QVERIFY(!sent);
        QCOMPARE(log.plainLines(), QStringList{QStringLiteral("[Banner: CRIT] ") + message});
        QCoreApplication::processEvents();
        QVERIFY(env->server.requests().isEmpty());

        // The log is left as it was, and later events still reach it.
        QCOMPARE(logger->readRecords(), logged);
        logger->logBannerClicked(17);
        QCOMPARE(logger->readRecords().size(), logged.size() + 1);
    }

    void shouldWarnOnceWhenOthersCanReadThePrivateKey()
    {
        QFile::setPermissions(AdTestEnvironment::dataFile(QStringLiteral("private.key")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther);
        LogCapture log;
        QNetworkRequest request;
        QVERIFY(AdServerRequest::prepare(QStringLiteral("/log"), &request));
        QVERIFY(AdServerRequest::prepare(QStringLiteral("/log"), &request));
        QCOMPARE(log.plainLines().size(), 1);
        QVERIFY(log.plainLines().first().startsWith(QStringLiteral("[Banner: WARN] The private key file is readable")));
    }

    void shouldFindTheAnswerDocument_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("document");

        QTest::newRow("whole") << QueueAnswer << QueueAnswer;
        QTest::newRow("text around it") << QByteArray("junk " + QueueAnswer + " trailer") << QueueAnswer;
        QTest::newRow("last end tag") << QByteArray("<?xml?><answer></answer>x</answer>!")
                                      << QByteArray("<?xml?><answer></answer>x</answer>");
        QTest::newRow("no declaration") << QByteArray("<answer></answer>") << QByteArray();
        QTest::newRow("no end tag") << QByteArray("<?xml version=\"1.0\"?><answer>") << QByteArray();
        QTest::newRow("end tag before the declaration") << QByteArray("</answer><?xml?><answer>") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void shouldFindTheAnswerDocument()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, document);
        QCOMPARE(AdServerRequest::answerDocument(body), document);
    }
};

QTEST_MAIN(AdServerRequestTest)
#include "adserverrequesttest.moc"
