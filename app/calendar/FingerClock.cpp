/*
 * Keeps all the times of one drag on a single scale. press() settles whether the drag runs on
 * display times or on the elapsed timer, and time() stays with that choice. Both fall back on the
 * time the event filter noted when their event carries none.
 */
#include "FingerClock.h"

#include <QCoreApplication>
#include <QMouseEvent>

FingerClock::FingerClock(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    // A filter on the application runs before the receiver's handlers, so m_seen is set before
    // they ask.
    QCoreApplication::instance()->installEventFilter(this);
}

qint64 FingerClock::press(const QMouseEvent* event)
{
    const qint64 shown = displayTime(event);
    m_displayTimes = shown != 0;
    m_last = m_displayTimes ? shown : m_clock.elapsed();
    return m_last;
}

qint64 FingerClock::time(const QMouseEvent* event)
{
    if (!m_displayTimes)
        return m_clock.elapsed();
    const qint64 shown = displayTime(event);
    // A time that goes back (the display's clock wrapping) would make no speed at all.
    if (shown > m_last)
        m_last = shown;
    return m_last;
}

bool FingerClock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (const ulong shown = static_cast<QMouseEvent*>(event)->timestamp()) {
            m_seen = qint64(shown);
            m_fresh = true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

qint64 FingerClock::displayTime(const QMouseEvent* event)
{
    // The noted time serves one call only, even if the event has its own.
    const bool fresh = m_fresh;
    m_fresh = false;
    if (event->timestamp() != 0)
        return qint64(event->timestamp());
    return fresh ? m_seen : 0;
}
