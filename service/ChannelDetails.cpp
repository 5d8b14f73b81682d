/*
 * Reads one channel from a D-Bus argument; fields must be taken in signature order, the path first
 * as an object path.
 */
#include "ChannelDetails.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>

const char* const ChannelDetails::ListSignature = "a(oa{sv})";

const QDBusArgument& operator>>(const QDBusArgument& argument, ChannelDetails& details)
{
    argument.beginStructure();
    QDBusObjectPath path;
    argument >> path;
    details.path = path.path();
    argument >> details.properties;
    argument.endStructure();
    return argument;
}
