/*
 * Hands out a new Phonon player on each call, under the given parent.
 */
#include "PhononAlarmPlayerModule.h"

#include "PhononAlarmPlayer.h"

AlarmPlayer* PhononAlarmPlayerModule::createPlayer(QObject* parent)
{
    return new PhononAlarmPlayer(parent);
}
