/*
 * Gets the bus plug-in's object by file name and casts it to BusKit.
 */
#include "BusModule.h"

#include "BusKit.h"
#include "OnDemandPlugin.h"

const char* const BusModule::PluginFile = "libtavix-bus.so";

BusKit* BusModule::kit()
{
    return qobject_cast<BusKit*>(OnDemandPlugin::instance(QString::fromLatin1(PluginFile)));
}
