#include "Crypto.h"

#include "BannerLog.h"
#include "FrameworkSettings.h"

#include <QCryptographicHash>

#include <openssl/err.h>
#include <openssl/evp.h>

namespace BannerAdFramework {

namespace {

const int MaxPassPhraseLength = 32;
const int SaltLength = 8;
const int DerivationRounds = 10;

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
    return QCryptographicHash::hash(keyData, QCryptographicHash::Md5)
        + QCryptographicHash::hash(scrambleKeyData(keyData, mask, addend), QCryptographicHash::Sha1);
}

// Runs one whole pass over data on a context whose key and IV are set: restart from the
// IV, update, finish. A failed finish (bad padding: wrong key, damaged or cut data) adds
// nothing, and its error is taken off OpenSSL's per-thread queue again: the TLS code on
// this thread reads that queue later and would take it for its own.
QByteArray runCipher(EVP_CIPHER_CTX* context, const QByteArray& data, bool encrypting)
{
    const int blockSize = EVP_CIPHER_CTX_block_size(context);
    QByteArray output(data.size() + blockSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    int updateLength = 0;
    int finalLength = 0;
    ERR_set_mark();
    if (encrypting) {
        EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, nullptr);
        if (!EVP_EncryptUpdate(context, out, &updateLength, in, data.size()))
            updateLength = 0;
        if (!EVP_EncryptFinal_ex(context, out + updateLength, &finalLength))
            finalLength = 0;
    } else {
        EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, nullptr);
        if (!EVP_DecryptUpdate(context, out, &updateLength, in, data.size()))
            updateLength = 0;
        if (!EVP_DecryptFinal_ex(context, out + updateLength, &finalLength))
            finalLength = 0;
    }
    ERR_pop_to_mark();
    output.truncate(updateLength + finalLength);
    return output;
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
    if (!gs_instance)
        gs_instance = new Crypto(passPhrase, salt);
    return gs_instance;
}

Crypto::Crypto(const QByteArray& passPhrase, const QByteArray& salt, QObject* parent)
    : QObject(parent)
    , m_encryptContext(EVP_CIPHER_CTX_new())
    , m_decryptContext(EVP_CIPHER_CTX_new())
    , m_passPhrase(passPhrase.left(MaxPassPhraseLength))
{
    if (salt.size() == SaltLength) {
        m_salt = salt;
    } else {
        bannerWarning() << "AES salt data length must be 8 bytes!";
        bannerWarning() << "Using the configured fallback salt as salt data.";
        m_salt = FrameworkSettings::instance().fallbackSalt();
    }
    initCipher();

    const QByteArray certificateData = QByteArray::fromBase64(FrameworkSettings::instance().caCertificateData().toLatin1());
    // Kept as text: the first certificate object a process makes loads the TLS library,
    // which only a program with an ad server needs.
    m_caCertificatePem = decrypt(certificateData);
}

Crypto::~Crypto()
{
    if (gs_instance == this)
        gs_instance = nullptr;
    EVP_CIPHER_CTX_free(m_encryptContext);
    EVP_CIPHER_CTX_free(m_decryptContext);
}

void Crypto::initCipher()
{
    ERR_set_mark();
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), reinterpret_cast<const unsigned char*>(m_salt.constData()),
                   reinterpret_cast<const unsigned char*>(m_passPhrase.constData()), m_passPhrase.size(),
                   DerivationRounds, key, iv);
    EVP_EncryptInit_ex(m_encryptContext, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_DecryptInit_ex(m_decryptContext, EVP_aes_256_cbc(), nullptr, key, iv);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(iv, sizeof iv);
    ERR_pop_to_mark();
}

QByteArray Crypto::encrypt(const QByteArray& data)
{
    return aesEncrypt(data);
}

QByteArray Crypto::decrypt(const QByteArray& data)
{
    return aesDecrypt(data);
}

QByteArray Crypto::aesEncrypt(const QByteArray& data)
{
    return runCipher(m_encryptContext, data, true);
}

QByteArray Crypto::aesDecrypt(const QByteArray& data)
{
    return runCipher(m_decryptContext, data, false);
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
