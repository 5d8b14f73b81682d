#ifndef TAVIX_MULTIMEDIAKIT_H
#define TAVIX_MULTIMEDIAKIT_H

#include "MediaKit.h"

#include <QObject>

// The media plug-in libtavix-media.so: players on Phonon, the camera and the microphone
// on QtMultimedia. The camera and microphone interfaces it implements are the program's.
class MultimediaKit : public QObject, public MediaKit
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MediaKit_iid)
    Q_INTERFACES(MediaKit)

public:
    MediaPlayback* createPlayback(MediaPlayback::Category category, QObject* parent) override;
    bool hasCamera() const override;
    Camera* createCamera(QObject* parent) override;
    Microphone* createMicrophone(QObject* parent) override;
};

#endif
