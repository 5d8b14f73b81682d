/*
 * Tests the reader and writer of the encrypted XML settings format, mostly in memory and on disk
 * where copies of refused files matter. The writer turns a settings map into a document of
 * sections and keys, encrypts it and appends the digest; the reader goes the other way and adds to
 * the caller's map. Helpers build files by hand with a valid digest, so that damage inside the
 * document gets past the checksum and reaches the check it is meant for. The tests go from damaged
 * files through refused values to round trips by type and through QSettings. LogCapture is set up
 * before the read or write whose messages are compared.
 */
#include "Crypto.h"
#include "CryptoXml.h"
#include "LogCapture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QNetworkCacheMetaData>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using BannerAdFramework::Crypto;

namespace {

// A file as the format lays it out: the encrypted document, then its plain MD5.
QByteArray fileOf(const QByteArray& document)
{
    // The digest is taken over the plain document and not over the ciphertext, so a reader can
    // check it only after decrypting.
    return Crypto::instance()->encrypt(document) + QCryptographicHash::hash(document, QCryptographicHash::Md5);
}

QByteArray documentOf(const QByteArray& file)
{
    // Cuts off the 16 digest bytes without checking them; what remains is whole cipher blocks.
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
    // The buffer is handed over closed, as the files in the other tests are: the reader opens its
    // device itself.
    QBuffer buffer;
    buffer.setData(bytes);
    return readCryptoXml(buffer, *map);
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array, so comparisons with this result
    // need expected content that is not empty.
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
        // Sections of the same name would add to one list, in document order. The map sorts by
        // name, which puts the unnamed section first.
        QList<QDomElement>& list = sections[section.attribute(QStringLiteral("name"))];
        for (int k = 0; k < keys.size(); ++k)
            list.append(keys.at(k).toElement());
    }
    return sections;
}

// Bytes in the stream form of the stores: big-endian numbers after each other.
QByteArray be32(quint32 value)
{
    QByteArray bytes;
    // No stream version is set, because a plain 32-bit number has the same four bytes in all of
    // them: 9 gives 00 00 00 09.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// A serialised variant: its type, the null flag, then what follows.
QByteArray variantBytes(quint32 type, const QByteArray& payload)
{
    // The payload is taken as it is, so a test can announce a length that the bytes after it do
    // not hold. The header is five bytes: four for the type and one for the flag, here zero for
    // not null.
    return be32(type) + QByteArray(1, '\0') + payload;
}

// A value in the stream form the stores keep (variants, cache metadata).
template <typename Value>
QByteArray streamed(const Value& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version is fixed because the stream form of variants and dates differs between Qt
    // versions. With the default one the bytes would depend on the Qt in use and not match what
    // the stores keep.
    stream.setVersion(QDataStream::Qt_4_6);
    stream << value;
    return bytes;
}

// Fills the address, both dates, the headers and the attributes, so that a check walking through
// the serialised form meets real content in each of these parts.
QNetworkCacheMetaData bannerImageMetaData()
{
    QNetworkCacheMetaData metaData;
    metaData.setUrl(QUrl(QStringLiteral("https://ads.example:444/img/spring.png")));
    metaData.setExpirationDate(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    metaData.setLastModified(QDateTime(QDate(2011, 5, 2), QTime(9, 30), Qt::UTC));
    metaData.setRawHeaders({{"Content-Type", "image/png"}, {"Cache-Control", "max-age=31536000"}});
    metaData.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200},
                            {QNetworkRequest::HttpReasonPhraseAttribute, QByteArray("OK")}});
    return metaData;
}

// A key element whose value is the given serialised bytes.
QByteArray base64Key(const QByteArray& name, int type, const QByteArray& bytes)
{
    // The type stands twice, as the attribute and again at the start of the serialised bytes. It
    // is passed separately here, so callers must keep both in step unless they want them to
    // differ. CDATA marks the content as Base64.
    return "<key name=\"" + name + "\" type=\"" + QByteArray::number(type) + "\"><![CDATA[" + bytes.toBase64()
        + "]]></key>";
}

// A document of the given key elements, each "Group/Key" in its own section.
QByteArray documentWith(const QList<QPair<QByteArray, QByteArray>>& keys)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
    for (const auto& [group, key] : keys)
        document += "<section name=\"" + group + "\">\n" + key + "\n</section>\n";
    return document + "</config>\n";
}

// 100 kB of markup that needs escaping, with the given text inside.
QString awkwardHtml(const QString& inside)
{
    // The script holds "]]>", which would end a CDATA section early, and the markup already holds
    // entities such as &amp;, which must come back as they were and not be decoded once too often.
    QString html = QStringLiteral("<div class=\"ad\" title='Fünf & \"zwölf\"'>Crème brûlée &amp; <b>Ærø</b> — 日本 🙂</div>\n"
                                  "<script>if (a < b && c > d) x = ']]>';</script>")
        + inside;
    // Counts UTF-16 units, so the text is at least 100 * 1024 of them long and somewhat longer in
    // UTF-8.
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

        // Sixteen bytes of digest are the least a file with content can have. Nothing at all
        // counts as empty settings and is read with a warning, 10 bytes are refused, and the
        // digest of an empty document is read silently.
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
        // An entry put in beforehand shows that the reader neither clears the map nor adds to it,
        // whether the file is accepted or refused.
        QSettings::SettingsMap map{{QStringLiteral("kept"), 1}};
        QCOMPARE(readBytes(content, &map), result);
        QCOMPARE(map, (QSettings::SettingsMap{{QStringLiteral("kept"), 1}}));
        QCOMPARE(log.plainLines(), warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    void shouldRefuseAFlippedByteAndKeepACopy_data()
    {
        QTest::addColumn<int>("offsetFromEnd");

        // Offsets count back from the end, past the 16 digest bytes: 16 is the first of them and
        // 17 the last byte of the ciphertext. The -1 stands for the very first byte of the file,
        // whatever its length.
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
        // One changed bit is enough: in the ciphertext it changes the decrypted document, in the
        // digest the value that document is compared with.
        content[offset] = char(content.at(offset) ^ 0x40);
        QVERIFY(writeFile(path, content));

        LogCapture log;
        QFile file(path);
        QSettings::SettingsMap map;
        QVERIFY(!readCryptoXml(file, map));
        QVERIFY(map.isEmpty());
        QVERIFY(log.contains(QStringLiteral("[Banner: WARN] CryptoXML checksum error. File is corrupted.")));
        // The copy holds the refused bytes unchanged, which is what makes a later look at the
        // damage possible.
        QCOMPARE(fileContent(path + QStringLiteral(".corrupt")), content);

        // The same refused file again keeps one copy; another one is kept beside it.
        QFile again(path);
        QVERIFY(!readCryptoXml(again, map));
        // Reading the same damaged file at every start must not pile up copies, so an equal copy
        // counts as already kept.
        QVERIFY(!QFile::exists(path + QStringLiteral(".corrupt.1")));
        QByteArray other = content;
        // Another bit than the 0x40 above, so in the row that damaged the first byte this does not
        // repair it but makes a second, different damaged file.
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
        // Ten bytes cannot even hold the digest, so this file is refused before any decryption,
        // and yet it has to be kept like the others.
        QVERIFY(writeFile(path, "0123456789"));
        QFile file(path);
        QSettings::SettingsMap map;
        QVERIFY(!readCryptoXml(file, map));
        QCOMPARE(fileContent(path + QStringLiteral(".corrupt")), QByteArray("0123456789"));
    }

    void shouldRefuseAForgedValueWithoutDecodingIt_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("reason");

        // As a length this is 2147483647, with few or no bytes behind it. A decoder that believed
        // the number could try to reserve memory for it, so the reader must compare it with the
        // bytes left.
        const QByteArray huge = be32(0x7fffffff);
        QTest::newRow("list bomb") << QByteArray("Banner") << base64Key("Sizes", 9, variantBytes(9, huge))
                                   << "Banner/Sizes holds a list of 2147483647 entries in 0 bytes";
        // A text's length is counted in bytes of UTF-16 and therefore even, hence 0x7ffffffe,
        // which is 2147483646.
        QTest::newRow("string bomb") << QByteArray("Queue_Recipe_7")
                                     << base64Key("Size_2_HTML", 10, variantBytes(10, be32(0x7ffffffe)))
                                     << "Queue_Recipe_7/Size_2_HTML holds a text of 2147483646 bytes in 0";
        QTest::newRow("map bomb") << QByteArray("g") << base64Key("m", 8, variantBytes(8, huge))
                                  << "g/m holds a map of 2147483647 entries in 0 bytes";
        QTest::newRow("text list bomb") << QByteArray("g") << base64Key("l", 11, variantBytes(11, huge))
                                        << "g/l holds a text list of 2147483647 entries in 0 bytes";
        // Six bytes follow the announced length, so the message must give the 6 that are there and
        // not just zero.
        QTest::newRow("bytes bomb") << QByteArray("Cache_Recipe_7_2")
                                    << base64Key("Data_0a1b", 12, variantBytes(12, huge + "GIF89a"))
                                    << "Cache_Recipe_7_2/Data_0a1b holds a byte array of 2147483647 bytes in 6";
        QTest::newRow("bit array bomb") << QByteArray("g") << base64Key("b", 13, variantBytes(13, be32(0xffffffff)))
                                        << "g/b holds a cut bit array";
        QByteArray nested = variantBytes(2, be32(1));
        // Puts nine lists of one element each around an integer, one more than the eight levels
        // allowed. Every length in it is true, so nothing but the depth can be the reason for the
        // refusal.
        for (int level = 0; level < 9; ++level)
            nested = variantBytes(9, be32(1) + nested);
        QTest::newRow("lists nested without end")
            << QByteArray("g") << base64Key("n", 9, nested) << "g/n holds values nested deeper than 8";
        // A user type is followed by its type name, here five bytes with the closing zero. The
        // type number alone must lead to the refusal, before anything is looked up by that name.
        QTest::newRow("user type") << QByteArray("g")
                                   << base64Key("u", 127, variantBytes(127, be32(5) + QByteArray("QPen\0", 5)))
                                   << "g/u holds a value of type 127";

        // The list of raw headers comes last in this stream form, so an empty one ends in a
        // four-byte count of zero. Those four bytes are replaced by the huge count. The byte array
        // around them stays correct, so the fault shows only when the metadata inside is checked
        // too.
        QByteArray headerBomb = streamed(QNetworkCacheMetaData());
        headerBomb.chop(4);
        headerBomb += huge;
        QTest::newRow("cache metadata header bomb")
            << QByteArray("Cache_Recipe_7_2")
            << base64Key("Meta_0a1b", 12, streamed(QVariant(headerBomb)))
            << "Cache_Recipe_7_2/Meta_0a1b holds a header list of 2147483647 entries in 0 bytes";

        // From here on the values are well formed but of the wrong type for their key. The names
        // of the stores' own keys fix which type they may hold, and a list is also judged by its
        // elements.
        QTest::newRow("counter as text") << QByteArray("Banner") << QByteArray("<key name=\"QueueRounds\" type=\"10\">3</key>")
                                         << "Banner/QueueRounds holds a value of type QString";
        QTest::newRow("download date as a list")
            << QByteArray("Banner") << base64Key("QueueDownloadDate", 9, streamed(QVariant(QVariantList{1, 2})))
            << "Banner/QueueDownloadDate holds a value of type QVariantList";
        QTest::newRow("sizes that are texts")
            << QByteArray("Banner") << base64Key("Sizes", 9, streamed(QVariant(QVariantList{QStringLiteral("2")})))
            << "Banner/Sizes holds a value of type QVariantList";
        QTest::newRow("banner markup as bytes")
            << QByteArray("Cache_Recipe_7_2") << base64Key("BannerHTML", 12, streamed(QVariant(QByteArray("<b>x</b>"))))
            << "Cache_Recipe_7_2/BannerHTML holds a value of type QByteArray";
        // The words are read as metadata, which starts with the length of the address. The letters
        // "plai" are 0x706c6169, or 1886151017, and 7 of the 11 bytes remain after them.
        QTest::newRow("cache metadata that is a text")
            << QByteArray("Cache_Recipe_7_2") << base64Key("Meta_0a1b", 12, streamed(QVariant(QByteArray("plain words"))))
            << "Cache_Recipe_7_2/Meta_0a1b holds a byte array of 1886151017 bytes in 7";

        QByteArray cut = streamed(QVariant(QDateTime(QDate(2011, 6, 1), QTime(6, 15), Qt::UTC)));
        // The type in front stays right; only the end of the date-time is missing.
        cut.chop(3);
        QTest::newRow("cut date-time") << QByteArray("Banner") << base64Key("QueueDownloadDate", 16, cut)
                                       << "Banner/QueueDownloadDate holds a cut date-time";
        // The fixed seed gives the same bytes in every run. The first four are then overwritten
        // with type 9, so that the noise is taken for a list. The expected reason stops before the
        // count, which the random bytes decide.
        QRandomGenerator random(50);
        QByteArray noise(64, '\0');
        for (char& byte : noise)
            byte = char(random.bounded(256));
        noise.replace(0, 4, be32(9));
        QTest::newRow("random bytes after a list type") << QByteArray("g") << base64Key("r", 9, noise)
                                                        << "g/r holds a list of";
    }

    void shouldRefuseAForgedValueWithoutDecodingIt()
    {
        QFETCH(QByteArray, group);
        QFETCH(QByteArray, key);
        QFETCH(QString, reason);

        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tavix.xcache"));
        // This key is valid and stands before the bad one. It must not reach the map either: one
        // refused value refuses the whole file.
        const QByteArray sound = "<key name=\"QueuePosition\" type=\"2\">4</key>";
        // fileOf adds a matching digest, so the checksum passes and the refusal has to come from
        // looking at the value.
        const QByteArray content = fileOf(documentWith({{"Banner", sound}, {group, key}}));
        QVERIFY(writeFile(path, content));

        LogCapture log;
        QFile file(path);
        QSettings::SettingsMap map{{QStringLiteral("kept"), 1}};
        QVERIFY(!readCryptoXml(file, map));
        QCOMPARE(map, (QSettings::SettingsMap{{QStringLiteral("kept"), 1}}));
        const QStringList lines = log.plainLines();
        // Compared by its beginning, because some rows give only the first part of the reason.
        QVERIFY2(!lines.isEmpty() && lines.first().startsWith(QStringLiteral("[Banner: WARN] CryptoXML file refused: ") + reason),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(log.contains(QStringLiteral("[Banner: WARN] Kept a copy of the refused file as \"%1.corrupt\"").arg(path)));
        QCOMPARE(fileContent(path + QStringLiteral(".corrupt")), content);
    }

    void shouldTakeEveryValueTheStoresWrite()
    {
        const QDateTime utc(QDate(2011, 6, 1), QTime(6, 15), Qt::UTC);
        const QByteArray metaData = streamed(bannerImageMetaData());
        // Counterpart to the refused values: the check must not be so strict that it turns away
        // ordinary content. Among it are a null date, a null text, a control character, and bytes
        // with a zero in them, whose length of 8 is given because a C string would end at the
        // zero.
        const QSettings::SettingsMap map{
            {QStringLiteral("Banner/QueueDownloadDate"), utc},
            {QStringLiteral("Banner/QueueRounds"), 2},
            {QStringLiteral("Banner/Sizes"), QVariantList{2, 21, 255}},
            {QStringLiteral("Queue_Recipe_7/URL"), QUrl(QStringLiteral("https://ads.example/go/7"))},
            {QStringLiteral("Queue_Recipe_7/Flags"), 4u},
            {QStringLiteral("Queue_Recipe_7/CacheValidity"), QDateTime()},
            {QStringLiteral("Queue_Recipe_7/Size_2_HTML"), QStringLiteral("<img src=\"a\x01.png\">")},
            {QStringLiteral("Cache_Recipe_7_2/Validity"), utc.addDays(7)},
            {QStringLiteral("Cache_Recipe_7_2/Meta_0a1b"), metaData},
            {QStringLiteral("Cache_Recipe_7_2/Data_0a1b"), QByteArray("GIF89a\0\x01", 8)},
            {QStringLiteral("Cache_Recipe_7_2/BannerHTML"), QString()},
        };
        LogCapture log;
        QSettings::SettingsMap back;
        QVERIFY(readBytes(written(map), &back));
        QCOMPARE(log.plainLines(), QStringList());
        // Comparing the keys shows that no entry was dropped, not even the null text and the null
        // date. Three values are then compared in full.
        QCOMPARE(back.keys(), map.keys());
        QCOMPARE(back.value(QStringLiteral("Banner/Sizes")), map.value(QStringLiteral("Banner/Sizes")));
        QCOMPARE(back.value(QStringLiteral("Cache_Recipe_7_2/Meta_0a1b")).toByteArray(), metaData);
        QCOMPARE(back.value(QStringLiteral("Queue_Recipe_7/Size_2_HTML")),
                 map.value(QStringLiteral("Queue_Recipe_7/Size_2_HTML")));
    }

    void shouldMoveAsideAFileTooLargeForAnySettingsUnread()
    {
        const QTemporaryDir dir;
        // The inner block closes the file before the reader opens it by its path.
        const QString path = dir.filePath(QStringLiteral("Tavix.xcache"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(MaxCryptoXmlFileSize + 16)); // sparse: takes no room
        }
        LogCapture log;
        QFile file(path);
        QSettings::SettingsMap map;
        QVERIFY(!readCryptoXml(file, map));
        QVERIFY(map.isEmpty());
        QVERIFY(log.contains(QStringLiteral("[Banner: WARN] CryptoXML file of %1 bytes refused: no settings file "
                                            "grows beyond %2 bytes.")
                                 .arg(MaxCryptoXmlFileSize + 16)
                                 .arg(MaxCryptoXmlFileSize)));
        // A file this large is renamed and not copied: its name is free afterwards, and the full
        // size is found under the new one.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QFileInfo(path + QStringLiteral(".corrupt")).size(), MaxCryptoXmlFileSize + 16);

        // A small damaged file is read, refused by its digest and copied beside the first.
        QVERIFY(writeFile(path, QByteArray(64, 'x')));
        QFile small(path);
        QVERIFY(!readCryptoXml(small, map));
        QVERIFY(QFile::exists(path + QStringLiteral(".corrupt.1")));
    }

    void shouldWriteOneSectionPerGroup()
    {
        // Covers a key without a group, two keys sharing one group and a key two groups deep. The
        // last has no place in the format: it is left out with a warning, and the others are still
        // written.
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
        // The padding adds 1 to 16 bytes and the digest another 16. A document of 100 bytes would
        // give 16 * (6 + 1) + 16 = 128.
        QCOMPARE(file.size(), 16 * (document.size() / 16 + 1) + 16);

        const auto sections = keysBySection(file);
        QCOMPARE(sections.keys(), (QStringList{QString(), QStringLiteral("b")}));
        const QList<QDomElement> general = sections.value(QString());
        // One entry in the unnamed section, and no section for "e": the key that was too deep is
        // not stored under a shortened name.
        QCOMPARE(general.size(), 1);
        QCOMPARE(general.at(0).attribute(QStringLiteral("name")), QStringLiteral("a"));
        // The type attribute is the number of the variant's type: 1 for a boolean, 2 for an
        // integer, 10 for a text. A boolean is stored as 1, not as a word.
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
        // Adding letters one at a time takes the document through every remainder by 16. That
        // includes an exact multiple, where the padding is a whole block of its own.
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
        // True where the value is kept as its serialised bytes in Base64, false where it stands as
        // readable text.
        QTest::addColumn<bool>("base64");
        QTest::addColumn<QString>("keyBack");
        QTest::addColumn<QVariant>("valueBack");

        const QDateTime utc(QDate(2011, 6, 1), QTime(6, 15, 30, 250), Qt::UTC);
        // Kept as bytes, the number returns with all its digits; there is no rounding to decimal
        // text.
        QTest::newRow("double") << "d" << QVariant(2.718281828459045) << "6" << true << "d" << QVariant(2.718281828459045);
        QTest::newRow("date-time") << "t" << QVariant(utc) << "16" << true << "t" << QVariant(utc);
        // 08:15 at two hours ahead of UTC is 06:15 UTC. The moment is kept, the offset is not.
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
        // An element without content cannot tell an empty text from no value, so the key returns
        // with an invalid variant. Callers that convert it to a text still get an empty one.
        QTest::newRow("empty string reads back invalid") << "s" << QVariant(QString()) << "10" << false << "s"
                                                         << QVariant();
        // QSettings uses this prefix for keys without a group. It is dropped on the way, so the
        // value comes back under its bare name.
        QTest::newRow("general group") << "%%general%%/x" << QVariant(7) << "2" << false << "x" << QVariant(7);
        // XML 1.0 has no way to write the character 0x01, not even as a reference, so such a text
        // goes into Base64 while keeping type 10.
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
        // The CDATA section is how the two forms are told apart; an empty text has no child node
        // at all and so counts as readable text.
        QCOMPARE(element.firstChild().isCDATASection(), base64);

        QSettings::SettingsMap back;
        QVERIFY(readBytes(file, &back));
        QCOMPARE(back.keys(), QStringList{keyBack});
        QCOMPARE(back.value(keyBack), valueBack);
        // Two date-times are equal when they name the same moment, whatever their time zone, so
        // the comparison above would not notice a local time.
        if (valueBack.type() == QVariant::DateTime)
            QCOMPARE(back.value(keyBack).toDateTime().timeSpec(), Qt::UTC);
    }

    void shouldWriteAnIntListInTheQt4StreamForm()
    {
        const QByteArray file = written({{QStringLiteral("Banner/Sizes"), QVariantList{2, 21, 255}}});
        const QDomElement element = keysBySection(file).value(QStringLiteral("Banner")).first();
        QCOMPARE(element.attribute(QStringLiteral("type")), QStringLiteral("9"));
        const QByteArray bytes = QByteArray::fromBase64(element.text().toLatin1());
        // Type 9 in four bytes, then the null flag. This layout must stay as it is, or files
        // already written could no longer be read.
        QVERIFY2(bytes.startsWith(QByteArray("\0\0\0\x09\0", 5)), bytes.toHex().constData());
        // The list's length, then each element as a variant of type 2.
        QVERIFY(bytes.mid(5).startsWith(QByteArray("\0\0\0\x03\0\0\0\x02\0\0\0\0\x02", 13)));
    }

    void shouldReadKeyElementsByTheirAttributes_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QString>("warning");

        // A key that cannot be read is dropped with a warning and the file still counts as read,
        // unlike the refused serialised values, which cost the whole file. Numbers must be plain
        // and in range: 12a, 1e3 and a minus sign for an unsigned type are all turned down.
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
        // Types without a readable form, such as the double with type 6, are accepted only in
        // Base64, even when the text would convert.
        QTest::newRow("plain double") << QByteArray("<key name=\"k\" type=\"6\">1.5</key>") << QVariantMap()
                                      << "Invalid type. Other types must be encoded in Base64.";
        // This key disappears without any message, unlike the one with no type attribute at all,
        // which is read as a text.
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
        // The keys are taken over while the document is being parsed, so the first one is already
        // in the map when the syntax error stops the parser. The read still reports success and
        // logs nothing.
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
        // Succeeds in every row, also where the only key is dropped; the map and the warning show
        // what became of it.
        QVERIFY(readBytes(fileOf(documentWithKeys(keys)), &map));
        QCOMPARE(map, expected);
        QCOMPARE(log.plainLines(),
                 warning.isEmpty() ? QStringList() : QStringList{QStringLiteral("[Banner: WARN] ") + warning});
    }

    void shouldRoundTripAwkwardHtmlThroughASettingsFile_data()
    {
        QTest::addColumn<QString>("html");

        QTest::newRow("escaped markup") << awkwardHtml(QStringLiteral("\n\ttab "));
        // XML parsers turn a carriage return with line feed into a line feed alone, and 0x01 is
        // not allowed in XML. The control character sends the whole text through Base64, which
        // keeps both.
        QTest::newRow("carriage return and control character") << awkwardHtml(QStringLiteral("\r\n\x01 "));
    }

    void shouldRoundTripAwkwardHtmlThroughASettingsFile()
    {
        QFETCH(QString, html);
        // Static, so that the second row uses the same format again; Qt has room for only a
        // limited number of registered ones.
        static const QSettings::Format format
            = QSettings::registerFormat(QStringLiteral("cxmltest"), readCryptoXml, writeCryptoXml, Qt::CaseSensitive);
        QString path;
        {
            QSettings settings(format, QSettings::UserScope, QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
            settings.setValue(QStringLiteral("Cache_Recipe_1_2/BannerHTML"), html);
            settings.setValue(QStringLiteral("Cache_Recipe_1_2/Interval"), 30);
            // Writes the file at once, so that a failure of the writer shows in the status checked
            // next.
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
            path = settings.fileName();
        }
        // QSettings builds the path from the configuration folder, the two names and the format's
        // name as extension. XDG_CONFIG_HOME must therefore be set when this test runs.
        QCOMPARE(path, QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Dravmoor/Tavix.cxmltest")));

        LogCapture log;
        QFile file(path);
        QSettings::SettingsMap map;
        // Reads the file directly and not through QSettings, which could answer from what it still
        // holds in memory.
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
        // Exactly one message: a file that cannot be opened has no content to keep, so nothing is
        // said about a copy.
        QCOMPARE(log.plainLines(), QStringList{QStringLiteral("[Banner: CRIT] Cannot open device.")});
    }
};

QTEST_GUILESS_MAIN(CryptoXmlTest)
#include "cryptoxmltest.moc"
