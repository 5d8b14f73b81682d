#include "Camera.h"

#include "QtMultimediaCamera.h"
#include "TestPictureCamera.h"

#include <QCameraInfo>
#include <QDebug>

Camera::Camera(QObject* parent) : QObject(parent)
{
}

Camera* Camera::create(QObject* parent)
{
    const QString picture = qEnvironmentVariable("TAVIX_CAMERA_PICTURE");
    if (picture.isEmpty()) {
        if (!QCameraInfo::availableCameras().isEmpty())
            return new QtMultimediaCamera(parent);
        qInfo() << "Camera: no camera device; showing the test card";
    } else {
        qInfo() << "Camera: showing the picture" << picture;
    }
    return new TestPictureCamera(picture, parent);
}
