// The photo road of the installed programs, taken by taps on a private X server of
// 800 × 480 with no window manager: the home's new-task chooser, Photo, the camera's
// picture taken, the task editor of the new task, its paperclip, Browse and back by the
// frame's arrow; the words typed then are the task's title as typed, and the photo stays
// attached. Every step is saved as screenshots/running/NN-<screen>.png and its words
// checked for contrast.
#include "StoreProbe.h"
#include "TourRun.h"

#include <QTest>

namespace {

using Way = TourRun::Way;

// The editor's paperclip and Save, and the attachment popup's Browse, on the screen.
const QPoint AttachmentButton(37, 440);
const QPoint SaveButton(280, 440);
const QPoint BrowseButton(159, 252);
const QString Typed = QStringLiteral("Receipt photo");

} // namespace

class TourPhotoProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{800};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

    void tapScreen(const QPoint& point, int settleMs = 800)
    {
        run.x().clickScreen(point);
        QTest::qWait(settleMs);
    }

private slots:
    void initTestCase() { QVERIFY2(run.start(), qPrintable(run.errorText())); }

    void shouldKeepTheTitleAsTypedAfterBrowsingThePhoto()
    {
        const XDriver& x = run.x();
        const QString camera = run.desktop().startNewTask(TavixDesktop::NewTaskRoad::Photo, QStringLiteral("Camera"));
        QVERIFY2(!camera.isEmpty(), qPrintable(run.log()));
        QTest::qWait(2000); // the camera starts a moment after it shows
        check(run.save(QStringLiteral("photo-camera")));

        // Space takes the picture; the camera closes and the new task's editor opens.
        QString editor;
        for (int attempt = 0; attempt < 5 && editor.isEmpty(); ++attempt) {
            x.xdotool({"windowfocus", "--sync", camera});
            x.xdotool({"key", "space"});
            editor = x.waitForWindow(QStringLiteral("Task Editor"), TourRun::TapTimeout);
        }
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        QVERIFY2(run.x().waitForNoWindow(QStringLiteral("Camera"), TourRun::Timeout), qPrintable(run.log()));
        run.stillWindow(editor);
        check(run.save(QStringLiteral("photo-editor")));

        // The paperclip, Browse: the player shows the photo.
        tapScreen(AttachmentButton, 1000);
        check(run.save(QStringLiteral("photo-attachment-popup")));
        const QStringList before = x.shownWindows();
        tapScreen(BrowseButton, 0);
        // The player shows with the frame, either one first; then the photo is loaded and fitted.
        QString player;
        QVERIFY2(QTest::qWaitFor([&] { return !(player = run.newWindow(before)).isEmpty(); }, TourRun::Timeout),
                 qPrintable(run.log()));
        run.stillWindow(player);
        check(run.save(QStringLiteral("photo-player")));

        // Back by the arrow: the editor again, its title field as it was, empty.
        run.press(Way::Arrow);
        QVERIFY2(QTest::qWaitFor([&] { return !x.shownWindows().contains(player); }, TourRun::Timeout), qPrintable(run.log()));
        QVERIFY2(QTest::qWaitFor([&] { return x.isMapped(editor); }, TourRun::Timeout), qPrintable(run.log()));
        run.stillWindow(editor);
        check(run.save(QStringLiteral("photo-editor-after-player")));

        x.xdotool({"windowfocus", "--sync", editor});
        x.xdotool({"type", "--delay", "30", Typed});
        QTest::qWait(600);
        check(run.save(QStringLiteral("photo-editor-typed")));
        tapScreen(SaveButton);
        QVERIFY2(QTest::qWaitFor([&] { return !x.shownWindows().contains(editor); }, TourRun::Timeout), qPrintable(run.log()));
        QTRY_VERIFY_WITH_TIMEOUT(run.homeOnTop(), TourRun::Timeout);
        check(run.save(QStringLiteral("photo-saved-home")));

        // The task's title is the words typed, nothing before them, and the photo is its own.
        const QList<QVariantMap> tasks = StoreProbe::rows(
            run.user().store(),
            QStringLiteral("SELECT todo_id, note FROM TODO_PROJECT WHERE is_deleted = 0 AND note LIKE '%Receipt%'"));
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().value("note").toString().trimmed(), Typed);
        const QVariant photos = StoreProbe::cell(
            run.user().store(), QStringLiteral("SELECT COUNT(*) FROM BINARY WHERE is_deleted = 0 AND type = 4 AND todo_id = %1")
                                    .arg(tasks.first().value("todo_id").toInt()));
        QCOMPARE(photos.toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TourPhotoProgramTest)
#include "tourphotoprogramtest.moc"
