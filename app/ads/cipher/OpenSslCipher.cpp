#include "OpenSslCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace BannerAdFramework {

namespace {

// Runs one whole pass over data on a context whose key and IV are set: restart from the
// IV, update, finish. A failed finish (bad padding: wrong key, damaged or cut data) adds
// nothing, and its error is taken off the queue again.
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

OpenSslCipher::OpenSslCipher(const QByteArray& passPhrase, const QByteArray& salt, int rounds)
    : m_encryptContext(EVP_CIPHER_CTX_new())
    , m_decryptContext(EVP_CIPHER_CTX_new())
{
    ERR_set_mark();
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    // The derivation reads exactly 8 bytes of salt: another length is taken as none.
    const auto* saltBytes =
        salt.size() == PKCS5_SALT_LEN ? reinterpret_cast<const unsigned char*>(salt.constData()) : nullptr;
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), saltBytes,
                   reinterpret_cast<const unsigned char*>(passPhrase.constData()), passPhrase.size(), rounds, key,
                   iv);
    EVP_EncryptInit_ex(m_encryptContext, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_DecryptInit_ex(m_decryptContext, EVP_aes_256_cbc(), nullptr, key, iv);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(iv, sizeof iv);
    ERR_pop_to_mark();
}

OpenSslCipher::~OpenSslCipher()
{
    EVP_CIPHER_CTX_free(m_encryptContext);
    EVP_CIPHER_CTX_free(m_decryptContext);
}

QByteArray OpenSslCipher::encrypt(const QByteArray& data)
{
    return runCipher(m_encryptContext, data, true);
}

QByteArray OpenSslCipher::decrypt(const QByteArray& data)
{
    return runCipher(m_decryptContext, data, false);
}

} // namespace BannerAdFramework
