#ifndef TAVIX_DEVICENETWORK_H
#define TAVIX_DEVICENETWORK_H

namespace Tavix {

// Whether the device has a network it could reach a server through: an interface that is
// up and running, not the loopback one, and holds an address.
//
// A test machine may have nothing but loopback, so the answer can be fixed: for one
// process with setOverride(), or for a whole program with the environment variable
// TAVIX_DEVICE_ONLINE ("1" online, "0" offline).
class DeviceNetwork
{
public:
    enum class Override { None, Online, Offline };

    static bool isOnline();
    static void setOverride(Override value);
};

} // namespace Tavix

#endif
