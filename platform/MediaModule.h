#ifndef TAVIX_MEDIAMODULE_H
#define TAVIX_MEDIAMODULE_H

#include "MediaPlayback.h"

class MediaKit;
class QObject;

// The plug-in that carries the media frameworks (libtavix-media.so), loaded when a screen
// first plays, records or films.
class MediaModule
{
public:
    static const char* const PluginFile;

    // nullptr (logged once) when the plug-in cannot be loaded.
    static MediaKit* kit();
    // A player, or nullptr without the plug-in.
    static MediaPlayback* createPlayback(MediaPlayback::Category category, QObject* parent);
};

#endif
