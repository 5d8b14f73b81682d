// The camera window with a test picture: requests, the capture road into the store, the
// close refusal while saving, the keys and the attachment popup's Add Photo.
#include "AttachmentPopup.h"
#include "AttachmentsFixture.h"
#include "Camera.h"
#include "CameraPictureView.h"
#include "MCamera.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "SharedConstants.h"
#include "TextureButton.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace AttachmentsFixture;

namespace {

const QSize PictureSize(1024, 768);

// A photo-like picture: a sky, a hill and a sun.
QImage landscape(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
    sky.setColorAt(1, QColor(0xe8, 0xf1, 0xf8));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf5, 0xc2, 0x42));
    painter.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 4), size.height() / 9, size.height() / 9);
    painter.setBrush(QColor(0x3c, 0x7d, 0x3a));
    // The ellipse is wider than the picture and runs past its bottom, so just its upper arc shows
    // as a hill: at 1024 x 768 it starts at x -256, y 460 and is 1536 wide and 768 high.
    painter.drawEllipse(QRect(-size.width() / 4, size.height() * 3 / 5, size.width() * 3 / 2, size.height()));
    return image;
}

void write(const QString& file, const QByteArray& contents)
{
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(contents);
}

// sendEvent delivers before it returns, so a caller can check isSaving() on the very next line. It
// also bypasses window focus: the widget gets the key whether or not its window is the active one.
void press(QWidget* widget, int key, QEvent::Type type = QEvent::KeyPress)
{
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The camera's windows now alive.
int cameraWindows()
{
    int windows = 0;
    for (Window* window : Window::topLevelWindows())
        windows += window->contentWidget() == MCamera::instance() ? 1 : 0;
    return windows;
}

} // namespace

class MCameraTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir root;
    QString picture;
    // The two key files hold "active" or "inactive" as text; rewriting them plays the part of
    // pressing and releasing the hardware keys.
    QString focusFile;
    QString launchFile;
    MCamera* camera = nullptr;

    // Asks for a photo and waits for the camera window to show the picture.
    bool open(Tavix::Todo* todo)
    {
        if (camera->capturePhoto(todo) != 0)
            return false;
        // The camera starts after a delay and its back end has the picture to decode: a
        // loaded machine may take a while.
        QDeadlineTimer deadline(60000);
        while (!(camera->isActive() && camera->isVisible()) && !deadline.hasExpired())
            QTest::qWait(10);
        return camera->isVisible() && camera->camera()->state() == QCamera::ActiveState;
    }

    // Looked up afresh on each call, since a new start can put the camera into another window; a
    // kept pointer could outlive its window. It can be null while no window holds the camera,
    // hence the check in cleanup().
    Window* window() const { return Window::fromWidget(camera); }

private slots:
    void initTestCase()
    {
        picture = root.filePath("landscape.jpg");
        QVERIFY(landscape(PictureSize).save(picture, "JPEG"));
        // Both variables are set before the key file paths are asked for and before the camera
        // instance is fetched, so that neither can settle on the machine's real devices.
        qputenv("TAVIX_CAMERA_PICTURE", QFile::encodeName(picture));
        qputenv("TAVIX_SYSFS_ROOT", QFile::encodeName(root.filePath("sys")));
        focusFile = Tavix::Paths::systemFile(cameraFocusKeyFile);
        launchFile = Tavix::Paths::systemFile(cameraLaunchKeyFile);
        QVERIFY(QDir().mkpath(QFileInfo(focusFile).path()));
        QVERIFY(QDir().mkpath(QFileInfo(launchFile).path()));
        write(focusFile, "inactive\n");
        write(launchFile, "inactive\n");
        QVERIFY(QDir().mkpath(Tavix::Paths::userDataDir()));
        pool();
        // Lets a queued signal carry the pointer and lets QSignalSpy record it as a value that can
        // be read back.
        qRegisterMetaType<Tavix::Binary*>();
        camera = MCamera::instance();
        QCOMPARE(camera->objectName(), QStringLiteral("MCamera"));
        QCOMPARE(camera->windowTitle(), QStringLiteral("Camera"));
    }

    void cleanup()
    {
        // A plain close is refused while a photo is being saved, which is how a failed test may
        // leave the camera; forceClose() is used for that case. Waiting for inactive matters
        // because the next capturePhoto() would otherwise answer 1.
        if (camera->isActive() && window())
            window()->forceClose();
        QTRY_VERIFY(!camera->isActive());
    }

    void shouldAnswerEachRequestByTheCameraState()
    {
        QCOMPARE(camera->capturePhoto(nullptr), 2);
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        QCOMPARE(camera->capturePhoto(todo), 1);
        QCOMPARE(camera->capturePhoto(nullptr), 1);
    }

    void shouldKeepOneWindowForTwoQuickRequests()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        QSignalSpy hiding(camera, &MCamera::hiding);
        QCOMPARE(camera->capturePhoto(todo), 0);
        // Still 0 and not 1, because the camera does not count as active until its delayed start
        // has run.
        QCOMPARE(camera->capturePhoto(todo), 0);
        QTRY_VERIFY(camera->isActive() && camera->isVisible());
        // The second start replaced the first window without a hiding of its own.
        QTRY_COMPARE(cameraWindows(), 1);
        QCOMPARE(hiding.count(), 0);
        QVERIFY(camera->isVisible());
    }

    void shouldAttachOneJpegAndCloseAfterTheSync()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        QSignalSpy created(camera, &MCamera::binaryCreated);
        QSignalSpy hiding(camera, &MCamera::hiding);
        press(camera, Qt::Key_Camera);
        press(camera, Qt::Key_Camera, QEvent::KeyRelease);
        QVERIFY(camera->isSaving());
        // hiding is the sign that the sync is over, so the binary and its row are checked below
        // without further waiting.
        QTRY_COMPARE(hiding.count(), 1);
        QVERIFY(!camera->isVisible());
        QCOMPARE(created.count(), 1);
        QCOMPARE(todo->binaries->size(), 1);
        Tavix::Binary* binary = todo->binaries->first();
        QCOMPARE(created.first().first().value<Tavix::Binary*>(), binary);
        QCOMPARE(int(binary->type), int(Tavix::Picture));
        QCOMPARE(binary->note, QStringLiteral("Binary data"));

        // Written before the window closed: the row holds a JPEG of the picture's size.
        const QList<QVariantMap> rows = binaryRows(todo);
        QCOMPARE(rows.size(), 1);
        const QByteArray data = rows.first().value("data").toByteArray();
        // FF D8 is the marker that opens every JPEG stream.
        QVERIFY(data.startsWith("\xFF\xD8"));
        QCOMPARE(QImage::fromData(data).size(), PictureSize);
        QCOMPARE(rows.first().value("type").toInt(), int(Tavix::Picture));
        // One more turn of the event loop, so that a second hiding still in the queue would be
        // counted.
        QTest::qWait(0);
        QCOMPARE(hiding.count(), 1);
    }

    void shouldRefuseToCloseOnlyWhileSaving()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        press(camera, Qt::Key_Camera);
        QVERIFY(camera->isSaving());
        // close() returns false when the window ignores the close event. The refusal does not
        // disturb the capture, which goes on to store its photo and close the window itself.
        QVERIFY(!window()->close());
        QVERIFY(camera->isVisible());
        // A second press while saving takes nothing more.
        press(camera, Qt::Key_Camera);
        QTRY_VERIFY(!camera->isActive());
        QCOMPARE(todo->binaries->size(), 1);

        Tavix::Todo* other = storeTodo("Kitchen");
        QVERIFY(open(other));
        QSignalSpy hiding(camera, &MCamera::hiding);
        // With nothing being saved the close goes through at once: hiding, the inactive state and
        // the unloaded camera are checked without waiting.
        QVERIFY(window()->close());
        QCOMPARE(hiding.count(), 1);
        QVERIFY(!camera->isActive());
        QCOMPARE(camera->camera()->state(), QCamera::UnloadedState);
        QVERIFY(other->binaries->isEmpty());
    }

    void shouldOnlyFocusOnTheFocusKeyAndIgnoreReleases()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        QSignalSpy locked(camera->camera(), &Camera::locked);
        QSignalSpy created(camera, &MCamera::binaryCreated);
        press(camera, Qt::Key_CameraFocus);
        press(camera, Qt::Key_CameraFocus, QEvent::KeyRelease);
        press(camera, Qt::Key_Camera, QEvent::KeyRelease);
        // wait() sees just signals emitted after it is called, so the lock is expected from the
        // event loop and not from within the key press.
        QVERIFY(locked.wait());
        QVERIFY(!camera->isSaving());
        QCOMPARE(created.count(), 0);
        QVERIFY(camera->isVisible());
    }

    void shouldIgnoreALaunchPressWithNoWindowOpen()
    {
        QVERIFY(!camera->isActive());
        press(camera, Qt::Key_Camera);
        QVERIFY(!camera->isSaving());
    }

    void shouldEndSavingOnACaptureError()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        const QString away = picture + ".away";
        // The picture is moved away after the camera has opened, so the start succeeds and the
        // capture is what fails. Saving therefore begins and then ends with no binary.
        QVERIFY(QFile::rename(picture, away));
        press(camera, Qt::Key_Camera);
        QVERIFY(camera->isSaving());
        QTRY_VERIFY(!camera->isSaving());
        // Put back before the outcome is checked, since a failing QVERIFY leaves the function and
        // later tests need the picture.
        QVERIFY(QFile::rename(away, picture));
        QVERIFY(todo->binaries->isEmpty());
        QVERIFY(camera->isVisible());
        QVERIFY(window()->close());
    }

    void shouldTakeThePhotoWhenTheLaunchKeyTurnsActive()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        // The key watcher is listening once a focus touch comes through.
        QSignalSpy locked(camera->camera(), &Camera::locked);
        // Each turn writes "active" and then "inactive", so the next turn is a change again. With
        // waits of 100 ms the 50 turns give the watcher about five seconds, and the first lock
        // ends the loop.
        for (int attempt = 0; attempt < 50 && locked.isEmpty(); ++attempt) {
            write(focusFile, "active\n");
            locked.wait(100);
            write(focusFile, "inactive\n");
        }
        QVERIFY(!locked.isEmpty());
        QSignalSpy hiding(camera, &MCamera::hiding);
        write(launchFile, "active\n");
        QTRY_COMPARE(hiding.count(), 1);
        write(launchFile, "inactive\n");
        QCOMPARE(todo->binaries->size(), 1);
    }

    void shouldTakeThePhotoByKeyboardOrTapWithoutCameraKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        // Key 0 stands for a tap on the picture.
        QTest::newRow("tap") << 0;
    }

    void shouldTakeThePhotoByKeyboardOrTapWithoutCameraKeys()
    {
        QFETCH(int, key);
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        // With camera keys, the keyboard and taps leave the photo to them.
        press(camera, Qt::Key_Space);
        QTest::mouseClick(camera->findChild<CameraPictureView*>(), Qt::LeftButton);
        QVERIFY(!camera->isSaving());

        // A missing launch file is what makes the camera treat the device as one without camera
        // keys. It goes away with the window already open, so this has to be noticed without a new
        // start.
        QVERIFY(QFile::rename(launchFile, launchFile + ".away"));
        if (key)
            press(camera, key);
        else
            QTest::mouseClick(camera->findChild<CameraPictureView*>(), Qt::LeftButton);
        // Kept in a variable so that the file is back in place before the check can leave the
        // function; otherwise the following rows would run without it.
        const bool saving = camera->isSaving();
        QVERIFY(QFile::rename(launchFile + ".away", launchFile));
        QVERIFY(saving);
        QTRY_VERIFY(!camera->isActive());
        QCOMPARE(todo->binaries->size(), 1);
    }

    void shouldAnnounceAPhotoTakenFromThePopup()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        AttachmentPopup* popup = AttachmentPopup::instance();
        popup->setTodo(todo);
        popup->setAttachmentCount(0);
        popup->show();
        popup->findChild<TextureButton*>("photoButton")->click();
        QVERIFY(!popup->isVisible());
        QTRY_VERIFY(camera->isActive() && camera->isVisible());

        // Add Photo with the camera open hides the popup and opens nothing more.
        popup->show();
        popup->findChild<TextureButton*>("photoButton")->click();
        QVERIFY(!popup->isVisible());
        QCOMPARE(cameraWindows(), 1);

        press(camera, Qt::Key_Camera);
        QTRY_VERIFY(!camera->isActive());
        // The label starts from the count of 0 set above and has to reach 1 without the popup
        // being shown again.
        QTRY_COMPARE(popup->findChild<QLabel*>("browseLabel")->text(), QStringLiteral("Browse (1)"));
        QVERIFY(noteShown("Photo attached"));
        QCOMPARE(popup->binaries(), QList<Tavix::Binary*>({todo->binaries->first()}));
    }

    void shouldSayNothingOfAPhotoNotTaken()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        AttachmentPopup* popup = AttachmentPopup::instance();
        popup->setTodo(todo);
        popup->setAttachmentCount(3);
        popup->show();
        popup->findChild<TextureButton*>("photoButton")->click();
        QTRY_VERIFY(camera->isActive() && camera->isVisible());
        // A note from an earlier photo may still be showing, so the test compares before and after
        // instead of demanding that there is none.
        const bool notedBefore = noteShown("Photo attached");
        QVERIFY(window()->close());
        QCOMPARE(popup->findChild<QLabel*>("browseLabel")->text(), QStringLiteral("Browse (0)"));
        QVERIFY(popup->binaries().isEmpty());
        QCOMPARE(noteShown("Photo attached"), notedBefore);
    }

    void shouldPictureTheCamera()
    {
        // Gives the camera a window of 800 x 424 to open over, whose frame is the area it must
        // cover.
        NativeWindow<QWidget> home(nullptr);
        home.contentWidget()->resize(800, 424);
        home.show();
        Tavix::Todo* todo = storeTodo("Garden");
        QVERIFY(open(todo));
        QVERIFY(QTest::qWaitForWindowExposed(camera));
        // As the user sees it once the start's note has gone.
        for (auto* banner : camera->findChildren<Tavix::NoteBanner*>())
            banner->hide();
        QApplication::processEvents();
        QVERIFY(Screenshots::save(camera, "MCamera.png"));
        VERIFY_SCREEN(camera->window());
        // The camera covers the screen it opened from, with nothing of it beside or below.
        QVERIFY(camera->window()->frameGeometry().contains(home.topLevelWidget()->frameGeometry()));
        QCOMPARE(camera->size(), camera->window()->size());
        window()->close();
    }
};

QTEST_MAIN(MCameraTest)
#include "mcameratest.moc"
