#ifndef BANNERADFRAMEWORK_CIPHERKIT_H
#define BANNERADFRAMEWORK_CIPHERKIT_H

#include <QByteArray>
#include <QtPlugin>

namespace BannerAdFramework {

class Cipher;

// What the cipher plug-in (libtavix-cipher.so) makes: the framework's AES-256-CBC cipher
// on OpenSSL, so that the program maps the crypto library only once it encrypts or
// decrypts.
class CipherKit
{
public:
    virtual ~CipherKit() = default;

    // AES-256-CBC with PKCS#7 padding under the key and IV that OpenSSL's EVP_BytesToKey
    // derives from the pass phrase and the 8-byte salt with SHA-1 in the given rounds. The
    // caller owns it.
    virtual Cipher* createAes256Cbc(const QByteArray& passPhrase, const QByteArray& salt, int rounds) = 0;
};

} // namespace BannerAdFramework

#define CipherKit_iid "com.dravmoor.Tavix.CipherKit/1.0"
Q_DECLARE_INTERFACE(BannerAdFramework::CipherKit, CipherKit_iid)

#endif
