/*
 * Creates a new Phonon player, QtMultimedia camera or microphone at each call, passing on the
 * given parent, and reports a camera when QtMultimedia lists at least one.
 */
#include "MultimediaKit.h"

#include "AudioRecorderMicrophone.h"
#include "PhononPlayback.h"
#include "QtMultimediaCamera.h"

#include <QCameraInfo>

MediaPlayback* MultimediaKit::createPlayback(MediaPlayback::Category category, QObject* parent)
{
    return new PhononPlayback(category, parent);
}

bool MultimediaKit::hasCamera() const
{
    return !QCameraInfo::availableCameras().isEmpty();
}

Camera* MultimediaKit::createCamera(QObject* parent)
{
    return new QtMultimediaCamera(parent);
}

Microphone* MultimediaKit::createMicrophone(QObject* parent)
{
    return new AudioRecorderMicrophone(parent);
}
