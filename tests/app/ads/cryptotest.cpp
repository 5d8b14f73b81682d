/*
 * Tests the cipher service on awkward input and compares its pass phrase, key, IV and certificate
 * with values worked out here. initTestCase stores scrambled key data and its two numbers in the
 * settings, from which a service asked for without arguments derives its pass phrase.
 * Crypto::instance() hands out one shared object, so cleanup deletes it after each test and data
 * row, and the next one builds its own. The helpers redo the scrambling, the key derivation and
 * the decryption with Qt and OpenSSL, so those expectations do not rest on the service's own code.
 */
#include "Crypto.h"
#include "FrameworkSettings.h"
#include "LogCapture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <openssl/err.h>
#include <openssl/evp.h>

using namespace BannerAdFramework;

namespace {

// The key data this test configures, its scrambling pair and salt.
const QByteArray KeyData = QByteArrayLiteral("The test's own key data, long enough to be realistic: 0123456789");
const quint8 Mask = 0x5C;
const quint8 Addend = 0x21;
const QByteArray Salt = QByteArrayLiteral("wbkuq47h");
const QByteArray FallbackSalt = QByteArrayLiteral("=*=::=*=");
const QByteArray PassPhrase = QByteArrayLiteral("0123456789abcdef0123456789ABCDEF");

QByteArray scrambled(const QByteArray& data)
{
    QByteArray result = data;
    // The sum wraps at 256 before the mask is applied: 'T' is 0x54, plus 0x21 gives 0x75, and XOR
    // 0x5C gives 0x29. Swapping the two operations would give other bytes.
    for (char& byte : result)
        byte = char(quint8(quint8(byte) + Addend) ^ Mask);
    return result;
}

void writeBannerSetting(const QString& key, const QVariant& value)
{
    QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
    settings.setValue(QStringLiteral("BannerAds/") + key, value);
}

// OpenSSL's EVP_BytesToKey with SHA-1, worked out by hand: 48 bytes, key then IV.
QByteArray derivedKeyAndIv(const QByteArray& passPhrase, const QByteArray& salt, int rounds)
{
    QByteArray material;
    QByteArray block;
    // A SHA-1 block has 20 bytes, so three blocks (60 bytes) are made and cut to 48. Each block
    // starts from the one before it, which is empty the first time.
    while (material.size() < 48) {
        block = QCryptographicHash::hash(block + passPhrase + salt, QCryptographicHash::Sha1);
        // Starts at 1 because the hash above is already the first round: 10 rounds mean nine more
        // here.
        for (int i = 1; i < rounds; ++i)
            block = QCryptographicHash::hash(block, QCryptographicHash::Sha1);
        material += block;
    }
    return material.left(48);
}

QByteArray referenceDecrypt(const QByteArray& data, const QByteArray& keyAndIv)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const auto* key = reinterpret_cast<const unsigned char*>(keyAndIv.constData());
    EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, key + 32);
    QByteArray out(data.size() + 16, '\0');
    int length = 0;
    int finalLength = 0;
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                      reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    // The last block is held back until this call, which checks and removes the padding. A wrong
    // key or damaged data normally fails here, and the caller then gets an empty array.
    const bool finished = EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length,
                                              &finalLength);
    EVP_CIPHER_CTX_free(context);
    return finished ? out.left(length + finalLength) : QByteArray();
}

QByteArray filled(int length)
{
    QByteArray data;
    for (int i = 0; i < length; ++i)
        data.append(char('a' + i % 26));
    return data;
}

} // namespace

class CryptoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeBannerSetting(QStringLiteral("CipherKeyData"), QString::fromLatin1(scrambled(KeyData).toBase64()));
        writeBannerSetting(QStringLiteral("KeyDataMask"), QStringLiteral("0x5C"));
        // 33 is Addend in decimal, while the mask above is written in hexadecimal, so both
        // spellings of a number are read.
        writeBannerSetting(QStringLiteral("KeyDataAddend"), QStringLiteral("33"));
    }

    void cleanup()
    {
        // Without this a later row would get the service of an earlier one, since the arguments of
        // instance() count only when the service is made.
        delete Crypto::instance();
    }

    void shouldKeepCipherEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("passPhrase");
        QTest::addColumn<QByteArray>("salt");
        // A service made from these must encrypt exactly like the one under test.
        QTest::addColumn<QByteArray>("samePassPhrase");
        QTest::addColumn<QByteArray>("sameSalt");
        QTest::addColumn<QByteArray>("plain");
        // Padding adds 1 to 16 bytes, so n bytes become 16 * (n / 16 + 1): 15 give 16, 16 give 32
        // and 40 give 48.
        QTest::addColumn<int>("cipherLength");
        QTest::addColumn<bool>("damageLastBlock");
        QTest::addColumn<QStringList>("warnings");

        const QStringList none;
        QTest::newRow("empty input is one padding block")
            << PassPhrase << Salt << PassPhrase << Salt << QByteArray() << 16 << false << none;
        QTest::newRow("15 bytes fill one block") << PassPhrase << Salt << PassPhrase << Salt << filled(15) << 16 << false << none;
        QTest::newRow("16 bytes take a second block")
            << PassPhrase << Salt << PassPhrase << Salt << filled(16) << 32 << false << none;
        QTest::newRow("40-byte pass phrase acts as its first 32")
            << PassPhrase + QByteArrayLiteral("overflow") << Salt << PassPhrase << Salt << filled(20) << 32 << false << none;
        QTest::newRow("7-byte salt falls back")
            << PassPhrase << QByteArrayLiteral("1234567") << PassPhrase << FallbackSalt << filled(5) << 16 << false
            << QStringList{QStringLiteral("[Banner: WARN] AES salt data length must be 8 bytes!"),
                           QStringLiteral("[Banner: WARN] Using the configured fallback salt as salt data.")};
        QTest::newRow("damaged last block leaves the blocks before it")
            << PassPhrase << Salt << PassPhrase << Salt << filled(40) << 48 << true << none;
    }

    void shouldKeepCipherEdgeCases()
    {
        QFETCH(QByteArray, passPhrase);
        QFETCH(QByteArray, salt);
        QFETCH(QByteArray, samePassPhrase);
        QFETCH(QByteArray, sameSalt);
        QFETCH(QByteArray, plain);
        QFETCH(int, cipherLength);
        QFETCH(bool, damageLastBlock);
        QFETCH(QStringList, warnings);

        // Capturing starts before the service is made, because the salt warnings come from its
        // construction.
        LogCapture log;
        Crypto* service = Crypto::instance(passPhrase, salt);
        QCOMPARE(log.plainLines(), warnings);
        for (const QString& line : log.plainLines()) {
            // The log may say that a salt was replaced, but must show neither the given salt nor
            // the fallback.
            QVERIFY(!line.contains(QString::fromLatin1(salt)));
            QVERIFY(!line.contains(QString::fromLatin1(FallbackSalt)));
        }
        QCOMPARE(service->passPhrase(), passPhrase.left(32));
        QCOMPARE(service->salt(), sameSalt);
        Crypto same(samePassPhrase, sameSalt);

        const QByteArray cipher = service->encrypt(plain);
        QCOMPARE(cipher.size(), cipherLength);
        QCOMPARE(same.encrypt(plain), cipher);
        // Decrypting something else in between must leave no chaining state behind, or the second
        // encryption of the same text would differ from the first.
        service->decrypt(same.encrypt(filled(33)));
        QCOMPARE(service->encrypt(plain), cipher);
        QCOMPARE(service->decrypt(cipher), plain);
        QCOMPARE(service->decrypt(QByteArray()), QByteArray());

        if (damageLastBlock) {
            QByteArray damaged = cipher;
            // In CBC a changed bit in the last ciphertext block garbles that whole plaintext block
            // but none before it. Of the 40 bytes the first 32 must survive; the last 8 share
            // their block with the padding and are lost.
            damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x01);
            // OpenSSL collects errors in a queue per thread. It is emptied first, so that the
            // check below sees just what this decryption leaves there.
            ERR_clear_error();
            log.clear();
            QCOMPARE(service->decrypt(damaged), plain.left(cipherLength - 16));
            QCOMPARE(ERR_peek_error(), 0ul);
            QVERIFY(log.lines().isEmpty());
            QCOMPARE(service->decrypt(cipher), plain);
        }
    }

    void shouldDeriveThePassPhraseFromTheConfiguredKeyData()
    {
        Crypto* service = Crypto::instance();
        // The pass phrase is 32 bytes: the 16 of the MD5 of the plain key data, then the first 16
        // of the SHA-1 of its scrambled form.
        const QByteArray expected = QCryptographicHash::hash(KeyData, QCryptographicHash::Md5)
            + QCryptographicHash::hash(scrambled(KeyData), QCryptographicHash::Sha1).left(16);
        QCOMPARE(service->passPhrase(), expected);
        QCOMPARE(service->salt(), Salt);
    }

    void shouldEncryptUnderTheKeyAndIvOfTheSha1Chain()
    {
        Crypto* service = Crypto::instance();
        const QByteArray keyAndIv = derivedKeyAndIv(service->passPhrase(), Salt, 10);
        const QByteArray plain = filled(100);
        QCOMPARE(referenceDecrypt(service->encrypt(plain), keyAndIv), plain);
    }

    void shouldKeepTheFirstServiceWhateverLaterCallersPass()
    {
        Crypto* first = Crypto::instance();
        const QByteArray cipher = first->encrypt(filled(20));
        QCOMPARE(Crypto::instance(PassPhrase, QByteArrayLiteral("12345678")), first);
        QCOMPARE(first->encrypt(filled(20)), cipher);
    }

    void shouldDecryptTheConfiguredCaCertificate()
    {
        QVERIFY(Crypto::instance()->caCertificate().isNull());

        QFile file(QStringLiteral(":/ads/testca.pem"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pem = file.readAll();
        writeBannerSetting(QStringLiteral("CaCertificateData"),
                           QString::fromLatin1(Crypto::instance()->encrypt(pem).toBase64()));
        // The certificate is encrypted before the old service goes. Settings and service are then
        // both renewed, so the next service reads the new value; it can decrypt it because the key
        // data is unchanged.
        FrameworkSettings::reload();
        delete Crypto::instance();

        const QSslCertificate certificate = Crypto::instance()->caCertificate();
        QVERIFY(!certificate.isNull());
        QCOMPARE(certificate, QSslCertificate(pem, QSsl::Pem));
        QCOMPARE(certificate.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("Tavix Test CA")});
    }
};

QTEST_GUILESS_MAIN(CryptoTest)
#include "cryptotest.moc"
