#ifndef BANNERADFRAMEWORK_CRYPTO_H
#define BANNERADFRAMEWORK_CRYPTO_H

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>

#include <memory>

namespace BannerAdFramework {

class Cipher;

// The framework's cipher: AES-256-CBC with PKCS#7 padding under one key and IV derived
// at creation from a pass phrase and an 8-byte salt (OpenSSL's EVP_BytesToKey, SHA-1,
// 10 rounds). Every call starts again from the IV, so equal inputs give equal outputs and
// each ciphertext decrypts on its own. It also holds the CA certificate that the
// framework's HTTPS requests trust.
//
// The cipher itself comes from the plug-in libtavix-cipher.so, loaded when the service is
// made. Without it (logged) the service is not available: encrypt() and decrypt() give
// nothing and there is no CA certificate.
//
// One service per process, made by instance() on first use and never deleted. GUI
// thread only: the calls share their cipher contexts.
class Crypto : public QObject
{
    Q_OBJECT

public:
    // The service, created on the first call from the configured key data and salt.
    static Crypto* instance();
    // The service; when none exists yet, created from exactly this pass phrase and salt.
    static Crypto* instance(const QByteArray& passPhrase, const QByteArray& salt);

    // Keeps the first 32 bytes of the pass phrase; a salt that is not 8 bytes long is
    // replaced by the configured fallback salt, with a warning.
    Crypto(const QByteArray& passPhrase, const QByteArray& salt, QObject* parent = nullptr);
    ~Crypto() override;

    // Whether the cipher plug-in could be loaded.
    bool isAvailable() const;

    QByteArray encrypt(const QByteArray& data);
    // Wrong key or damaged input gives wrong or fewer bytes and reports nothing: callers
    // check their own digests.
    QByteArray decrypt(const QByteArray& data);

    // Null when the configured certificate data does not decrypt to a PEM certificate.
    QSslCertificate caCertificate() const;
    QByteArray passPhrase() const;
    QByteArray salt() const;

private:
    std::unique_ptr<Cipher> m_cipher;
    QByteArray m_passPhrase;
    QByteArray m_salt;
    QByteArray m_caCertificatePem;

    static Crypto* gs_instance;
};

} // namespace BannerAdFramework

#endif
