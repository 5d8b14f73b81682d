/*
 * Helpers for widgets and screens: direct event delivery, a blocking wait for a signal, short
 * notes and wording for time differences. The recursive senders pass the same event object to each
 * receiver, parent before children. showInfoprint() tries the system service first and falls back
 * to the banner only when that reports failure.
 */
#include "UiUtilities.h"

#include "NoteBanner.h"
#include "SystemNote.h"

#include <QEventLoop>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

// A system note must never hold the screen for long.
const int InfoprintTimeoutMs = 1000;

// Rounds to the nearest whole number, halves up: 90 seconds by 60 is 1.5 and gives 2 minutes.
qint64 roundedDivision(qint64 value, int divisor)
{
    return qint64(std::floor(double(value) / divisor + 0.5));
}

} // namespace

bool sendEventDirectly(QObject* receiver, QEvent* event)
{
    return receiver->event(event);
}

void waitForSignal(QObject* sender, const QByteArray& signal)
{
    QEventLoop loop;
    // Queued, so a signal that another thread emits before exec() starts still ends the loop: the
    // quit waits as an event.
    QObject::connect(sender, signal.constData(), &loop, SLOT(quit()), Qt::QueuedConnection);
    loop.exec(QEventLoop::AllEvents);
}

void showInfoprint(const QString& text)
{
    if (!Tavix::sendSystemNote(text, InfoprintTimeoutMs))
        Tavix::NoteBanner::show(text);
}

void sendEventRecursively(QWidget* widget, QEvent* event)
{
    sendEventDirectly(widget, event);
    QWidget* window = widget->window();
    for (QObject* child : widget->children()) {
        QWidget* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && childWidget->window() == window)
            sendEventRecursively(childWidget, event);
    }
}

void sendEventRecursively(QObject* object, QEvent* event)
{
    sendEventDirectly(object, event);
    for (QObject* child : object->children())
        sendEventRecursively(child, event);
}

// Each unit is rounded from the already rounded smaller one, and a unit that rounds up to its
// limit passes on to the next. 3570 seconds is 59.5 minutes, rounds to 60 and so reads "1 hour".
QString relativeTimeText(const QDateTime& when, const QDateTime& reference)
{
    const qint64 secs = reference.secsTo(when);
    const qint64 n = std::llabs(secs);
    if (n == 0)
        return QStringLiteral("right now");

    qint64 count = n;
    const char* unit = nullptr;
    if (n == 1) {
        unit = "second";
    } else if (n < 60) {
        unit = "seconds";
    } else if (const qint64 m = roundedDivision(n, 60); m < 60) {
        count = m;
        unit = m == 1 ? "minute" : "minutes";
    } else if (const qint64 h = roundedDivision(m, 60); h < 24) {
        count = h;
        unit = h == 1 ? "hour" : "hours";
    } else if (const qint64 d = roundedDivision(h, 24); d < 7) {
        count = d;
        unit = d == 1 ? "day" : "days";
    } else if (d < 30) {
        // Reached with 7 to 29 days: 10 days give 1 week, 11 days give 2.
        count = roundedDivision(d, 7);
        unit = count == 1 ? "week" : "weeks";
    } else if (const qint64 mo = roundedDivision(d, 30); mo < 12) {
        count = mo;
        unit = mo == 1 ? "month" : "months";
    } else {
        count = roundedDivision(mo, 12);
        unit = count == 1 ? "year" : "years";
    }
    return QStringLiteral("%1 %2 %3")
        .arg(count)
        .arg(QLatin1String(unit))
        .arg(secs > 0 ? QLatin1String("from now") : QLatin1String("ago"));
}
