/*
 * Makes the alarm player factory loadable by Qt's plug-in system: the metadata carries the
 * interface's identifier, and Q_INTERFACES lets qobject_cast reach AlarmPlayerModule.
 */
#ifndef TAVIX_PHONONALARMPLAYERMODULE_H
#define TAVIX_PHONONALARMPLAYERMODULE_H

#include "AlarmPlayerModule.h"

#include <QObject>

// The plug-in libtavix-alarmplayer.so: alarm players on Phonon.
class PhononAlarmPlayerModule : public QObject, public AlarmPlayerModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmPlayerModule_iid)
    Q_INTERFACES(AlarmPlayerModule)

public:
    AlarmPlayer* createPlayer(QObject* parent) override;
};

#endif
