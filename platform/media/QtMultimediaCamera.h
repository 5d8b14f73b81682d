#ifndef TAVIX_QTMULTIMEDIACAMERA_H
#define TAVIX_QTMULTIMEDIACAMERA_H

#include "Camera.h"

#include <QPointer>

class QCameraImageCapture;
class QCameraViewfinder;
class QMediaRecorder;
class QVideoFrame;

// The system's default camera through QtMultimedia. Photos are taken into memory where
// the back end can, else into the named file, which is read back and removed.
class QtMultimediaCamera : public Camera
{
    Q_OBJECT

public:
    explicit QtMultimediaCamera(QObject* parent = nullptr);
    ~QtMultimediaCamera() override;

    QWidget* viewWidget() const override;
    bool isCaptureModeSupported(QCamera::CaptureModes mode) const override;
    void setCaptureMode(QCamera::CaptureModes mode) override;
    void setImageEncoding(const QString& codec, QMultimedia::EncodingQuality quality) override;
    QCamera::State state() const override;
    bool isRecording() const override;

public slots:
    void start() override;
    void stop() override;
    void searchAndLock() override;
    int capture(const QString& file) override;
    void record(const QUrl& location) override;
    void stopRecording() override;

private:
    void frameAvailable(int id, const QVideoFrame& frame);
    void imageSaved(int id, const QString& file);

    QCamera* m_camera;
    QPointer<QCameraViewfinder> m_viewfinder;
    QCameraImageCapture* m_imageCapture;
    QMediaRecorder* m_mediaRecorder;
    bool m_toBuffer = false;
};

#endif
