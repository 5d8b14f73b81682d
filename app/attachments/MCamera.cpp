/*
 * Takes a photo or video for one task at a time. A request stores the task and mode and, after a
 * short delay, startCamera() opens the window and starts the camera. Presses from the key files,
 * the keyboard and the viewfinder meet in cameraLaunchButtonPressed(). A photo comes back through
 * cameraImageCaptured(), which attaches it to the task as a JPEG binary and has the pool written
 * to the database. Two flags steer this: active from the start until the window is hidden, and
 * capturing from a photo's shutter press.
 */
#include "MCamera.h"

#include "Binary.h"
#include "Camera.h"
#include "GPIOWatcher.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "Pool.h"
#include "RunInThread.h"
#include "SharedConstants.h"
#include "StoreLocker.h"
#include "StoreReload.h"
#include "TavixLog.h"
#include "Todo.h"
#include "UiUtilities.h"

#include <QBuffer>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

enum CaptureMode { PhotoMode = 0, VideoMode = 1 };
const int StartDelayMs = 100;

} // namespace

struct MCamera::Private {
    Camera* camera = nullptr;
    QWidget* viewfinder = nullptr;
    GPIOWatcher* keyWatcher = nullptr;
    int captureMode = PhotoMode;
    // Set to 1 by startCamera() and back to 0 when the widget is hidden by the program; while it
    // is set, new requests are refused.
    int active = 0;
    Tavix::Todo* task = nullptr;
    // The target path given to capture() or record(). The stored photo is made from the image the
    // camera delivers and is not read back from here.
    QString captureFile;
    // Concerns photos only: set by the shutter press, cleared by a failed capture and by the next
    // startCamera(). While set, further presses and Close events are refused.
    bool capturing = false;
};

MCamera* MCamera::instance()
{
    // Lives until the process ends; should its window's parent take it down all the same,
    // the next use makes a new one.
    static QPointer<MCamera> camera;
    if (!camera)
        camera = new MCamera;
    return camera;
}

MCamera::MCamera(QWidget* parent) : QWidget(parent), d(new Private)
{
    setObjectName(QStringLiteral("MCamera"));
    // The task pointer is dropped on a reload of the store; a photo that arrives afterwards finds
    // it null and is discarded.
    Tavix::StoreReload::forgetOnReload(this, [this] { d->task = nullptr; });
    setWindowTitle(tr("Camera"));
    resize(800, 424);
    // The picture runs to the window's edges, on black like a camera's screen.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    setPalette(dark);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("viewFinderFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    grid->addWidget(frame, 0, 0);

    d->keyWatcher = new GPIOWatcher(this);
    d->keyWatcher->addFile(Tavix::Paths::systemFile(cameraFocusKeyFile));
    d->keyWatcher->addFile(Tavix::Paths::systemFile(cameraLaunchKeyFile));
    // The signal is emitted on the watcher's thread. As this object lives in another one, the
    // automatic connection queues the call, so the slot may touch widgets.
    connect(d->keyWatcher, &GPIOWatcher::gpioModified, this, &MCamera::gpioWatcherNotify);
    d->keyWatcher->start(QThread::InheritPriority);

    d->camera = Camera::create(this);
    d->viewfinder = d->camera->viewWidget();
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(d->viewfinder);
    // Mouse releases on the picture go to the viewfinder widget first, so they are caught there by
    // the filter.
    d->viewfinder->installEventFilter(this);
    connect(d->camera, &Camera::imageCaptured, this, &MCamera::cameraImageCaptured);
    connect(d->camera, &Camera::captureFailed, this, &MCamera::cameraCaptureFailed);
    connect(d->camera, &Camera::errorOccurred, this,
            [](const QString& message) { tWarning() << "Camera error:" << message; });
}

MCamera::~MCamera()
{
    // The key watcher's thread must have ended before it goes.
    d->keyWatcher->requestStop();
    d->keyWatcher->wait();
    delete d;
}

bool MCamera::isActive() const
{
    return d->active != 0;
}

bool MCamera::isSaving() const
{
    return d->capturing;
}

Camera* MCamera::camera() const
{
    return d->camera;
}

int MCamera::capturePhoto(Tavix::Todo* task)
{
    return request(task, PhotoMode);
}

int MCamera::captureVideo(Tavix::Todo* task)
{
    return request(task, VideoMode);
}

// Returns 0 when the start is scheduled, 1 when the camera is already active and 2 without a task.
// The active check comes first, so a null task during a session gives 1. A 0 does not yet mean
// that the camera runs.
int MCamera::request(Tavix::Todo* task, int mode)
{
    if (d->active)
        return 1;
    if (!task)
        return 2;
    d->task = task;
    d->captureMode = mode;
    QTimer::singleShot(StartDelayMs, this, &MCamera::startCamera);
    return 0;
}

void MCamera::startCamera()
{
    // A photo that was stored leaves the flag set; without this reset the shutter would stay
    // refused in the new session.
    d->capturing = false;
    showInfoprint(tr("Initializing camera..."));
    openWindow();
    // Set only after openWindow(): removing an earlier window there can hide this widget, and
    // hideEvent() would put the flag back to 0.
    d->active = 1;

    if (d->captureMode == PhotoMode) {
        if (!d->camera->isCaptureModeSupported(QCamera::CaptureStillImage)) {
            tError() << "Still image not supported";
            return;
        }
        d->camera->setCaptureMode(QCamera::CaptureStillImage);
        d->captureFile = Tavix::Paths::homeFile(photoCaptureFile);
        d->camera->setImageEncoding(photoMimeType, QMultimedia::HighQuality);
        d->camera->start();
    } else {
        if (!d->camera->isCaptureModeSupported(QCamera::CaptureVideo)) {
            tError() << "Video not supported";
            return;
        }
        d->camera->setCaptureMode(QCamera::CaptureVideo);
        d->captureFile = Tavix::Paths::homeFile(videoCaptureFile);
        d->camera->start();
    }
}

void MCamera::openWindow()
{
    // The window of an earlier start goes first (its hiding is not this window's), so
    // that the new one hangs under the window that was current before the camera.
    if (Window* previous = Window::fromWidget(this)) {
        disconnect(previous, &Window::hidden, this, &MCamera::hiding);
        delete previous;
    }
    auto* window = new NativeWindow<MCamera>(this, Window::currentWindow());
    connect(window, &Window::hidden, this, &MCamera::hiding);
    // The window put the camera into its parent's screen; when the window goes, the camera
    // leaves that screen again so that it lives on with the process.
    connect(window, &QObject::destroyed, this, [this]() {
        // The old window's deletion is queued, so a newer window may hold the camera by now;
        // fromWidget() then finds that one and the camera stays in it.
        if (!Window::fromWidget(this) && parentWidget()) {
            setParent(nullptr);
            setVisible(false);
        }
    });
    window->setDeleteOnClose();
    // A closed camera window is done with; the next start makes a new one.
    connect(window, &Window::hidden, window, &QObject::deleteLater, Qt::QueuedConnection);
    window->show();
}

// Looked up at each call. The answer decides whether the keyboard and a tap on the picture act as
// the shutter.
bool MCamera::hasLaunchKey() const
{
    return QFile::exists(Tavix::Paths::systemFile(cameraLaunchKeyFile));
}

bool MCamera::event(QEvent* event)
{
    // A running video does not set the flag and so does not hold the window open; hiding it then
    // stops the camera.
    if (event->type() == QEvent::Close && d->capturing) {
        // The photo is still being saved.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void MCamera::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Camera:
        cameraLaunchButtonPressed();
        break;
    case Qt::Key_CameraFocus:
        cameraFocusButtonPressed();
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without camera keys the keyboard takes the photo.
        if (!hasLaunchKey())
            cameraLaunchButtonPressed();
        break;
    default:
        break;
    }
}

void MCamera::keyReleaseEvent(QKeyEvent*)
{
}

void MCamera::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void MCamera::hideEvent(QHideEvent* event)
{
    // A window manager's minimise hides spontaneously; only leaving the screen stops.
    if (!event->spontaneous()) {
        d->camera->stop();
        // Frees the camera for the next request, and makes a photo that arrives late be dropped.
        d->active = 0;
    }
    QWidget::hideEvent(event);
}

bool MCamera::eventFilter(QObject* watched, QEvent* event)
{
    // With a launch key present, the release is passed on and a tap takes nothing.
    if (watched == d->viewfinder && event->type() == QEvent::MouseButtonRelease && !hasLaunchKey()) {
        cameraLaunchButtonPressed();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MCamera::gpioWatcherNotify(bool active, const QString& file)
{
    // The watcher reports press and release alike; just the press acts. Both keys share this slot,
    // so the path tells which one it was.
    if (!active)
        return;
    if (file.contains(QLatin1String("cam_focus")))
        cameraFocusButtonPressed();
    else if (file.contains(QLatin1String("cam_launch")))
        cameraLaunchButtonPressed();
}

void MCamera::cameraFocusButtonPressed()
{
    d->camera->searchAndLock();
}

void MCamera::cameraFocusButtonReleased()
{
}

// The shutter for both modes. In photo mode one press takes one picture; in video mode the first
// press starts recording and the next one stops it.
void MCamera::cameraLaunchButtonPressed()
{
    // A press with no window open would take a photo for a task that is gone.
    if (!d->active || d->capturing) {
        tInfo() << "Camera: launch key ignored (window open:" << bool(d->active) << ", saving:" << d->capturing
                << ")";
        return;
    }
    if (d->captureMode == PhotoMode) {
        if (d->camera->state() != QCamera::ActiveState) {
            tWarning() << "Camera: no picture to take, the camera is not running";
            return;
        }
        // Set before capture(), so that a failure reported from within the call can clear it again
        // and is not overwritten afterwards.
        d->capturing = true;
        d->camera->capture(d->captureFile);
    } else if (d->camera->isRecording()) {
        d->camera->stopRecording();
    } else {
        d->camera->record(QUrl::fromLocalFile(d->captureFile));
    }
}

void MCamera::cameraLaunchButtonReleased()
{
}

void MCamera::cameraCaptureFailed(int, const QString& message)
{
    tWarning() << "Camera: the photo failed:" << message;
    // The window stays open and the shutter works again, so the user can retry.
    d->capturing = false;
    showInfoprint(tr("Cannot take the photo"));
}

void MCamera::cameraImageCaptured(int, const QImage& image)
{
    if (!d->capturing || !d->active || !d->task) {
        tWarning() << "Camera: a photo came with no camera window waiting for it; dropped";
        return;
    }
    showInfoprint(tr("Saving photo. Please wait..."));
    Window* window = Window::fromWidget(this);
    QBuffer buffer;
    if (!buffer.open(QIODevice::ReadWrite)) {
        tWarning() << "Cannot open the image buffer!";
        if (window)
            window->forceClose();
        return;
    }
    // An encoding failure takes the same way out as a failed capture; the id is ignored there, so
    // 0 will do.
    if (!image.save(&buffer, "JPEG")) {
        cameraCaptureFailed(0, QStringLiteral("the picture cannot be encoded as JPEG"));
        return;
    }
    Tavix::Binary* binary = nullptr;
    {
        // The lock covers creating, filling and attaching the binary. It ends with this block, so
        // slots of binaryCreated() and the database step run without it.
        Tavix::StoreLocker locker;
        binary = Tavix::Pool::instance()->newBinary();
        // Saving left the position at the end of the buffer, where readAll() would return nothing.
        buffer.seek(0);
        // The binary holds its bytes by raw pointer, so the old array is freed before the pointer
        // is replaced; deleting null does no harm.
        delete binary->data;
        binary->data = new QByteArray(buffer.readAll());
        binary->modified();
        binary->type = Tavix::Picture;
        binary->modified();
        // Attached last, when bytes and type are in place, so the task does not receive a
        // half-filled binary.
        d->task->addBinary(binary);
    }
    tInfo() << "Camera created a binary:" << binary;
    emit binaryCreated(binary);
    runInThread(Tavix::Pool::instance(), &Tavix::Pool::synchronizeToDatabase, window, "forceClose");
}
