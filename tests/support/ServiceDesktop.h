#ifndef TAVIX_TEST_SERVICEDESKTOP_H
#define TAVIX_TEST_SERVICEDESKTOP_H

#include "FakeDBusService.h"
#include "XServer.h"

#include <QString>
#include <QStringList>

#include <memory>

// What the installed service meets on a phone, for the length of one test: a private X
// server for its alarm window, the desktop's notification service and the phone's mode
// service (mce) on the private bus.
class ServiceDesktop
{
public:
    ServiceDesktop();
    ~ServiceDesktop();

    // Starts all three; false with the reason in errorText().
    bool start(int timeoutMs);
    QString errorText() const { return m_error; }

    QString display() const { return m_display; }
    const FakeDBusService& notifications() const { return *m_notifications; }
    // The texts of the notes that reached the desktop's notification service (of a stand-in
    // for it that a test started itself).
    QStringList notes() const { return notes(*m_notifications); }
    static QStringList notes(const FakeDBusService& notifications);

private:
    XServer m_xvfb;
    std::unique_ptr<FakeDBusService> m_notifications;
    std::unique_ptr<FakeDBusService> m_mce;
    QString m_display;
    QString m_error;
};

#endif
