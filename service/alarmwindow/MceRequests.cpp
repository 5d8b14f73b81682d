/*
 * Both setters choose a method name and an argument and leave the sending to sendRequest(), which
 * puts the call on the system bus.
 */
#include "MceRequests.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

void sendRequest(const QString& method, const QString& argument, int waitMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.nokia.mce"),
                                                       QStringLiteral("/com/nokia/mce/request"),
                                                       QStringLiteral("com.nokia.mce.request"), method);
    call << argument;
    // Blocking holds up the calling thread until the reply or the timeout, so a request made just
    // before exit gets its chance. Zero or a negative waitMs returns without a reply.
    if (waitMs > 0)
        QDBusConnection::systemBus().call(call, QDBus::Block, waitMs);
    else
        QDBusConnection::systemBus().call(call, QDBus::NoBlock);
}

} // namespace

void setTouchscreenLock(bool locked, int waitMs)
{
    sendRequest(QStringLiteral("req_tklock_mode_change"),
                locked ? QStringLiteral("locked") : QStringLiteral("unlocked"), waitMs);
}

void setAlarmVibration(bool on, int waitMs)
{
    // On and off name the same pattern; only the method differs.
    sendRequest(on ? QStringLiteral("req_vibrator_pattern_activate") : QStringLiteral("req_vibrator_pattern_deactivate"),
                QStringLiteral("PatternIncomingCall"), waitMs);
}
