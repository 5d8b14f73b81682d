/*
 * Turns the configured key data and salt into one cipher service, made on first use. instance()
 * decodes the Base64 key data, undoes its byte scrambling and hashes the result into a pass
 * phrase; the constructor hands that and the salt to the cipher plug-in, then uses the new cipher
 * to decrypt the CA certificate. Later encrypt() and decrypt() calls go through that same cipher
 * object, or return an empty array when it is missing.
 */
#include "Crypto.h"

#include "BannerLog.h"
#include "Cipher.h"
#include "CipherKit.h"
#include "CipherModule.h"
#include "FrameworkSettings.h"

#include <QCryptographicHash>

namespace BannerAdFramework {

namespace {

const int MaxPassPhraseLength = 32;
const int SaltLength = 8;
const int DerivationRounds = 10;

// Undoes scrambleKeyData byte by byte: XOR first, then subtract, with the cast wrapping modulo
// 256. With mask 0x5A and addend 3, 0x10 becomes 0x4A and then 0x47; scrambling 0x47 gives 0x10
// again.
QByteArray unscrambleKeyData(const QByteArray& data, quint8 mask, quint8 addend)
{
    QByteArray result(data.size(), Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        result[i] = char(quint8((quint8(data.at(i)) ^ mask) - addend));
    return result;
}

QByteArray scrambleKeyData(const QByteArray& data, quint8 mask, quint8 addend)
{
    QByteArray result(data.size(), Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        result[i] = char(quint8(quint8(data.at(i)) + addend) ^ mask);
    return result;
}

// MD5 of the key data followed by SHA-1 of its scrambled form (the configured bytes).
QByteArray passPhraseFromKeyData(const QByteArray& keyData, quint8 mask, quint8 addend)
{
    if (keyData.isEmpty())
        return QByteArray();
    // 16 MD5 bytes and 20 SHA-1 bytes make 36; the constructor keeps the first 32, so the last
    // four SHA-1 bytes play no part in the key.
    return QCryptographicHash::hash(keyData, QCryptographicHash::Md5)
        + QCryptographicHash::hash(scrambleKeyData(keyData, mask, addend), QCryptographicHash::Sha1);
}

} // namespace

Crypto* Crypto::gs_instance = nullptr;

Crypto* Crypto::instance()
{
    if (!gs_instance) {
        const FrameworkSettings& settings = FrameworkSettings::instance();
        const QByteArray configured = QByteArray::fromBase64(settings.cipherKeyData().toLatin1());
        const QByteArray keyData = unscrambleKeyData(configured, settings.keyDataMask(), settings.keyDataAddend());
        gs_instance = new Crypto(passPhraseFromKeyData(keyData, settings.keyDataMask(), settings.keyDataAddend()),
                                 settings.cipherSalt().toLatin1());
    }
    return gs_instance;
}

Crypto* Crypto::instance(const QByteArray& passPhrase, const QByteArray& salt)
{
    // The arguments count only while no service exists; after that they are ignored without a
    // warning.
    if (!gs_instance)
        gs_instance = new Crypto(passPhrase, salt);
    return gs_instance;
}

Crypto::Crypto(const QByteArray& passPhrase, const QByteArray& salt, QObject* parent)
    : QObject(parent)
    , m_passPhrase(passPhrase.left(MaxPassPhraseLength))
{
    if (salt.size() == SaltLength) {
        m_salt = salt;
    } else {
        bannerWarning() << "AES salt data length must be 8 bytes!";
        bannerWarning() << "Using the configured fallback salt as salt data.";
        m_salt = FrameworkSettings::instance().fallbackSalt();
    }
    if (CipherKit* kit = CipherModule::kit())
        m_cipher.reset(kit->createAes256Cbc(m_passPhrase, m_salt, DerivationRounds));
    if (!m_cipher) {
        bannerCritical() << "No cipher: banner log records, settings files and the CA certificate are neither"
                            " read nor written.";
        return;
    }

    // Must follow the creation of m_cipher, because decrypt() gives an empty array without it.
    const QByteArray certificateData = QByteArray::fromBase64(FrameworkSettings::instance().caCertificateData().toLatin1());
    // Kept as text: the first certificate object a process makes loads the TLS library,
    // which only a program with an ad server needs.
    m_caCertificatePem = decrypt(certificateData);
}

Crypto::~Crypto()
{
    // A Crypto constructed directly is not the shared service, so its end must leave gs_instance
    // alone.
    if (gs_instance == this)
        gs_instance = nullptr;
}

bool Crypto::isAvailable() const
{
    return m_cipher != nullptr;
}

QByteArray Crypto::encrypt(const QByteArray& data)
{
    return m_cipher ? m_cipher->encrypt(data) : QByteArray();
}

QByteArray Crypto::decrypt(const QByteArray& data)
{
    return m_cipher ? m_cipher->decrypt(data) : QByteArray();
}

QSslCertificate Crypto::caCertificate() const
{
    return QSslCertificate(m_caCertificatePem, QSsl::Pem);
}

QByteArray Crypto::passPhrase() const
{
    return m_passPhrase;
}

QByteArray Crypto::salt() const
{
    return m_salt;
}

} // namespace BannerAdFramework
