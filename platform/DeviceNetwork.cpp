/*
 * Answers from the first source that has an opinion: the process-wide override, then the
 * environment variable, then the machine's network interfaces. Nothing is cached, so a change in
 * any of them shows at the next call.
 */
#include "DeviceNetwork.h"

#include <QNetworkInterface>

namespace Tavix {

namespace {

DeviceNetwork::Override g_override = DeviceNetwork::Override::None;

DeviceNetwork::Override environmentOverride()
{
    const QByteArray value = qgetenv("TAVIX_DEVICE_ONLINE");
    if (value == "1")
        return DeviceNetwork::Override::Online;
    // Other values, and an unset variable, leave the decision to the interfaces.
    if (value == "0")
        return DeviceNetwork::Override::Offline;
    return DeviceNetwork::Override::None;
}

bool hasUsableInterface()
{
    const QNetworkInterface::InterfaceFlags needed = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        // Both needed bits must be set: an interface that is up but not running is passed over.
        if ((flags & needed) != needed || (flags & QNetworkInterface::IsLoopBack))
            continue;
        if (!interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool DeviceNetwork::isOnline()
{
    Override value = g_override;
    if (value == Override::None)
        value = environmentOverride();
    if (value != Override::None)
        return value == Override::Online;
    return hasUsableInterface();
}

void DeviceNetwork::setOverride(Override value)
{
    g_override = value;
}

} // namespace Tavix
