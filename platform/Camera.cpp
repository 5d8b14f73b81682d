/*
 * Picks the camera for each call. A picture named in the environment is checked first, so the
 * media plug-in is not even requested then.
 */
#include "Camera.h"

#include "MediaKit.h"
#include "MediaModule.h"
#include "TestPictureCamera.h"

#include <QDebug>

Camera* Camera::create(QObject* parent)
{
    const QString picture = qEnvironmentVariable("TAVIX_CAMERA_PICTURE");
    if (picture.isEmpty()) {
        // Without the media plug-in (logged) the camera shows the test card.
        MediaKit* media = MediaModule::kit();
        if (media && media->hasCamera())
            return media->createCamera(parent);
        qInfo() << "Camera: no camera device; showing the test card";
    } else {
        qInfo() << "Camera: showing the picture" << picture;
    }
    // Reached with an empty picture when no device was found.
    return new TestPictureCamera(picture, parent);
}
