/*
 * Finds the media plug-in's interface for its callers; a missing plug-in, or one without that
 * interface, gives nullptr, which createPlayback passes on.
 */
#include "MediaModule.h"

#include "MediaKit.h"
#include "OnDemandPlugin.h"

const char* const MediaModule::PluginFile = "libtavix-media.so";

MediaKit* MediaModule::kit()
{
    return qobject_cast<MediaKit*>(OnDemandPlugin::instance(QString::fromLatin1(PluginFile)));
}

MediaPlayback* MediaModule::createPlayback(MediaPlayback::Category category, QObject* parent)
{
    MediaKit* media = kit();
    return media ? media->createPlayback(category, parent) : nullptr;
}
