/*
 * Casts the plug-in's object to CipherKit; a null object or one without that interface gives
 * nullptr.
 */
#include "CipherModule.h"

#include "CipherKit.h"
#include "OnDemandPlugin.h"

namespace BannerAdFramework {

const char* const CipherModule::PluginFile = "libtavix-cipher.so";

CipherKit* CipherModule::kit()
{
    return qobject_cast<CipherKit*>(OnDemandPlugin::instance(QString::fromLatin1(PluginFile)));
}

} // namespace BannerAdFramework
