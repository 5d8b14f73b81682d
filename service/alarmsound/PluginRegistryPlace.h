#ifndef TAVIX_PLUGINREGISTRYPLACE_H
#define TAVIX_PLUGINREGISTRYPLACE_H

#include <QString>

// Where GStreamer keeps the registry of its plug-ins for the player program. GStreamer
// writes it into the user's cache folder; when it cannot be written there (a full disk, a
// folder that cannot be written), every start of the player loads each plug-in again to
// learn what it holds, seconds on a busy machine, and again at the next start. The player
// then keeps the registry in the user's runtime folder (XDG_RUNTIME_DIR when it is the
// user's own and private, else a private folder of the user in the temporary folder), so
// that only its first start in a session pays for it, and none does when the cache holds a
// registry that is up to date (the first start copies it). A registry named by the
// environment (GST_REGISTRY, GST_REGISTRY_1_0) is left as it is.
class PluginRegistryPlace
{
public:
    // How much room the cache folder's disk must have left to take the registry (a few
    // hundred plug-ins make well under a megabyte).
    static constexpr qint64 RoomBytes = 4 * 1024 * 1024;

    // The registry file the player is to use in place of the cache's, or empty when the
    // cache's does (or the environment names one, or no private folder is to be had).
    static QString chosen();
    // Points GStreamer at chosen() when it is not empty, copying the cache's registry there
    // when it has none yet; before GStreamer is started.
    static void apply();
};

#endif
