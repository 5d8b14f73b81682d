/*
 * Drives the default camera, its viewfinder, photo capture and video recording, which share one
 * QCamera. A photo returns by one of two routes chosen once in the constructor: as a frame in
 * memory through frameAvailable(), or as a file through imageSaved(). Both end in imageCaptured()
 * or captureFailed() with the id that capture() returned, so callers can match the answer to the
 * request. Errors of the camera and the recorder are merged into errorOccurred().
 */
#include "QtMultimediaCamera.h"

#include <QCameraImageCapture>
#include <QCameraViewfinder>
#include <QFile>
#include <QImageEncoderSettings>
#include <QMediaRecorder>
#include <QVideoFrame>

QtMultimediaCamera::QtMultimediaCamera(QObject* parent)
    : Camera(parent)
    , m_camera(new QCamera(this))
    , m_viewfinder(new QCameraViewfinder)
    , m_imageCapture(new QCameraImageCapture(m_camera, this))
    , m_mediaRecorder(new QMediaRecorder(m_camera, this))
{
    m_camera->setViewfinder(m_viewfinder.data());
    // Qt 5's imageCaptured() carries only a preview: the photo is the full image, from
    // memory where the back end offers it, else from the saved file.
    m_toBuffer = m_imageCapture->isCaptureDestinationSupported(QCameraImageCapture::CaptureToBuffer);
    // Without buffer support the capture keeps its default destination, a file.
    if (m_toBuffer)
        m_imageCapture->setCaptureDestination(QCameraImageCapture::CaptureToBuffer);
    connect(m_imageCapture, &QCameraImageCapture::imageAvailable, this, &QtMultimediaCamera::frameAvailable);
    connect(m_imageCapture, &QCameraImageCapture::imageSaved, this, &QtMultimediaCamera::imageSaved);
    connect(m_imageCapture, QOverload<int, QCameraImageCapture::Error, const QString&>::of(&QCameraImageCapture::error),
            this, [this](int id, QCameraImageCapture::Error, const QString& message) { emit captureFailed(id, message); });
    connect(m_camera, &QCamera::locked, this, &Camera::locked);
    // The lambda ignores the error code and reads the text from the camera itself, since listeners
    // get words only.
    connect(m_camera, &QCamera::errorOccurred, this,
            [this]() { emit errorOccurred(m_camera->errorString()); });
    connect(m_mediaRecorder, QOverload<QMediaRecorder::Error>::of(&QMediaRecorder::error), this,
            [this]() { emit errorOccurred(m_mediaRecorder->errorString()); });
}

QtMultimediaCamera::~QtMultimediaCamera()
{
    m_camera->stop();
    // The viewfinder is created without a parent. Once a layout has adopted it, that parent
    // deletes it and the QPointer turns null; only one never adopted is deleted here.
    if (m_viewfinder && !m_viewfinder->parent())
        delete m_viewfinder.data();
}

QWidget* QtMultimediaCamera::viewWidget() const
{
    // Null once the widget has been destroyed along with an adopting parent.
    return m_viewfinder;
}

bool QtMultimediaCamera::isCaptureModeSupported(QCamera::CaptureModes mode) const
{
    return m_camera->isCaptureModeSupported(mode);
}

void QtMultimediaCamera::setCaptureMode(QCamera::CaptureModes mode)
{
    m_camera->setCaptureMode(mode);
}

void QtMultimediaCamera::setImageEncoding(const QString& codec, QMultimedia::EncodingQuality quality)
{
    QImageEncoderSettings settings;
    settings.setCodec(codec);
    settings.setQuality(quality);
    m_imageCapture->setEncodingSettings(settings);
}

QCamera::State QtMultimediaCamera::state() const
{
    return m_camera->state();
}

bool QtMultimediaCamera::isRecording() const
{
    // A paused recording counts as not recording.
    return m_mediaRecorder->state() == QMediaRecorder::RecordingState;
}

void QtMultimediaCamera::start()
{
    m_camera->start();
}

void QtMultimediaCamera::stop()
{
    m_camera->stop();
}

void QtMultimediaCamera::searchAndLock()
{
    m_camera->searchAndLock();
}

int QtMultimediaCamera::capture(const QString& file)
{
    return m_imageCapture->capture(file);
}

void QtMultimediaCamera::record(const QUrl& location)
{
    // The location has to be set before record(), which opens its output there.
    m_mediaRecorder->setOutputLocation(location);
    m_mediaRecorder->record();
}

void QtMultimediaCamera::stopRecording()
{
    m_mediaRecorder->stop();
}

void QtMultimediaCamera::frameAvailable(int id, const QVideoFrame& frame)
{
    // map() is not const, so it needs a copy; the copy shares the frame's buffer rather than
    // duplicating the pixels.
    QVideoFrame mapped(frame);
    if (!mapped.map(QAbstractVideoBuffer::ReadOnly)) {
        emit captureFailed(id, QStringLiteral("Cannot read the captured frame"));
        return;
    }
    QImage image;
    // A JPEG frame holds compressed bytes, which have to be decoded; other frames hold raw rows of
    // pixels.
    if (mapped.pixelFormat() == QVideoFrame::Format_Jpeg) {
        image = QImage::fromData(mapped.bits(), mapped.mappedBytes(), "JPEG");
    } else {
        const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(mapped.pixelFormat());
        // A QImage built on foreign memory only points at it, so copy() has to come before unmap()
        // or the picture would refer to released pixels. Formats with no QImage counterpart, such
        // as most YUV ones, leave the image null and are reported as a failure below.
        if (format != QImage::Format_Invalid)
            image = QImage(mapped.bits(), mapped.width(), mapped.height(), mapped.bytesPerLine(), format).copy();
    }
    mapped.unmap();
    if (image.isNull())
        emit captureFailed(id, QStringLiteral("The captured frame has no picture format"));
    else
        emit imageCaptured(id, image);
}

void QtMultimediaCamera::imageSaved(int id, const QString& file)
{
    // In buffer mode frameAvailable() delivers the photo, so answering here too would report the
    // same id twice.
    if (m_toBuffer)
        return;
    const QImage image(file);
    // The file only carries the picture into memory, so it goes once loading was tried, even if
    // that failed.
    QFile::remove(file);
    if (image.isNull())
        emit captureFailed(id, QStringLiteral("Cannot read the captured file %1").arg(file));
    else
        emit imageCaptured(id, image);
}
