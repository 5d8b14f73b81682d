#ifndef TAVIX_MEDIAKIT_H
#define TAVIX_MEDIAKIT_H

#include "MediaPlayback.h"

#include <QtPlugin>

class Camera;
class Microphone;
class QObject;

// What the media plug-in (libtavix-media.so) makes: players on Phonon, the system's
// camera and microphone on QtMultimedia. Its classes derive from the program's own
// (exported) interfaces.
class MediaKit
{
public:
    virtual ~MediaKit() = default;

    virtual MediaPlayback* createPlayback(MediaPlayback::Category category, QObject* parent) = 0;
    // Whether the system lists a camera device.
    virtual bool hasCamera() const = 0;
    virtual Camera* createCamera(QObject* parent) = 0;
    virtual Microphone* createMicrophone(QObject* parent) = 0;
};

#define MediaKit_iid "com.dravmoor.Tavix.MediaKit/1.0"
Q_DECLARE_INTERFACE(MediaKit, MediaKit_iid)

#endif
