// The installed program under a private X server with an ad server of its own on
// 127.0.0.1 (HTTPS, the test CA): the served banners rotate on the home, a tap opens the
// shown recipe's address, an update answer asks about the new version by the program's
// name, and the event log goes up to the server and leaves the device.
#include "BannerAdLogger.h"
#include "Crypto.h"
#include "FakeAdServer.h"
#include "Paths.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "TavixDesktop.h"
#include "TestPki.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const int Timeout = TavixDesktop::Timeout;
const char* const ReadyLine = "Home shown with";
const QList<int> AdIds{311, 312};

QImage cupImage()
{
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(QColor(0xff, 0xa8, 0x00));
    return image;
}

QString adUrl(int id)
{
    return QStringLiteral("https://shop.example/offer/%1").arg(id);
}

// Two served banners of four seconds each for the home's strip, with an image from the
// server.
QByteArray queueAnswer(quint16 port)
{
    QByteArray recipes;
    for (int id : AdIds) {
        recipes += "<recipe id=\"" + QByteArray::number(id) + "\" url=\"" + adUrl(id).toUtf8()
                   + "\" interval=\"4\"><code size=\"22\"><![CDATA[<table style=\"width:770px;height:58px;"
                     "background:#1c2532\"><tr><td><img src=\"https://127.0.0.1:"
                   + QByteArray::number(port) + "/ads/cup.png\"></td><td style=\"color:#eef2f7;font:bold 19px "
                   "'DejaVu Sans'\">Corner Bean Coffee, offer " + QByteArray::number(id) + "</td></tr></table>]]></code></recipe>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<answer><roundrobin rounds=\"20\" days=\"2\"/>" + recipes
           + "</answer>\n";
}

QByteArray versionAnswer()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<answer><product group=\"TAVIX\" platform=\"n900\">"
           "<variant name=\"lite\" version=\"9.0.0\" md5=\"00ff\" forced_upgrade=\"false\" free=\"true\" "
           "url=\"https://tavix.example/get\"/></product></answer>";
}

} // namespace

class BannerRoadProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;
    TestPki pki;
    FakeAdServer server{pki};
    QTemporaryDir tools;

    QString opened() const { return tools.filePath(QStringLiteral("opened.txt")); }
    QString dataFile(const QString& name) const { return user.home() + QStringLiteral("/.tavix/") + name; }

    // The event log on the device, read with the program's own cipher.
    QStringList loggedRecords(BannerAdFramework::BannerAdLogger& reader) const
    {
        QStringList records;
        for (const QString& name : {QStringLiteral("banner.log.1"), QStringLiteral("banner.log")}) {
            if (QFileInfo(dataFile(name)).size() > 0)
                records += reader.readRecords(dataFile(name));
        }
        return records;
    }

    QProcessEnvironment environment()
    {
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_DEVICE_ONLINE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("PATH"), tools.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        QSettings settings(user.settingsFile(), QSettings::IniFormat);
        const QByteArray caData = BannerAdFramework::Crypto::instance()->encrypt(pki.caCertificatePem()).toBase64();
        settings.setValue(QStringLiteral("BannerAds/CaCertificateData"), QString::fromLatin1(caData));
        settings.setValue(QStringLiteral("BannerAds/Host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("BannerAds/Port"), server.port());
        return environment;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
        QVERIFY(server.start());
        QVERIFY(pki.writeClientCredentials(user.home() + QStringLiteral("/.tavix")));
        // The web browser the program hands addresses to: it writes them down.
        QFile browser(tools.filePath(QStringLiteral("xdg-open")));
        QVERIFY(browser.open(QIODevice::WriteOnly));
        browser.write("#!/bin/sh\necho \"$1\" >> '" + opened().toUtf8() + "'\n");
        browser.close();
        QVERIFY(browser.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        server.setAnswer("/givequeue", FakeAdServer::body(queueAnswer(server.port())));
        server.setAnswer("/ads/cup.png", FakeAdServer::png(cupImage()));
        server.setAnswer("/lastversion/TAVIX/lite/n900", FakeAdServer::body(versionAnswer()));
        server.setAnswer("/log", FakeAdServer::body("<html><textarea>OK</textarea></html>"));
    }

    void shouldRotateServedBannersOpenTheirAddressAskAboutAnUpdateAndUploadTheLog()
    {
        ProgramRun tavix(desktop.programs().program(QStringLiteral("Tavix")), environment());
        QVERIFY2(tavix.process.waitForStarted(Timeout) && tavix.waitFor(QLatin1String(ReadyLine), Timeout),
                 qPrintable(tavix.log()));
        const QString home = desktop.home();
        QVERIFY(!home.isEmpty());

        // Both served banners show in turn, their image fetched over HTTPS.
        QDir().mkpath(Tavix::Paths::userDataDir());
        BannerAdFramework::BannerAdLogger reader;
        const auto shown = [&](int id) {
            return !loggedRecords(reader).filter(QRegularExpression(QStringLiteral("^%1,.*,SHOWN$").arg(id))).isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(shown(AdIds.at(0)) && shown(AdIds.at(1)), qPrintable(tavix.log()), Timeout);
        QVERIFY(!server.requests("/ads/cup.png").isEmpty());
        QVERIFY(server.requests("/ads/cup.png").first().secure);
        QVERIFY2(!tavix.log().contains(QLatin1String("Offline mode")), qPrintable(tavix.log()));

        // A tap on the strip opens the address of the banner it shows.
        const QString geometry = desktop.x().xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), home});
        const int height = QRegularExpression(QStringLiteral("HEIGHT=(\\d+)")).match(geometry).captured(1).toInt();
        QVERIFY2(height > 100, qPrintable(geometry));
        desktop.x().click(home, QPoint(560, height - 30));
        // The opener makes its file before it writes the address in it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(opened()).size() > 0, 15000);
        QFile openedFile(opened());
        QVERIFY(openedFile.open(QIODevice::ReadOnly));
        const QString address = QString::fromUtf8(openedFile.readAll()).trimmed();
        QVERIFY2(address == adUrl(AdIds.at(0)) || address == adUrl(AdIds.at(1)), qPrintable(address));
        const int tapped = address.section(QLatin1Char('/'), -1).toInt();
        QTRY_VERIFY_WITH_TIMEOUT(
            !loggedRecords(reader).filter(QRegularExpression(QStringLiteral("^%1,.*,CLICKED$").arg(tapped))).isEmpty(),
            10000);

        // Half a minute after going online the program asks for its latest version.
        const QString dialog = desktop.x().waitForWindow(QStringLiteral("Tavix update"), Timeout);
        QVERIFY2(!dialog.isEmpty(), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("BannerUpdateDialog.png")));
        QVERIFY(desktop.x().answerBox(QStringLiteral("Tavix update"), Timeout));

        // A minute after going online the log goes up, and what went up leaves the device.
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests("/log").isEmpty(), 2 * Timeout);
        const QByteArray body = server.requests("/log").first().body;
        QVERIFY2(body.startsWith("csv=") && body.contains(",CLICKED%0D%0A"), body.constData());
        const QStringList sent = QString::fromUtf8(body.mid(4, body.lastIndexOf('&') - 4))
                                     .split(QStringLiteral("%0D%0A"), Qt::SkipEmptyParts);
        QVERIFY(sent.size() >= 3);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dataFile(QStringLiteral("log.tmp"))), 15000);
        const QStringList kept = loggedRecords(reader);
        for (const QString& record : sent)
            QVERIFY2(!kept.contains(record), qPrintable(record));

        QVERIFY(tavix.signal(SIGTERM));
        QVERIFY(tavix.waitForEnd());
        QCOMPARE(tavix.process.exitCode(), 0);
        QVERIFY2(!tavix.log().contains(QLatin1String("[Banner: CRIT]")), qPrintable(tavix.log()));
    }
};

QTEST_MAIN(BannerRoadProgramTest)
#include "bannerroadprogramtest.moc"
