#ifndef TAVIX_TEST_DEVICEZONE_H
#define TAVIX_TEST_DEVICEZONE_H

#include <QByteArray>

#include <time.h>

// Points the device's zone (TZ) elsewhere for the life of the object, for the local-time
// conversions of this process.
class DeviceZone
{
public:
    explicit DeviceZone(const QByteArray& zone) : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~DeviceZone()
    {
        qputenv("TZ", m_previous);
        tzset();
    }
    DeviceZone(const DeviceZone&) = delete;
    DeviceZone& operator=(const DeviceZone&) = delete;

private:
    QByteArray m_previous;
};

#endif
