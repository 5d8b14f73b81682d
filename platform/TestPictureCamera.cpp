/*
 * Acts as a camera without hardware, with one still picture read from a file, or a drawn test card
 * when no file is named. start() puts the picture in the view, and capture() loads it again after
 * a delay and answers by signal with the id it returned. Locking and capturing answer from timers,
 * after the call has returned, while record() reports at once that video is not supported.
 */
#include "TestPictureCamera.h"

#include "CameraPictureView.h"

#include <QDebug>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {

// How long a capture takes, as on a real device.
const int CaptureDelayMs = 100;

} // namespace

TestPictureCamera::TestPictureCamera(const QString& pictureFile, QObject* parent)
    : Camera(parent)
    , m_pictureFile(pictureFile)
    , m_view(new CameraPictureView)
{
}

TestPictureCamera::~TestPictureCamera()
{
    // A view nobody took in goes with the camera.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QImage TestPictureCamera::testCard()
{
    QImage card(1280, 960, QImage::Format_RGB32);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, card.height());
    sky.setColorAt(0, QColor(0x2b, 0x5c, 0x8a));
    sky.setColorAt(1, QColor(0x0e, 0x1e, 0x2e));
    painter.fillRect(card.rect(), sky);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // 1280 / 7 rounds down to 182, so the bars cover 1274 pixels and the sky shows in the last 6.
    const int barWidth = card.width() / 7;
    for (int i = 0; i < 7; ++i)
        painter.fillRect(i * barWidth, 600, barWidth, 200, bars[i]);
    painter.setPen(QPen(Qt::white, 6));
    painter.setBrush(Qt::NoBrush);
    // The circle spans y 110 to 550 and so stays clear of the bars, which start at 600.
    painter.drawEllipse(QPoint(card.width() / 2, 330), 220, 220);
    painter.drawLine(card.width() / 2 - 260, 330, card.width() / 2 + 260, 330);
    painter.drawLine(card.width() / 2, 70, card.width() / 2, 590);
    return card;
}

QImage TestPictureCamera::picture() const
{
    if (m_pictureFile.isEmpty())
        return testCard();
    QImageReader reader(m_pictureFile);
    // Applies the orientation stored in the file, which QImageReader ignores by default. A file
    // that cannot be read gives a null image, which the callers check for.
    reader.setAutoTransform(true);
    return reader.read();
}

QWidget* TestPictureCamera::viewWidget() const
{
    return m_view;
}

bool TestPictureCamera::isCaptureModeSupported(QCamera::CaptureModes mode) const
{
    return mode == QCamera::CaptureViewfinder || mode == QCamera::CaptureStillImage;
}

void TestPictureCamera::setCaptureMode(QCamera::CaptureModes mode)
{
    m_mode = mode;
}

void TestPictureCamera::setImageEncoding(const QString&, QMultimedia::EncodingQuality)
{
    // The photo is delivered as an image; whoever stores it encodes it.
}

QCamera::State TestPictureCamera::state() const
{
    return m_state;
}

bool TestPictureCamera::isRecording() const
{
    return false;
}

void TestPictureCamera::start()
{
    // The camera becomes active even when the picture cannot be read; the failure then shows in
    // the log and again at each capture.
    m_state = QCamera::ActiveState;
    const QImage shown = picture();
    if (shown.isNull())
        qWarning() << "Camera: cannot read the picture" << m_pictureFile;
    if (m_view)
        m_view->setPicture(shown);
}

void TestPictureCamera::stop()
{
    m_state = QCamera::UnloadedState;
    if (m_view)
        m_view->setPicture(QImage());
}

void TestPictureCamera::searchAndLock()
{
    // Posted to the event loop, so the signal comes after this call returns. With this as context,
    // it is dropped if the camera is destroyed first.
    QTimer::singleShot(0, this, &Camera::locked);
}

int TestPictureCamera::capture(const QString&)
{
    // Ids start one above the initial m_lastRequest and grow with each call, so overlapping
    // captures can be told apart.
    const int id = ++m_lastRequest;
    QTimer::singleShot(CaptureDelayMs, this, [this, id]() {
        // Checked when the delay is over, not at the call: a stop() in between makes the capture
        // fail.
        if (m_state != QCamera::ActiveState) {
            emit captureFailed(id, QStringLiteral("The camera is not running"));
            return;
        }
        const QImage photo = picture();
        if (photo.isNull())
            emit captureFailed(id, QStringLiteral("Cannot read the picture %1").arg(m_pictureFile));
        else
            emit imageCaptured(id, photo);
    });
    return id;
}

void TestPictureCamera::record(const QUrl&)
{
    emit errorOccurred(QStringLiteral("Video not supported"));
}

void TestPictureCamera::stopRecording()
{
}
