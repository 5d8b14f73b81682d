#ifndef BANNERADFRAMEWORK_CIPHERMODULE_H
#define BANNERADFRAMEWORK_CIPHERMODULE_H

namespace BannerAdFramework {

class CipherKit;

// The plug-in that carries the crypto library (libtavix-cipher.so), loaded when the
// framework first encrypts or decrypts.
class CipherModule
{
public:
    static const char* const PluginFile;

    // nullptr (logged once) when the plug-in cannot be loaded.
    static CipherKit* kit();
};

} // namespace BannerAdFramework

#endif
