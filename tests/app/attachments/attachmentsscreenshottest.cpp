// Saves the attachment editors as a user sees them.
#include "AttachmentsFixture.h"
#include "IconButton.h"
#include "Paths.h"
#include "Recorder.h"
#include "ScreenCheck.h"
#include "GuideMarks.h"
#include "Screenshots.h"
#include "Sketch.h"
#include "SketchWidget.h"
#include "TavixFontDialog.h"
#include "TextEditor.h"
#include "ToneFile.h"

#include <QAction>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace AttachmentsFixture;

namespace {

// Shows the screen only if it is not visible yet, so a test can show it framed first, or picture
// it again in another state. Gives false when the window is not exposed in time or the picture
// cannot be saved.
bool showAndSave(QWidget& screen, const QString& name)
{
    if (!screen.isVisible()) {
        screen.show();
        if (!QTest::qWaitForWindowExposed(&screen))
            return false;
    }
    // As under the frame, whose menu offers the entries of the window's menu bar.
    Screenshots::fitUnderFrame(screen.window());
    return Screenshots::save(&screen, name + QStringLiteral(".png"));
}

// Draws one stroke by sending the mouse events straight to the canvas, in its own coordinates. The
// list needs at least one point, because the press takes the first and the release repeats the
// last.
void drag(QWidget* canvas, const QList<QPoint>& points)
{
    QMouseEvent press(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    // The press has already used the first point, so the moves start from the second. The left
    // button stays in the held buttons throughout, which is what marks a move as part of a drag.
    for (const QPoint& at : points.mid(1)) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
}

} // namespace

class AttachmentsScreenshotTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the tone is still on disk when the recorder test reads
    // it.
    QTemporaryDir sources;

private slots:
    void initTestCase()
    {
        // Three seconds of sound are plenty for the recorder test, which waits for about one
        // second of it.
        const QString tone = sources.filePath("tone.wav");
        QVERIFY(ToneFile::writeTone(tone, 440, 3000));
        qputenv("TAVIX_MICROPHONE_WAV", QFile::encodeName(tone));
        // Real playback through a sink that needs no sound card.
        qputenv("PHONON_GST_AUDIOSINK", "fake");
        pool();
    }

    void shouldPictureTheTextEditor()
    {
        TextEditor editor;
        editor.setTodo(storeTodo("Shopping list"));
        // The window the program opens: it fits under the frame of an 800 x 480 screen.
        QCOMPARE(editor.size(), QSize(800, 424));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTextEdit* text = editor.textEdit();
        text->setHtml("<h2>Saturday market</h2><ul><li>Crème fraîche</li><li>Two loaves of rye bread</li>"
                      "<li>Apples for the tart</li></ul><p><b>Ask</b> about the <i>cheese</i> stall's "
                      "opening hours.</p>");
        QVERIFY(showAndSave(editor, "TextEditor"));
        text->clear();
    }

    void shouldPictureTheFontDialog()
    {
        TextEditor parent;
        parent.setTodo(storeTodo("Shopping list"));
        // The editor has to be on screen before the dialog, because the saved picture lays the
        // dialog over it.
        QVERIFY(Screenshots::showFramed(&parent));
        parent.textEdit()->setHtml("<h2>Saturday market</h2><p>Crème fraîche, two loaves of rye bread</p>");
        TavixFontDialog dialog(QFont("DejaVu Sans", 18), &parent);
        dialog.resize(520, 140);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        VERIFY_SCREEN(&dialog);
        QVERIFY(Screenshots::saveOver(&dialog, &parent, QStringLiteral("TavixFontDialog.png")));
    }

    void shouldPictureTheRecorder()
    {
        Recorder recorder;
        recorder.setTodo(storeTodo("Call the plumber about the kitchen tap"));
        QVERIFY(Screenshots::showFramed(&recorder));
        VERIFY_SCREEN(&recorder);
        QVERIFY(showAndSave(recorder, "Recorder-Idle"));
        // Its guide points at the button that starts and stops the recording.
        const QString misplaced = GuideMarks::misplacedOn(&recorder, "voice_start.qml", {"controlButton"});
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        // One button drives the whole cycle: this click starts the recording, the second ends it
        // and the third starts playback.
        recorder.controlButton()->click();
        // Waits for real sound and not just a file: 44 bytes of WAV header, then 16000 bytes,
        // which are one second at 8000 Hz mono with 2 bytes a sample.
        QTRY_VERIFY(QFileInfo(Tavix::Paths::recordingFile()).size() >= 44 + 16000);
        recorder.controlButton()->click();
        recorder.controlButton()->click();
        QCOMPARE(recorder.state(), int(Recorder::Playing));
        QVERIFY(showAndSave(recorder, "Recorder-Playing"));
        recorder.controlButton()->click();
    }

    void shouldPictureTheSketchPad()
    {
        Sketch sketch;
        sketch.setTodo(storeTodo("Garden plan"));
        QCOMPARE(sketch.size(), QSize(800, 424));
        sketch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sketch));
        SketchWidget* canvas = sketch.canvas();
        // Listed in the order of drawing, not by tool number, so tools[1] below triggers
        // actionSetTool3 and tools[2] triggers actionSetTool1.
        const QStringList tools{"actionSetTool0", "actionSetTool3", "actionSetTool1", "actionSetTool2"};
        sketch.findChild<QAction*>(tools[0])->trigger();
        // A zigzag of six points gives the freehand stroke visible corners; the later drags need
        // only a start and an end.
        drag(canvas, {{120, 300}, {160, 260}, {200, 300}, {240, 260}, {280, 300}, {320, 260}});
        sketch.findChild<QAction*>(tools[1])->trigger();
        drag(canvas, {{100, 380}, {700, 380}});
        sketch.findChild<QAction*>(tools[2])->trigger();
        drag(canvas, {{380, 120}, {560, 240}});
        sketch.findChild<QAction*>(tools[3])->trigger();
        drag(canvas, {{600, 110}, {700, 210}});
        QVERIFY(showAndSave(sketch, "Sketch"));
    }
};

QTEST_MAIN(AttachmentsScreenshotTest)
#include "attachmentsscreenshottest.moc"
