#ifndef BANNERADFRAMEWORK_CIPHER_H
#define BANNERADFRAMEWORK_CIPHER_H

#include <QByteArray>

namespace BannerAdFramework {

// One symmetric cipher under a fixed key and IV, made by the cipher plug-in. Every call
// starts again from the IV, so equal inputs give equal outputs. Wrong key or damaged input
// gives wrong or fewer bytes and reports nothing. GUI thread only.
class Cipher
{
public:
    virtual ~Cipher() = default;

    virtual QByteArray encrypt(const QByteArray& data) = 0;
    virtual QByteArray decrypt(const QByteArray& data) = 0;
};

} // namespace BannerAdFramework

#endif
