/*
 * Gives version answers to a VersionInfo, as bytes or from the fake server, and checks which
 * variants it offers and whether the offered version counts as newer than the program. The helpers
 * answer(), product() and variant() nest into one another, so a row spells out just the part it
 * changes. Offers are compared as text through signalsOf(), refusals through the captured log. One
 * test takes the shared environment offline, so init() has to bring it back online before each
 * row.
 */
#include "AdTestEnvironment.h"
#include "LogCapture.h"
#include "VersionInfo.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray answer(const QByteArray& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<answer>" + content + "</answer>";
}

// The default attributes are the pair the parser accepts; a row passes others to have the product
// passed over.
QByteArray product(const QByteArray& variants, const QByteArray& attributes = "group=\"TAVIX\" platform=\"n900\"")
{
    return "<product " + attributes + ">" + variants + "</product>";
}

// The extra text lands inside the tag, after url, so it has to consist of attributes.
QByteArray variant(const QByteArray& version, const QByteArray& extra = QByteArray())
{
    return "<variant name=\"lite\" version=\"" + version
           + "\" md5=\"00ff\" forced_upgrade=\"false\" url=\"https://tavix.example/get\" " + extra + "/>";
}

// Each signal as "version hash free forced url".
QStringList signalsOf(const QSignalSpy& spy)
{
    QStringList result;
    for (const QList<QVariant>& arguments : spy) {
        // The signal carries the hash as raw bytes. Turning them back into hex gives small
        // letters, so 0a1B in an answer is expected as 0a1b.
        result.append(QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(arguments.at(0).toString(), QString::fromLatin1(arguments.at(1).toByteArray().toHex()))
                          .arg(arguments.at(2).toBool() ? "true" : "false")
                          .arg(arguments.at(3).toBool() ? "true" : "false")
                          .arg(arguments.at(4).toString()));
    }
    return result;
}

} // namespace

class VersionInfoTest : public QObject
{
    Q_OBJECT

private:
    AdTestEnvironment* env = nullptr;

private slots:
    void initTestCase()
    {
        // A spy on QNetworkAccessManager::finished can store its argument only when this pointer
        // type is registered.
        qRegisterMetaType<QNetworkReply*>();
        env = new AdTestEnvironment;
    }

    void cleanupTestCase()
    {
        delete env;
    }

    void init()
    {
        // When this check fails, Qt Test leaves out the test function for that row.
        QVERIFY(AdTestEnvironment::goOnline());
        env->server.clearRequests();
    }

    // The program's own version is 1.0.1, as its User-Agent shows, and the rows lie around that
    // number.
    void shouldCompareTheOfferedVersionWithTheProgram_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("newer");
        QTest::newRow("the same") << QByteArray("1.0.1") << false;
        QTest::newRow("next patch") << QByteArray("1.0.2") << true;
        QTest::newRow("next minor") << QByteArray("1.1.0") << true;
        QTest::newRow("older") << QByteArray("1.0.0") << false;
        // A version needs three parts, so 2.0 does not count as newer although its first part is
        // higher.
        QTest::newRow("two parts") << QByteArray("2.0") << false;
        QTest::newRow("letter after") << QByteArray("1.0.1b") << false;
        // The blank makes the whole text unreadable; without it, 1.0.2 would be newer.
        QTest::newRow("leading blank") << QByteArray(" 1.0.2") << false;
        // Leading zeros do not matter: 01.00.02 reads as 1.0.2.
        QTest::newRow("leading zeros") << QByteArray("01.00.02") << true;
        QTest::newRow("part spills over") << QByteArray("1.0.10000") << true;
        // The first part exceeds 2147483647, the largest 32-bit int, and must make the version
        // unreadable instead of wrapping round to some other number.
        QTest::newRow("part too large") << QByteArray("99999999999.0.0") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void shouldCompareTheOfferedVersionWithTheProgram()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, newer);
        VersionInfo info;
        // Before the first answer there is no version to compare, so nothing is newer.
        QVERIFY(!info.isNewerVersion());
        QSignalSpy offered(&info, &VersionInfo::versionInfoDownloaded);
        info.parseAnswer(answer(product(variant(version))));
        // The signal comes for old and unreadable versions too; telling them apart is left to
        // isNewerVersion(). The text is kept as sent, with its leading blank.
        QCOMPARE(offered.count(), 1);
        QCOMPARE(info.lastVersion(), QString::fromLatin1(version));
        QCOMPARE(info.isNewerVersion(), newer);
    }

    // The invalid column says whether a warning is expected. Variants that are merely passed over
    // leave the log empty.
    void shouldReadTheAcceptedVariants_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("offers");
        QTest::addColumn<bool>("invalid");

        const QString url = QStringLiteral("https://tavix.example/get");
        QTest::newRow("one variant") << answer(product(variant("1.2.0")))
                                     << QStringList{"1.2.0 00ff false false " + url} << false;
        // The incomplete variant comes first and has the higher version, so it would show up if
        // the missing url did not rule it out.
        QTest::newRow("variant without url passed over")
            << answer(product("<variant name=\"lite\" version=\"9.0.0\" md5=\"00\" forced_upgrade=\"true\"/>"
                              + variant("1.3.0")))
            << QStringList{"1.3.0 00ff false false " + url} << false;
        QTest::newRow("other variant passed over")
            << answer(product("<variant name=\"pro\" version=\"9.0.0\" md5=\"00\" forced_upgrade=\"true\" url=\"u\"/>"
                              + variant("1.3.0")))
            << QStringList{"1.3.0 00ff false false " + url} << false;
        // A variant counts inside an accepted product; here it stands in front of one that is
        // empty.
        QTest::newRow("variant before the product") << answer(variant("2.0.0") + product(QByteArray()))
                                                    << QStringList() << false;
        // The value must be true in small letters: True leaves the upgrade unforced, while true
        // makes the variant free.
        QTest::newRow("free, capital True not forced")
            << answer(product("<variant name=\"lite\" version=\"1.4.0\" md5=\"0a1B\" forced_upgrade=\"True\" "
                              "url=\"u\" free=\"true\"/>"))
            << QStringList{"1.4.0 0a1b true false u"} << false;
        // The quotes in the search text make the replacement hit the forced_upgrade value of false
        // and nothing else.
        QTest::newRow("forced") << answer(product(variant("1.4.0", "free=\"no\"").replace("\"false\"", "\"true\"")))
                                << QStringList{"1.4.0 00ff false true " + url} << false;
        // Each accepted variant gives a signal of its own, in document order.
        QTest::newRow("two products")
            << answer(product(variant("1.5.0")) + product(variant("1.6.0")))
            << QStringList{"1.5.0 00ff false false " + url, "1.6.0 00ff false false " + url} << false;
        // Group and platform both have to match: the first product has a wrong group, the second
        // no platform.
        QTest::newRow("other group or platform")
            << answer(product(variant("1.5.0"), "group=\"OTHER\" platform=\"n900\"")
                      + product(variant("1.6.0"), "group=\"TAVIX\""))
            << QStringList() << false;
        QTest::newRow("text around the document")
            << QByteArray("HTTP/1.1 200\r\n\r\n" + answer(product(variant("1.7.0"))) + "\n<!-- end -->")
            << QStringList{"1.7.0 00ff false false " + url} << false;
        // The closing answer tag is there, so no warning is expected; reading stops at the wrong
        // tag, before version 1.8.0.
        QTest::newRow("broken before the variant")
            << answer("<product group=\"TAVIX\" platform=\"n900\"></wrong>" + variant("1.8.0")) << QStringList()
            << false;
        // The variant itself is whole, so the closing tag has to be looked for before any offer is
        // made.
        QTest::newRow("no end tag") << QByteArray("<?xml version=\"1.0\"?><answer>" + product(variant("1.9.0")))
                                    << QStringList() << true;
        QTest::newRow("error page") << QByteArray("<html><body>Not found</body></html>") << QStringList() << true;
        QTest::newRow("empty") << QByteArray() << QStringList() << true;
    }

    void shouldReadTheAcceptedVariants()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, offers);
        QFETCH(bool, invalid);
        VersionInfo info;
        QSignalSpy offered(&info, &VersionInfo::versionInfoDownloaded);
        LogCapture log;
        info.parseAnswer(body);
        QCOMPARE(signalsOf(offered), offers);
        // Valid rows are compared with an empty list, so an unexpected log line fails them as
        // well.
        QCOMPARE(log.plainLines(), invalid ? QStringList{QStringLiteral("[Banner: WARN] Invalid version info XML response.")}
                                           : QStringList());
    }

    void shouldAskTheServerForTheLastVersion()
    {
        // The path is made of the group, variant name and platform that the parser accepts.
        env->server.setAnswer("/lastversion/TAVIX/lite/n900", FakeAdServer::body(answer(product(variant("1.0.3")))));
        VersionInfo info;
        QSignalSpy offered(&info, &VersionInfo::versionInfoDownloaded);
        QVERIFY(info.requestVersionInfo());
        QVERIFY(offered.wait(10000));
        QVERIFY(info.isNewerVersion());
        QCOMPARE(env->server.requests().size(), 1);
        QCOMPARE(env->server.requests().first().method, QByteArray("GET"));
        QCOMPARE(env->server.requests().first().path, QByteArray("/lastversion/TAVIX/lite/n900"));
        QCOMPARE(env->server.requests().first().header("User-Agent"), QByteArray("Tavix/Tablet/1.0.1"));
    }

    void shouldTakeNoOfferFromAnErrorStatus()
    {
        // The body is a good offer of a newer version, so the status 503 alone has to stop it.
        env->server.setAnswer("/lastversion/TAVIX/lite/n900",
                              FakeAdServer::body(answer(product(variant("1.0.3"))), 503));
        VersionInfo info;
        QSignalSpy offered(&info, &VersionInfo::versionInfoDownloaded);
        LogCapture log;
        QVERIFY(info.requestVersionInfo());
        // A refused answer gives no versionInfoDownloaded, so the wait is for the network manager.
        // The event loop has not run since the request was started, so its end cannot be missed.
        QSignalSpy answered(info.findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QVERIFY(answered.wait(10000));
        QCOMPARE(offered.count(), 0);
        QCOMPARE(log.plainLines().size(), 1);
        QVERIFY(log.plainLines().first().startsWith(QStringLiteral("[Banner: WARN] Ad server request failed. Status: 503")));
    }

    void shouldNotAskWhileOffline()
    {
        AdTestEnvironment::goOffline();
        VersionInfo info;
        LogCapture log;
        // Being offline is reported through the return value alone, with nothing logged.
        QVERIFY(!info.requestVersionInfo());
        QVERIFY(log.lines().isEmpty());
        // Gives a request that was started after all a turn of the event loop before the server's
        // list is checked.
        QCoreApplication::processEvents();
        QVERIFY(env->server.requests().isEmpty());
    }
};

QTEST_MAIN(VersionInfoTest)
#include "versioninfotest.moc"
