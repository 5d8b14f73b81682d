/*
 * Repeats a bell on a timer whose active state is the only record of whether it plays. Both play
 * calls lead to start(), and onStateChanged is told only when playing begins or ends. The volume
 * is kept and handed back without affecting the bell.
 */
#include "BeepAlarmPlayer.h"

#include <QApplication>
#include <QTimer>

BeepAlarmPlayer::BeepAlarmPlayer(QObject* parent)
    : timer(new QTimer(parent))
{
    timer->setInterval(BeepIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [this] { beep(); });
}

BeepAlarmPlayer::~BeepAlarmPlayer()
{
    delete timer;
}

void BeepAlarmPlayer::setTransitionTime(int)
{
}

void BeepAlarmPlayer::setVolume(qreal volume)
{
    level = volume;
}

qreal BeepAlarmPlayer::volume() const
{
    return level;
}

void BeepAlarmPlayer::playRingtone()
{
    start();
}

void BeepAlarmPlayer::play(const QUrl&)
{
    start();
}

void BeepAlarmPlayer::stop()
{
    if (!timer->isActive())
        return;
    timer->stop();
    if (onStateChanged)
        onStateChanged();
}

bool BeepAlarmPlayer::isPlaying() const
{
    return timer->isActive();
}

QString BeepAlarmPlayer::errorString() const
{
    return QString();
}

void BeepAlarmPlayer::start()
{
    // Read before the timer starts: playing again rings at once and begins the interval anew, but
    // is no change of state.
    const bool wasPlaying = timer->isActive();
    beep();
    timer->start();
    if (!wasPlaying && onStateChanged)
        onStateChanged();
}

void BeepAlarmPlayer::beep()
{
    // The service rings without a window and has no display of its own: the bell is a
    // display's.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QApplication::beep();
    ++rung;
}
