/*
 * Calls a named slot on its receiver as the animation starts, and does nothing as time passes.
 */
#include "SlotAnimation.h"

#include <QByteArray>
#include <QPointer>

struct SlotAnimationPrivate {
    QPointer<QObject> receiver;
    QByteArray method;
};

SlotAnimation::SlotAnimation(QObject* receiver, const char* method, QObject* parent)
    : QAbstractAnimation(parent)
    , d(new SlotAnimationPrivate{receiver, QByteArray(method)})
{
}

SlotAnimation::~SlotAnimation() = default;

int SlotAnimation::duration() const
{
    return 0;
}

void SlotAnimation::updateCurrentTime(int)
{
}

// Only the change from Stopped to Running calls the slot, so resuming from Paused does not call it
// a second time.
void SlotAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    // A receiver that went away is skipped rather than called through a dangling pointer.
    if (oldState == Stopped && newState == Running && d->receiver)
        QMetaObject::invokeMethod(d->receiver, d->method.constData());
}
