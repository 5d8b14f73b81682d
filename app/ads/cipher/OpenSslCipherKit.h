#ifndef BANNERADFRAMEWORK_OPENSSLCIPHERKIT_H
#define BANNERADFRAMEWORK_OPENSSLCIPHERKIT_H

#include "CipherKit.h"

#include <QObject>

namespace BannerAdFramework {

// The cipher plug-in libtavix-cipher.so: the framework's cipher on OpenSSL's libcrypto.
class OpenSslCipherKit : public QObject, public CipherKit
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CipherKit_iid)
    Q_INTERFACES(BannerAdFramework::CipherKit)

public:
    Cipher* createAes256Cbc(const QByteArray& passPhrase, const QByteArray& salt, int rounds) override;
};

} // namespace BannerAdFramework

#endif
