/*
 * Hands out OpenSslCipher objects behind the Cipher interface; the caller owns what it gets.
 */
#include "OpenSslCipherKit.h"

#include "OpenSslCipher.h"

namespace BannerAdFramework {

Cipher* OpenSslCipherKit::createAes256Cbc(const QByteArray& passPhrase, const QByteArray& salt, int rounds)
{
    return new OpenSslCipher(passPhrase, salt, rounds);
}

} // namespace BannerAdFramework
