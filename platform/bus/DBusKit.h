#ifndef TAVIX_DBUSKIT_H
#define TAVIX_DBUSKIT_H

#include "BusKit.h"

#include <QObject>

#include <atomic>

// The bus plug-in libtavix-bus.so: notes through the phone's note service or the desktop's
// notification service, and mail through the phone's mail service, on Qt's D-Bus module.
class DBusKit : public QObject, public BusKit
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BusKit_iid)
    Q_INTERFACES(BusKit)

public:
    bool sendNote(const QString& text, int timeoutMs) override;
    bool sendNoteDialog(const QString& text, int timeoutMs, quint32 replacesId, quint32* desktopId) override;
    bool sendReminder(const BusReminder& reminder, int timeoutMs, quint32* desktopId) override;
    bool closeNote(quint32 desktopId, int timeoutMs) override;
    bool mailServiceAvailable() override;
    bool sendMailTo(const QString& url, int timeoutMs, QString* errorName, QString* errorMessage) override;

private:
    // The desktop's id of the last short note this process sent, which the next one replaces.
    std::atomic<quint32> lastTransientId{0};
};

#endif
