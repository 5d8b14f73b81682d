#ifndef TAVIX_BUSMODULE_H
#define TAVIX_BUSMODULE_H

class BusKit;

// The plug-in that carries the D-Bus libraries (libtavix-bus.so), loaded with the first
// note a program sends.
class BusModule
{
public:
    static const char* const PluginFile;

    // nullptr (logged once) when the plug-in cannot be loaded.
    static BusKit* kit();
};

#endif
