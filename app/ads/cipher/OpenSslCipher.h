#ifndef BANNERADFRAMEWORK_OPENSSLCIPHER_H
#define BANNERADFRAMEWORK_OPENSSLCIPHER_H

#include "Cipher.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace BannerAdFramework {

// AES-256-CBC with PKCS#7 padding on OpenSSL, under the key and IV that EVP_BytesToKey
// derives (SHA-1) from a pass phrase and salt. Errors of a call never stay on OpenSSL's
// per-thread queue: the TLS code on this thread reads that queue later and would take
// them for its own.
class OpenSslCipher : public Cipher
{
public:
    OpenSslCipher(const QByteArray& passPhrase, const QByteArray& salt, int rounds);
    ~OpenSslCipher() override;
    OpenSslCipher(const OpenSslCipher&) = delete;
    OpenSslCipher& operator=(const OpenSslCipher&) = delete;

    QByteArray encrypt(const QByteArray& data) override;
    QByteArray decrypt(const QByteArray& data) override;

private:
    EVP_CIPHER_CTX* m_encryptContext;
    EVP_CIPHER_CTX* m_decryptContext;
};

} // namespace BannerAdFramework

#endif
