// The installed program under a private X server, driven by clicks and keys of xdotool:
// in the task editor of a new task, the attachment popup's Add Photo opens the camera (a
// test picture stands for the lens), Space takes the photo, the note says so and Browse
// counts and shows it; the store file holds the photo as a JPEG afterwards.
#include "FakeDBusService.h"
#include "ProgramRun.h"
#include "ProgramUser.h"
#include "Screenshots.h"
#include "StoreProbe.h"
#include "TavixDesktop.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

const int Timeout = TavixDesktop::Timeout;
const QSize PictureSize(1024, 768);

// Where the screens' controls are, in their window's coordinates: an 800 × 424 window under
// the frame's bar on an 800 × 480 screen.
const QPoint AttachmentButton(38, 384);
const QPoint BrowseButton(159, 196);
const QPoint AddPhotoButton(281, 196);
const QPoint SaveButton(280, 413);
// The part of the screen under the frame's bar where the windows show.
const QRect WindowArea(0, 56, 800, 424);

const QColor Sky(40, 110, 160);
const QColor Sun(240, 200, 40);

// A picture of the test's own that the camera shows and takes: a sun in the sky.
bool writeTestPicture(const QString& path)
{
    QImage picture(PictureSize, QImage::Format_RGB32);
    picture.fill(Sky);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Sun);
    painter.drawEllipse(QRect(QPoint(312, 184), QSize(400, 400)));
    painter.end();
    return picture.save(path, "PNG");
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
}

// Whether a screenshot shows the test picture fitted to the window's height, in the middle.
bool showsTheTestPicture(const QString& fileName)
{
    const QImage screen(Screenshots::path(fileName));
    const QPoint middle = WindowArea.center();
    return near(screen.pixelColor(middle), Sun) && near(screen.pixelColor(middle - QPoint(200, 160)), Sky);
}

} // namespace

class PhotoRoadProgramTest : public QObject
{
    Q_OBJECT

    TavixDesktop desktop;
    ProgramUser user;

    QString pictureFile() const { return user.filePath(QStringLiteral("lens.png")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop.start(), qPrintable(desktop.errorText()));
        QVERIFY(writeTestPicture(pictureFile()));
    }

    void shouldAttachAPhotoTakenFromTheTaskEditor()
    {
        FakeDBusService notes(FakeDBusService::Bus::System, QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"));
        QVERIFY(notes.start());
        const XDriver& x = desktop.x();
        QProcessEnvironment environment = desktop.environment(user);
        environment.insert(QStringLiteral("TAVIX_CAMERA_PICTURE"), pictureFile());
        ProgramRun tavix;
        QVERIFY2(desktop.startTavix(tavix, environment), qPrintable(tavix.log()));

        // The task editor of a new task, from the chooser's "Simple".
        const QString editor = desktop.startNewTask(TavixDesktop::NewTaskRoad::Simple, QStringLiteral("Task Editor"));
        QVERIFY2(!editor.isEmpty(), qPrintable(tavix.log()));

        // The attachment button, Add Photo: the camera shows the test picture.
        x.click(editor, AttachmentButton);
        QVERIFY(desktop.screenshot(QStringLiteral("PhotoRoad-popup-running.png")));
        x.click(editor, AddPhotoButton);
        const QString camera = x.waitForWindow(QStringLiteral("Camera"), Timeout);
        QVERIFY2(!camera.isEmpty(), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("PhotoRoad-camera-running.png")));
        QVERIFY(showsTheTestPicture(QStringLiteral("PhotoRoad-camera-running.png")));
        // It covers the editor it stands on: no strip of the editor's buttons beneath it.
        QVERIFY(!x.geometry(editor).isNull());
        QVERIFY2(x.geometry(camera).contains(x.geometry(editor)), qPrintable(tavix.log()));

        // Space takes the photo; the camera closes once it is stored and the note says so.
        QVERIFY2(notes.waitForCalls(1, Timeout), qPrintable(tavix.log()));
        QCOMPARE(notes.calls().first().arguments, QStringList{"Initializing camera..."});
        x.xdotool({"windowfocus", "--sync", camera});
        x.xdotool({"key", "space"});
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Camera"), Timeout), qPrintable(tavix.log()));
        QVERIFY2(notes.waitForCalls(3, Timeout), qPrintable(tavix.log()));
        QStringList shown;
        for (const FakeDBusService::Call& call : notes.calls())
            shown << call.arguments;
        QCOMPARE(shown, (QStringList{"Initializing camera...", "Saving photo. Please wait...", "Photo attached"}));
        QVERIFY2(tavix.waitFor(QStringLiteral("New binary created. Type: 4")), qPrintable(tavix.log()));

        // The popup again counts one attachment; Browse shows it.
        x.click(editor, AttachmentButton);
        QVERIFY(desktop.screenshot(QStringLiteral("PhotoRoad-browse-running.png")));
        const QStringList before = x.shownWindows();
        x.click(editor, BrowseButton);
        QVERIFY2(x.waitForAnotherWindow(before, Timeout), qPrintable(tavix.log()));
        QVERIFY(desktop.screenshot(QStringLiteral("PhotoRoad-player-running.png")));
        QVERIFY(showsTheTestPicture(QStringLiteral("PhotoRoad-player-running.png")));
        QStringList players = x.shownWindows();
        for (const QString& window : before)
            players.removeAll(window);
        QCOMPARE(players.size(), 1);
        QVERIFY2(x.geometry(players.first()).contains(x.geometry(editor)), qPrintable(tavix.log()));

        // A new task reaches the store only when it is saved, and its photo with it.
        QVERIFY(StoreProbe::rows(user.store(), QStringLiteral("SELECT type FROM BINARY")).isEmpty());
        x.xdotool({"windowfocus", "--sync", players.first()});
        x.xdotool({"key", "Escape"});
        QVERIFY2(QTest::qWaitFor([&] { return !x.isMapped(players.first()); }, Timeout), qPrintable(tavix.log()));
        x.click(editor, SaveButton);
        QVERIFY2(x.waitForNoWindow(QStringLiteral("Task Editor"), Timeout), qPrintable(tavix.log()));

        // The photo is in the store file as a JPEG of the picture's size.
        const QList<QVariantMap> rows = StoreProbe::rows(
            user.store(), QStringLiteral("SELECT type, note, data FROM BINARY WHERE is_deleted = 0"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("type").toInt(), 4);
        QCOMPARE(rows.first().value("note").toString(), QStringLiteral("Binary data"));
        const QByteArray data = rows.first().value("data").toByteArray();
        QVERIFY(data.startsWith("\xFF\xD8"));
        QCOMPARE(QImage::fromData(data, "JPG").size(), PictureSize);
    }
};

QTEST_GUILESS_MAIN(PhotoRoadProgramTest)
#include "photoroadprogramtest.moc"
