#ifndef TAVIX_MCAMERA_H
#define TAVIX_MCAMERA_H

#include <QImage>
#include <QWidget>

class Camera;

namespace Tavix {
class Binary;
class Todo;
} // namespace Tavix

// The camera window: takes one photo with the device camera and attaches it to a task as
// a JPEG picture. One per process (instance()). A request opens a camera window 100 ms
// later; the camera key (or, where the device has no camera keys, a tap on the picture,
// Space or Return) takes the photo; the task store is then written on a worker thread and
// the window closes itself. It refuses to close while a photo is being saved.
class MCamera : public QWidget
{
    Q_OBJECT

public:
    static MCamera* instance();
    ~MCamera() override;

    // 0 when accepted, 1 while a camera window is open, 2 without a task.
    int capturePhoto(Tavix::Todo* task);
    int captureVideo(Tavix::Todo* task);

    // Whether a camera window is open, and whether a photo is being taken and saved.
    bool isActive() const;
    bool isSaving() const;
    Camera* camera() const;

signals:
    void cameraFinished(Tavix::Todo* task);
    void binaryCreated(Tavix::Binary* binary);
    // The camera window was hidden.
    void hiding();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void startCamera();
    void gpioWatcherNotify(bool active, const QString& file);
    void cameraFocusButtonPressed();
    void cameraFocusButtonReleased();
    void cameraLaunchButtonPressed();
    void cameraLaunchButtonReleased();
    void cameraImageCaptured(int id, const QImage& image);
    void cameraCaptureFailed(int id, const QString& message);

private:
    explicit MCamera(QWidget* parent = nullptr);
    int request(Tavix::Todo* task, int mode);
    void openWindow();
    bool hasLaunchKey() const;

    struct Private;
    Private* d;
};

#endif
