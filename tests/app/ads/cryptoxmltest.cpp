#include "Crypto.h"
#include "CryptoXml.h"
#include "LogCapture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using BannerAdFramework::Crypto;

namespace {

// A file as the format lays it out: the encrypted document, then its plain MD5.
QByteArray fileOf(const QByteArray& document)
{
    return Crypto::instance()->encrypt(document) + QCryptographicHash::hash(document, QCryptographicHash::Md5);
}

QByteArray documentOf(const QByteArray& file)
{
    return Crypto::instance()->decrypt(file.left(file.size() - 16));
}

// A document with one section around the given key elements.
QByteArray documentWithKeys(const QByteArray& keys)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n<section name=\"g\">\n" + keys
        + "\n</section>\n</config>\n";
}

QByteArray written(const QSettings::SettingsMap& map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCryptoXml(buffer, map);
    return buffer.data();
}

bool readBytes(const QByteArray& bytes, QSettings::SettingsMap* map)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return readCryptoXml(buffer, *map);
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The "key" elements of a written file by section name ("" for the unnamed one).
QMap<QString, QList<QDomElement>> keysBySection(const QByteArray& file)
{
    QDomDocument document;
    document.setContent(documentOf(file));
    QMap<QString, QList<QDomElement>> sections;
    const QDomNodeList sectionNodes = document.documentElement().elementsByTagName(QStringLiteral("section"));
    for (int i = 0; i < sectionNodes.size(); ++i) {
        const QDomElement section = sectionNodes.at(i).toElement();
        const QDomNodeList keys = section.elementsByTagName(QStringLiteral("key"));
        QList<QDomElement>& list = sections[section.attribute(QStringLiteral("name"))];
        for (int k = 0; k < keys.size(); ++k)
            list.append(keys.at(k).toElement());
    }
    return sections;
}

// 100 kB of markup that needs escaping, with the given text inside.
QString awkwardHtml(const QString& inside)
{
    QString html = QStringLiteral("<div class=\"ad\" title='Fünf & \"zwölf\"'>Crème brûlée &amp; <b>Ærø</b> — 日本 🙂</div>\n"
                                  "<script>if (a < b && c > d) x = ']]>';</script>")
        + inside;
    while (html.size() < 100 * 1024)
        html += QStringLiteral("<p>Line ") + QString::number(html.size()) + QStringLiteral(" &lt;ü&gt; </p>\n");
    return html;
}

} // namespace

class CryptoXmlTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldReadShortFilesBySize_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("warning");

        QTest::newRow("empty file") << QByteArray() << true << "[Banner: WARN] Null size file.";
        QTest::newRow("10 bytes") << QByteArray(10, 'x') << false << "[Banner: WARN] Corrupted CryptoXML file.";
        QTest::newRow("bare digest of nothing")
            << QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5) << true << QString();
    }

    void shouldReadShortFilesBySize()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, result);
        QFETCH(QString, warning);

        LogCapture log;
        QSettings::SettingsMap map{{QStringLiteral("kept"), 1}};
        QCOMPARE(readBytes(content, &map), result);
        QCOMPARE(map, (QSettings::SettingsMap{{QStringLiteral("kept"), 1}}));
        QCOMPARE(log.plainLines(), warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    void shouldRefuseAFlippedByteAndKeepACopy_data()
    {
        QTest::addColumn<int>("offsetFromEnd");

        QTest::newRow("first ciphertext byte") << -1;
        QTest::newRow("last ciphertext byte") << 17;
        QTest::newRow("first digest byte") << 16;
        QTest::newRow("last digest byte") << 1;
    }

    void shouldRefuseAFlippedByteAndKeepACopy()
    {
        QFETCH(int, offsetFromEnd);

        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tavix.cxml"));
        QByteArray content = written({{QStringLiteral("Banner/QueueRounds"), 3}});
        const int offset = offsetFromEnd < 0 ? 0 : content.size() - offsetFromEnd;
        content[offset] = char(content.at(offset) ^ 0x40);
        QVERIFY(writeFile(path, content));

        LogCapture log;
        QFile file(path);
        QSettings::SettingsMap map;
        QVERIFY(!readCryptoXml(file, map));
        QVERIFY(map.isEmpty());
        QVERIFY(log.contains(QStringLiteral("[Banner: WARN] CryptoXML checksum error. File is corrupted.")));
        QCOMPARE(fileContent(path + QStringLiteral(".corrupt")), content);

        // The same refused file again keeps one copy; another one is kept beside it.
        QFile again(path);
        QVERIFY(!readCryptoXml(again, map));
        QVERIFY(!QFile::exists(path + QStringLiteral(".corrupt.1")));
        QByteArray other = content;
        other[0] = char(other.at(0) ^ 0x01);
        QVERIFY(writeFile(path, other));
        QFile changed(path);
        QVERIFY(!readCryptoXml(changed, map));
        QCOMPARE(fileContent(path + QStringLiteral(".corrupt")), content);
        QCOMPARE(fileContent(path + QStringLiteral(".corrupt.1")), other);
    }

    void shouldKeepACopyOfATooShortFile()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tavix.xcache"));
        QVERIFY(writeFile(path, "0123456789"));
        QFile file(path);
        QSettings::SettingsMap map;
        QVERIFY(!readCryptoXml(file, map));
        QCOMPARE(fileContent(path + QStringLiteral(".corrupt")), QByteArray("0123456789"));
    }

    void shouldWriteOneSectionPerGroup()
    {
        const QSettings::SettingsMap map{{QStringLiteral("a"), true},
                                         {QStringLiteral("b/c"), 5},
                                         {QStringLiteral("b/d"), QStringLiteral("x")},
                                         {QStringLiteral("e/f/g"), 1}};
        LogCapture log;
        const QByteArray file = written(map);
        QCOMPARE(log.plainLines(), QStringList{QStringLiteral("[Banner: WARN] Config depth > 2 not supported, yet.")});

        const QByteArray document = documentOf(file);
        QVERIFY(document.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(document.contains("\n    <section name=\"b\">\n        <key name=\"c\" type=\"2\">5</key>"));
        QCOMPARE(file.size(), 16 * (document.size() / 16 + 1) + 16);

        const auto sections = keysBySection(file);
        QCOMPARE(sections.keys(), (QStringList{QString(), QStringLiteral("b")}));
        const QList<QDomElement> general = sections.value(QString());
        QCOMPARE(general.size(), 1);
        QCOMPARE(general.at(0).attribute(QStringLiteral("name")), QStringLiteral("a"));
        QCOMPARE(general.at(0).attribute(QStringLiteral("type")), QStringLiteral("1"));
        QCOMPARE(general.at(0).text(), QStringLiteral("1"));
        const QList<QDomElement> b = sections.value(QStringLiteral("b"));
        QCOMPARE(b.size(), 2);
        QCOMPARE(b.at(0).attribute(QStringLiteral("type")), QStringLiteral("2"));
        QCOMPARE(b.at(0).text(), QStringLiteral("5"));
        QCOMPARE(b.at(1).attribute(QStringLiteral("name")), QStringLiteral("d"));
        QCOMPARE(b.at(1).attribute(QStringLiteral("type")), QStringLiteral("10"));
        QCOMPARE(b.at(1).text(), QStringLiteral("x"));

        QSettings::SettingsMap back;
        QVERIFY(readBytes(file, &back));
        QCOMPARE(back, (QSettings::SettingsMap{{QStringLiteral("a"), true},
                                               {QStringLiteral("b/c"), 5},
                                               {QStringLiteral("b/d"), QStringLiteral("x")}}));
    }

    void shouldGiveEveryDocumentLengthItsFileLength()
    {
        for (int length = 0; length < 40; ++length) {
            const QByteArray file = written({{QStringLiteral("k"), QString(length, QLatin1Char('v'))}});
            QCOMPARE(file.size(), 16 * (documentOf(file).size() / 16 + 1) + 16);
        }
    }

    void shouldRoundTripValuesByType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("base64");
        QTest::addColumn<QString>("keyBack");
        QTest::addColumn<QVariant>("valueBack");

        const QDateTime utc(QDate(2011, 6, 1), QTime(6, 15, 30, 250), Qt::UTC);
        QTest::newRow("double") << "d" << QVariant(2.718281828459045) << "6" << true << "d" << QVariant(2.718281828459045);
        QTest::newRow("date-time") << "t" << QVariant(utc) << "16" << true << "t" << QVariant(utc);
        QTest::newRow("date-time at an offset comes back in UTC")
            << "t" << QVariant(QDateTime::fromString(QStringLiteral("2011-06-01T08:15:30.250+02:00"), Qt::ISODateWithMs))
            << "16" << true << "t" << QVariant(utc);
        QTest::newRow("unsigned") << "u" << QVariant(4294967295u) << "3" << false << "u" << QVariant(4294967295u);
        QTest::newRow("long long") << "l" << QVariant(-(qlonglong(1) << 40)) << "4" << false << "l"
                                   << QVariant(-(qlonglong(1) << 40));
        QTest::newRow("url") << "g/u" << QVariant(QUrl(QStringLiteral("https://ads.example/a?b=1&c=2"))) << "17" << false
                             << "g/u" << QVariant(QUrl(QStringLiteral("https://ads.example/a?b=1&c=2")));
        QTest::newRow("byte array") << "g/b" << QVariant(QByteArray("\0\x01\xff", 3)) << "12" << true << "g/b"
                                    << QVariant(QByteArray("\0\x01\xff", 3));
        QTest::newRow("empty string reads back invalid") << "s" << QVariant(QString()) << "10" << false << "s"
                                                         << QVariant();
        QTest::newRow("general group") << "%%general%%/x" << QVariant(7) << "2" << false << "x" << QVariant(7);
        QTest::newRow("string with a control character")
            << "s" << QVariant(QStringLiteral("a\x01z")) << "10" << true << "s" << QVariant(QStringLiteral("a\x01z"));
    }

    void shouldRoundTripValuesByType()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(bool, base64);
        QFETCH(QString, keyBack);
        QFETCH(QVariant, valueBack);

        const QByteArray file = written({{key, value}});
        const auto sections = keysBySection(file);
        QCOMPARE(sections.size(), 1);
        const QDomElement element = sections.first().first();
        QCOMPARE(element.attribute(QStringLiteral("type")), type);
        QCOMPARE(element.firstChild().isCDATASection(), base64);

        QSettings::SettingsMap back;
        QVERIFY(readBytes(file, &back));
        QCOMPARE(back.keys(), QStringList{keyBack});
        QCOMPARE(back.value(keyBack), valueBack);
        if (valueBack.type() == QVariant::DateTime)
            QCOMPARE(back.value(keyBack).toDateTime().timeSpec(), Qt::UTC);
    }

    void shouldWriteAnIntListInTheQt4StreamForm()
    {
        const QByteArray file = written({{QStringLiteral("Banner/Sizes"), QVariantList{2, 21, 255}}});
        const QDomElement element = keysBySection(file).value(QStringLiteral("Banner")).first();
        QCOMPARE(element.attribute(QStringLiteral("type")), QStringLiteral("9"));
        const QByteArray bytes = QByteArray::fromBase64(element.text().toLatin1());
        QVERIFY2(bytes.startsWith(QByteArray("\0\0\0\x09\0", 5)), bytes.toHex().constData());
        // The list's length, then each element as a variant of type 2.
        QVERIFY(bytes.mid(5).startsWith(QByteArray("\0\0\0\x03\0\0\0\x02\0\0\0\0\x02", 13)));
    }

    void shouldReadKeyElementsByTheirAttributes_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QString>("warning");

        QTest::newRow("boolean spelled out")
            << QByteArray("<key name=\"k\" type=\"1\">true</key>") << QVariantMap() << "Invalid boolean value.";
        QTest::newRow("integer that is not") << QByteArray("<key name=\"k\" type=\"2\">12a</key>") << QVariantMap()
                                             << "Invalid integer value.";
        QTest::newRow("negative unsigned") << QByteArray("<key name=\"k\" type=\"3\">-1</key>") << QVariantMap()
                                           << "Invalid unsigned integer value.";
        QTest::newRow("long long with an exponent") << QByteArray("<key name=\"k\" type=\"4\">1e3</key>") << QVariantMap()
                                                    << "Invalid long long value.";
        QTest::newRow("negative unsigned long long") << QByteArray("<key name=\"k\" type=\"5\">-3</key>") << QVariantMap()
                                                     << "Invalid unsigned long long value.";
        QTest::newRow("unsigned long long") << QByteArray("<key name=\"k\" type=\"5\">18446744073709551615</key>")
                                            << QVariantMap{{"g/k", QVariant(Q_UINT64_C(18446744073709551615))}} << QString();
        QTest::newRow("plain double") << QByteArray("<key name=\"k\" type=\"6\">1.5</key>") << QVariantMap()
                                      << "Invalid type. Other types must be encoded in Base64.";
        QTest::newRow("type not a number") << QByteArray("<key name=\"k\" type=\"two\">5</key>") << QVariantMap()
                                           << QString();
        QTest::newRow("no name") << QByteArray("<key type=\"2\">5</key>") << QVariantMap()
                                 << "Name attribute is missing. Invalid key.";
        QTest::newRow("no type reads as text")
            << QByteArray("<key name=\"k\">5</key>") << QVariantMap{{"g/k", QStringLiteral("5")}}
            << "Type attribute is missing. Key considered to be a string.";
        QTest::newRow("later duplicate wins")
            << QByteArray("<key name=\"k\" type=\"2\">1</key><key name=\"k\" type=\"2\">2</key>")
            << QVariantMap{{"g/k", 2}} << QString();
        QTest::newRow("escaped text") << QByteArray("<key name=\"k\" type=\"10\">a &amp; &lt;b&gt; &#252;</key>")
                                      << QVariantMap{{"g/k", QStringLiteral("a & <b> ü")}} << QString();
        QTest::newRow("malformed rest keeps what came before")
            << QByteArray("<key name=\"k\" type=\"2\">1</key><oops <key name=\"j\" type=\"2\">2</key>")
            << QVariantMap{{"g/k", 1}} << QString();
    }

    void shouldReadKeyElementsByTheirAttributes()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QVariantMap, expected);
        QFETCH(QString, warning);

        LogCapture log;
        QSettings::SettingsMap map;
        QVERIFY(readBytes(fileOf(documentWithKeys(keys)), &map));
        QCOMPARE(map, expected);
        QCOMPARE(log.plainLines(),
                 warning.isEmpty() ? QStringList() : QStringList{QStringLiteral("[Banner: WARN] ") + warning});
    }

    void shouldRoundTripAwkwardHtmlThroughASettingsFile_data()
    {
        QTest::addColumn<QString>("html");

        QTest::newRow("escaped markup") << awkwardHtml(QStringLiteral("\n\ttab "));
        QTest::newRow("carriage return and control character") << awkwardHtml(QStringLiteral("\r\n\x01 "));
    }

    void shouldRoundTripAwkwardHtmlThroughASettingsFile()
    {
        QFETCH(QString, html);
        static const QSettings::Format format
            = QSettings::registerFormat(QStringLiteral("cxmltest"), readCryptoXml, writeCryptoXml, Qt::CaseSensitive);
        QString path;
        {
            QSettings settings(format, QSettings::UserScope, QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
            settings.setValue(QStringLiteral("Cache_Recipe_1_2/BannerHTML"), html);
            settings.setValue(QStringLiteral("Cache_Recipe_1_2/Interval"), 30);
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
            path = settings.fileName();
        }
        QCOMPARE(path, QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Dravmoor/Tavix.cxmltest")));

        LogCapture log;
        QFile file(path);
        QSettings::SettingsMap map;
        QVERIFY(readCryptoXml(file, map));
        QCOMPARE(map.value(QStringLiteral("Cache_Recipe_1_2/BannerHTML")).toString(), html);
        QCOMPARE(map.value(QStringLiteral("Cache_Recipe_1_2/Interval")), QVariant(30));
        QVERIFY(log.lines().isEmpty());
    }

    void shouldReportADeviceThatCannotOpen()
    {
        LogCapture log;
        QFile missing(QStringLiteral("/nonexistent/folder/Tavix.cxml"));
        QSettings::SettingsMap map;
        QVERIFY(!readCryptoXml(missing, map));
        QCOMPARE(log.plainLines(), QStringList{QStringLiteral("[Banner: CRIT] Cannot open device.")});
    }
};

QTEST_GUILESS_MAIN(CryptoXmlTest)
#include "cryptoxmltest.moc"
