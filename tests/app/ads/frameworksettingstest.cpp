/*
 * Checks how the banner settings are loaded from the QSettings store: built-in values when nothing
 * is stored, configured values when they are valid, and a warning plus the built-in value when
 * they are not. A test writes the settings group, calls reload() and then reads the one shared
 * FrameworkSettings instance through its getters. That instance and the store outlive a single
 * test, so each test replaces the whole group before it reloads. Writing alone changes nothing the
 * getters return; the reload has to follow.
 */
#include "FrameworkSettings.h"
#include "LogCapture.h"

#include <QSettings>
#include <QTest>

using namespace BannerAdFramework;

namespace {

// Replaces the whole group instead of adding to it, so keys left by an earlier test cannot leak
// into the next one. An empty map therefore leaves no banner setting at all. The new values reach
// FrameworkSettings at its next reload().
void writeBannerSettings(const QVariantMap& values)
{
    QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
    // Removing a group name also removes the keys below it. This has to come before beginGroup(),
    // because inside the group the same name would mean a nested one.
    settings.remove(QStringLiteral("BannerAds"));
    settings.beginGroup(QStringLiteral("BannerAds"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

} // namespace

class FrameworkSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldTakeTheBuiltInValuesWithoutSettings()
    {
        writeBannerSettings({});
        // The capture must exist before reload(), since warnings are logged while the settings are
        // read. The last check of this test relies on it: missing settings are normal and must log
        // nothing.
        LogCapture log;
        FrameworkSettings::reload();
        const FrameworkSettings& settings = FrameworkSettings::instance();
        QCOMPARE(settings.cipherSalt(), QStringLiteral("wbkuq47h"));
        QCOMPARE(settings.fallbackSalt(), QByteArrayLiteral("=*=::=*="));
        QCOMPARE(settings.caCertificateData(), QString());
        QCOMPARE(settings.cipherKeyData().size(), 364);
        // fromBase64() skips characters outside its alphabet by default, so this proves that
        // something can be decoded, while the length check above catches a shortened text.
        QVERIFY(!QByteArray::fromBase64(settings.cipherKeyData().toLatin1()).isEmpty());
        // No ad server and no web site: the built-in banners only.
        QCOMPARE(settings.host(), QString());
        QVERIFY(!settings.hasAdServer());
        // The cast gives both sides of the comparison the same type as the getter's result.
        QCOMPARE(settings.port(), quint16(444));
        QCOMPARE(settings.uploadToken(), QStringLiteral("kuldd=zosbk"));
        QCOMPARE(settings.requestTimeoutMs(), 30000);
        QCOMPARE(settings.probeTimeoutMs(), 10000);
        QCOMPARE(settings.adNetworkAppId(), QStringLiteral("RpqnLrhe_XcrauZbkxs_Kbgpi"));
        QCOMPARE(settings.websiteUrl(), QUrl());
        QVERIFY(log.lines().isEmpty());
    }

    void shouldKnowAnAdServerOnlyByAHostAndACaCertificate_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("caData");
        QTest::addColumn<bool>("configured");
        // A null QString means that the key is left out of the store, which the test tells apart
        // from a blank text that is stored.
        QTest::newRow("neither") << QString() << QString() << false;
        QTest::newRow("host without CA") << "ads.example.org" << QString() << false;
        QTest::newRow("CA without host") << QString() << "U2FsdGVk" << false;
        // Two spaces are written to the store as they are, yet must count as no host.
        QTest::newRow("blank host") << "  " << "U2FsdGVk" << false;
        QTest::newRow("host and CA") << "127.0.0.1" << "U2FsdGVk" << true;
    }

    void shouldKnowAnAdServerOnlyByAHostAndACaCertificate()
    {
        QFETCH(QString, host);
        QFETCH(QString, caData);
        QFETCH(bool, configured);
        QVariantMap values;
        // isNull() and not isEmpty(): an absent key and a stored blank text are different cases.
        if (!host.isNull())
            values.insert(QStringLiteral("Host"), host);
        if (!caData.isNull())
            values.insert(QStringLiteral("CaCertificateData"), caData);
        writeBannerSettings(values);
        FrameworkSettings::reload();
        QCOMPARE(FrameworkSettings::instance().hasAdServer(), configured);
    }

    void shouldReadTheAdServerSettings()
    {
        // The values are stored as text, so the getters' number conversion is tested too. The
        // token holds an equals sign to show that it comes back whole. Both time-outs are stored
        // in seconds and returned in milliseconds: 12 becomes 12000 and 3 becomes 3000.
        writeBannerSettings({{QStringLiteral("Host"), QStringLiteral("ads.example.org")},
                             {QStringLiteral("Port"), QStringLiteral("8444")},
                             {QStringLiteral("UploadToken"), QStringLiteral("key=value")},
                             {QStringLiteral("RequestTimeout"), QStringLiteral("12")},
                             {QStringLiteral("ProbeTimeout"), QStringLiteral("3")},
                             {QStringLiteral("AdNetworkAppId"), QStringLiteral("Other_App_Id")},
                             {QStringLiteral("WebsiteUrl"), QStringLiteral("https://example.org/tavix")}});
        FrameworkSettings::reload();
        const FrameworkSettings& settings = FrameworkSettings::instance();
        QCOMPARE(settings.adNetworkAppId(), QStringLiteral("Other_App_Id"));
        QCOMPARE(settings.websiteUrl(), QUrl(QStringLiteral("https://example.org/tavix")));
        QCOMPARE(settings.host(), QStringLiteral("ads.example.org"));
        QCOMPARE(settings.port(), quint16(8444));
        QCOMPARE(settings.uploadToken(), QStringLiteral("key=value"));
        QCOMPARE(settings.requestTimeoutMs(), 12000);
        QCOMPARE(settings.probeTimeoutMs(), 3000);
    }

    void shouldReadTheStoreOnceUntilReloaded()
    {
        writeBannerSettings({{QStringLiteral("CipherSalt"), QStringLiteral("abcdefgh")}});
        FrameworkSettings::reload();
        const FrameworkSettings* first = &FrameworkSettings::instance();
        // The store now differs from what was loaded. The getter must go on returning the old salt
        // until reload() is called.
        writeBannerSettings({{QStringLiteral("CipherSalt"), QStringLiteral("12345678")}});
        QCOMPARE(FrameworkSettings::instance().cipherSalt(), QStringLiteral("abcdefgh"));
        FrameworkSettings::reload();
        // reload() refills the same object, so a reference taken before it stays valid but shows
        // the new values afterwards.
        QCOMPARE(&FrameworkSettings::instance(), first);
        QCOMPARE(FrameworkSettings::instance().cipherSalt(), QStringLiteral("12345678"));
    }

    void shouldReadTheConfiguredValues()
    {
        // The mask is given in hexadecimal and the addend in decimal, as both forms must be
        // accepted: 0x5c is 5 * 16 + 12 = 92. An addend of 200 lies above 127 and so would not
        // survive a signed byte.
        writeBannerSettings({{QStringLiteral("CipherKeyData"), QStringLiteral("a2V5")},
                             {QStringLiteral("CaCertificateData"), QStringLiteral("Y2E=")},
                             {QStringLiteral("FallbackSalt"), QStringLiteral("87654321")},
                             {QStringLiteral("KeyDataMask"), QStringLiteral("0x5c")},
                             {QStringLiteral("KeyDataAddend"), QStringLiteral("200")}});
        FrameworkSettings::reload();
        const FrameworkSettings& settings = FrameworkSettings::instance();
        QCOMPARE(settings.cipherKeyData(), QStringLiteral("a2V5"));
        QCOMPARE(settings.caCertificateData(), QStringLiteral("Y2E="));
        QCOMPARE(settings.fallbackSalt(), QByteArrayLiteral("87654321"));
        QCOMPARE(int(settings.keyDataMask()), 0x5c);
        QCOMPARE(int(settings.keyDataAddend()), 200);
    }

    // Each row stores one bad value under one key and names the text with which the log line must
    // end.
    void shouldKeepTheBuiltInValueForABadSetting_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("warning");

        const QString byteWarning = QStringLiteral("is not a number from 0 to 255; using the built-in value.");
        // 256 and -1 lie just outside the byte range. A plain cast to quint8 would turn them into
        // 0 and 255 and hide the mistake.
        QTest::newRow("mask above a byte") << "KeyDataMask" << "256" << byteWarning;
        QTest::newRow("addend not a number") << "KeyDataAddend" << "ten" << byteWarning;
        QTest::newRow("negative addend") << "KeyDataAddend" << "-1" << byteWarning;
        // Just the end of the message, shared by both time-outs, whose upper limit is 3600
        // seconds.
        const QString numberWarning = QStringLiteral("to 3600; using the built-in value.");
        const QString portWarning = QStringLiteral("is not a number from 1 to 65535; using the built-in value.");
        QTest::newRow("port zero") << "Port" << "0" << portWarning;
        // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464, a port that looks valid; the
        // range must be checked before the value is narrowed.
        QTest::newRow("port above 65535") << "Port" << "70000" << portWarning;
        QTest::newRow("time-out not a number") << "RequestTimeout" << "soon" << numberWarning;
        QTest::newRow("probe time-out zero") << "ProbeTimeout" << "-5" << numberWarning;
        // Five characters here and twelve in the next row, on either side of the required eight. A
        // salt of the wrong length is refused, not padded or cut.
        QTest::newRow("short fallback salt") << "FallbackSalt" << "short"
                                             << "The setting FallbackSalt must be 8 characters long; using the built-in value.";
        QTest::newRow("long fallback salt") << "FallbackSalt" << "far too long"
                                            << "The setting FallbackSalt must be 8 characters long; using the built-in value.";
        const QString websiteWarning = QStringLiteral("The setting WebsiteUrl is not an https address; using the built-in value.");
        QTest::newRow("web site on a file") << "WebsiteUrl" << "file:///etc/passwd" << websiteWarning;
        QTest::newRow("web site in clear") << "WebsiteUrl" << "http://example.org/" << websiteWarning;
    }

    void shouldKeepTheBuiltInValueForABadSetting()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, warning);

        // Loads the built-in values first and keeps them for comparison, so that these numbers
        // need not be repeated here.
        writeBannerSettings({});
        FrameworkSettings::reload();
        const quint8 mask = FrameworkSettings::instance().keyDataMask();
        const quint8 addend = FrameworkSettings::instance().keyDataAddend();
        const quint16 port = FrameworkSettings::instance().port();
        const int requestTimeout = FrameworkSettings::instance().requestTimeoutMs();
        const int probeTimeout = FrameworkSettings::instance().probeTimeoutMs();

        writeBannerSettings({{key, value}});
        // Created after the first reload(), so that it holds the messages of the second one alone.
        LogCapture log;
        FrameworkSettings::reload();
        const FrameworkSettings& settings = FrameworkSettings::instance();
        QCOMPARE(settings.keyDataMask(), mask);
        QCOMPARE(settings.keyDataAddend(), addend);
        QCOMPARE(settings.port(), port);
        QCOMPARE(settings.requestTimeoutMs(), requestTimeout);
        QCOMPARE(settings.probeTimeoutMs(), probeTimeout);
        QCOMPARE(settings.fallbackSalt(), QByteArrayLiteral("=*=::=*="));
        QCOMPARE(settings.websiteUrl(), QUrl());
        // One bad key gives exactly one warning. A failed QCOMPARE leaves the test, so first()
        // below is not reached with an empty list.
        QCOMPARE(log.plainLines().size(), 1);
        QVERIFY(log.plainLines().first().startsWith(QStringLiteral("[Banner: WARN]")));
        QVERIFY(log.plainLines().first().endsWith(warning));
        // The warning names the key but must not repeat the stored value. A new row needs a value
        // that is not part of the message itself: port 0 works because "1 to 65535" has no 0,
        // whereas a time-out of 0 would be found in 3600.
        QVERIFY(!log.plainLines().first().contains(value));
    }
};

QTEST_GUILESS_MAIN(FrameworkSettingsTest)
#include "frameworksettingstest.moc"
