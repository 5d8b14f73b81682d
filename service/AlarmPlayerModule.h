#ifndef TAVIX_ALARMPLAYERMODULE_H
#define TAVIX_ALARMPLAYERMODULE_H

#include <QtPlugin>

class AlarmPlayer;
class QObject;

// The plug-in that makes the alarm sound's player (libtavix-alarmplayer.so), loaded with
// the first alarm window.
class AlarmPlayerModule
{
public:
    virtual ~AlarmPlayerModule() = default;

    // A player whose objects are children of parent.
    virtual AlarmPlayer* createPlayer(QObject* parent) = 0;
};

#define AlarmPlayerModule_iid "com.dravmoor.Tavix.AlarmPlayerModule/1.0"
Q_DECLARE_INTERFACE(AlarmPlayerModule, AlarmPlayerModule_iid)

#endif
