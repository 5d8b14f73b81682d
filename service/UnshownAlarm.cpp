/*
 * Rings and tells an alarm without a window. ring() posts the note, then starts the sound and a
 * single-shot timer; a sound that finishes comes back through loop(), which may play it again,
 * until the timer calls finish(). A non-null sound marks the ring as going on.
 */
#include "UnshownAlarm.h"

#include "AlarmSound.h"
#include "Clock.h"
#include "ServiceSettings.h"
#include "ShowSystemNote.h"

#include <QTimer>

UnshownAlarm::UnshownAlarm(QObject* parent)
    : QObject(parent)
    , settings(new ServiceSettings(this))
    , ringTimer(new QTimer(this))
{
    ringTimer->setSingleShot(true);
    connect(ringTimer, &QTimer::timeout, this, &UnshownAlarm::finish);
}

UnshownAlarm::~UnshownAlarm()
{
    stop();
}

QString UnshownAlarm::noteText(const QString& title, const QDateTime& due)
{
    const QDateTime local = due.toLocalTime();
    // Both dates are local: an alarm due at 23:50 and told at 00:05 gets its weekday and date as
    // well.
    const bool today = local.date() == Tavix::Clock::currentDateTimeUtc().toLocalTime().date();
    const QString when = local.toString(today ? QStringLiteral("HH:mm") : QStringLiteral("ddd d MMM HH:mm"));
    return QStringLiteral("Tavix alarm at %1: \n%2\nIts window could not be shown; the alarm is kept among the "
                          "missed ones.")
        .arg(when, title);
}

void UnshownAlarm::ring(const QString& title, const QDateTime& due)
{
    stop();
    showSystemNote(noteText(title, due));
    settings->sync();
    sound = new AlarmSound(this);
    connect(sound, &AlarmSound::finished, this, &UnshownAlarm::loop);
    sound->playBySettings(*settings);
    ringTimer->start(RingMs);
}

void UnshownAlarm::loop()
{
    if (!sound || !AlarmSound::repeatsBySettings(*settings))
        return;
    settings->sync();
    sound->playBySettings(*settings);
}

void UnshownAlarm::stop()
{
    ringTimer->stop();
    // Its player program ends with it.
    delete sound;
    sound = nullptr;
}

void UnshownAlarm::finish()
{
    // Stopped before the signal, so isRinging() is already false for its receivers and a ring()
    // they start is not cut off.
    stop();
    emit ended();
}
