#ifndef TAVIX_TESTPICTURECAMERA_H
#define TAVIX_TESTPICTURECAMERA_H

#include "Camera.h"

#include <QPointer>

class CameraPictureView;

// A camera without a device: its live view shows a picture file (a built-in test card when
// no file is named) and each capture delivers that file, read again and at full size,
// about 100 ms later, or a capture error when the file cannot be read. It takes no video.
class TestPictureCamera : public Camera
{
    Q_OBJECT

public:
    explicit TestPictureCamera(const QString& pictureFile, QObject* parent = nullptr);
    ~TestPictureCamera() override;

    // The card shown when no picture file is named.
    static QImage testCard();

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
    QImage picture() const;

    QString m_pictureFile;
    QPointer<CameraPictureView> m_view;
    QCamera::State m_state = QCamera::UnloadedState;
    QCamera::CaptureModes m_mode = QCamera::CaptureStillImage;
    int m_lastRequest = 0;
};

#endif
