/*
 * Starts a private X server and then two fake D-Bus services, stopping at the first that fails
 * with the reason in m_error. Note texts are not stored here but read afresh from the calls the
 * notification service recorded.
 */
#include "ServiceDesktop.h"

ServiceDesktop::ServiceDesktop()
    : m_notifications(FakeDBusService::desktopNotifications())
    , m_mce(new FakeDBusService(FakeDBusService::Bus::System, QStringLiteral("com.nokia.mce"),
                                QStringLiteral("/com/nokia/mce/request")))
{
}

ServiceDesktop::~ServiceDesktop() = default;

bool ServiceDesktop::start(int timeoutMs)
{
    m_display = m_xvfb.start(timeoutMs);
    if (m_display.isEmpty())
        m_error = QStringLiteral("Xvfb did not start");
    else if (!m_notifications->start())
        m_error = QStringLiteral("the desktop's notification service did not start");
    else if (!m_mce->start())
        m_error = QStringLiteral("the mode service did not start");
    else
        return true;
    return false;
}

QStringList ServiceDesktop::notes(const FakeDBusService& notifications)
{
    QStringList texts;
    for (const FakeDBusService::Call& call : notifications.calls()) {
        // Argument 4, counted from 0, is the body in a desktop Notify call; the summary is 3.
        if (call.member == QLatin1String("Notify"))
            texts << call.arguments.value(4);
    }
    return texts;
}
