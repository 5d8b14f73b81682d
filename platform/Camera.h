#ifndef TAVIX_CAMERA_H
#define TAVIX_CAMERA_H

#include <QCamera>
#include <QImage>
#include <QMultimedia>
#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// The device camera: a live view, still pictures and (where the device offers it) video.
//
// create() decides at each call: the system's QtMultimedia camera (from the media plug-in)
// when QCameraInfo lists a device and the environment variable TAVIX_CAMERA_PICTURE is not
// set; otherwise a camera
// that shows the picture that variable names (a built-in test card without one) and
// delivers it as its photos, so that tests and machines without a camera take real
// pictures.
class Camera : public QObject
{
    Q_OBJECT

public:
    static Camera* create(QObject* parent = nullptr);

    explicit Camera(QObject* parent = nullptr) : QObject(parent) {}

    // The live picture. Made with the camera, owned by the caller once it has taken it
    // into a layout (deleted with the camera otherwise).
    virtual QWidget* viewWidget() const = 0;

    virtual bool isCaptureModeSupported(QCamera::CaptureModes mode) const = 0;
    virtual void setCaptureMode(QCamera::CaptureModes mode) = 0;
    virtual void setImageEncoding(const QString& codec, QMultimedia::EncodingQuality quality) = 0;
    virtual QCamera::State state() const = 0;
    virtual bool isRecording() const = 0;

public slots:
    virtual void start() = 0;
    virtual void stop() = 0;
    // Focuses and locks; locked() follows.
    virtual void searchAndLock() = 0;
    // Asks for a still picture (the file is a hint: the photo comes with imageCaptured()).
    // Returns the request's id.
    virtual int capture(const QString& file) = 0;
    virtual void record(const QUrl& location) = 0;
    virtual void stopRecording() = 0;

signals:
    // The photo of a request, at full size.
    void imageCaptured(int id, const QImage& image);
    // A request that gives no photo.
    void captureFailed(int id, const QString& message);
    void locked();
    void errorOccurred(const QString& message);
};

#endif
