// The editors as the new-task chooser and the attachment popup show them: wrapped in a
// stacked window under the current one, saving when that window is left.
#include "AttachmentsFixture.h"
#include "IconButton.h"
#include "NativeWindow.h"
#include "Paths.h"
#include "Recorder.h"
#include "Sketch.h"
#include "SketchWidget.h"
#include "TextEditor.h"
#include "ToneFile.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace AttachmentsFixture;

// Makes the pointer type known to Qt's meta-type system at compile time; initTestCase() registers
// it for use at run time.
Q_DECLARE_METATYPE(Tavix::Binary*)

class EditorWindowsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir sources;
    NativeWindow<QWidget>* home = nullptr;

    // Opens the editor over the home window the way its creators do, lets work() use
    // it, then leaves it with Back; *reported gets the attachments it reported.
    template<class Editor>
    void useAndLeave(Editor* editor, Tavix::Todo* todo, bool deleteOnClose,
                     const std::function<void(Editor*)>& work, QList<Tavix::Binary*>* reported)
    {
        // Connected before setTodo(), so a report made from then on is not missed. The lambda
        // keeps the caller's pointer, so the list has to live as long as the editor can still
        // report.
        connect(editor, &Editor::binaryCreated, this, [reported](Tavix::Binary* b) { *reported << b; });
        editor->setTodo(todo);
        // The QPointer turns null when the window is destroyed, which lets the end of this helper
        // detect a window that deletes itself.
        QPointer<NativeWindow<Editor>> window = new NativeWindow<Editor>(editor, home);
        if (deleteOnClose)
            window->setDeleteOnClose();
        QSignalSpy hidden(window.data(), &Window::hidden);
        window->show();
        QVERIFY(editor->isVisible());
        work(editor);
        window->close();
        // Checked right after close() with no event loop in between, so the window must announce
        // its hiding exactly once and before close() returns.
        QCOMPARE(hidden.count(), 1);
        QVERIFY(!editor->isVisible());
        // A window set to delete on close may go only once events are processed, hence the
        // polling; otherwise it still belongs to this helper. Either way the editor survives its
        // window, and the caller has to delete it.
        if (deleteOnClose)
            QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
        else
            delete window;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Tavix::Binary*>();
        const QString tone = sources.filePath("tone.wav");
        QVERIFY(ToneFile::writeTone(tone, 440, 1000));
        qputenv("TAVIX_MICROPHONE_WAV", QFile::encodeName(tone));
        pool();
        home = new NativeWindow<QWidget>(nullptr);
        home->show();
    }

    void cleanupTestCase()
    {
        delete home;
    }

    void shouldSaveTheTextWhenItsWindowIsLeft()
    {
        Tavix::Todo* todo = storeTodo("Shopping");
        auto* editor = new TextEditor;
        QList<Tavix::Binary*> reported;
        useAndLeave<TextEditor>(editor, todo, false, [](TextEditor* e) { e->textEdit()->setPlainText("Milk"); },
                                &reported);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(binaryRows(todo).size(), 1);
        delete editor;
    }

    void shouldAttachTheSketchWhenItsWindowIsLeft()
    {
        Tavix::Todo* todo = storeTodo("Garden");
        auto* sketch = new Sketch;
        QList<Tavix::Binary*> reported;
        useAndLeave<Sketch>(
            sketch, todo, false, [](Sketch* s) { QTest::mouseClick(s->canvas(), Qt::LeftButton, {}, QPoint(40, 40)); },
            &reported);
        QCOMPARE(reported.size(), 1);
        // Compares pointers: the task must hold the very objects that were reported, in the same
        // order and with no others.
        QCOMPARE(*todo->binaries, reported);
        delete sketch;
    }

    void shouldOutliveItsDeletedWindowAfterSaving()
    {
        Tavix::Todo* todo = storeTodo("Plumber");
        auto* recorder = new Recorder;
        QSignalSpy synced(recorder, &Recorder::voiceSyncFinished);
        QList<Tavix::Binary*> reported;
        useAndLeave<Recorder>(recorder, todo, true, [](Recorder* r) {
            r->controlButton()->click();
            // Stopping at once could leave an empty memo, so the second click waits until the file
            // has grown beyond 4044 bytes.
            QTRY_VERIFY(QFileInfo(Tavix::Paths::recordingFile()).size() > 44 + 4000);
            r->controlButton()->click();
        }, &reported);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(synced.count(), 1);
        QCOMPARE(binaryRows(todo).size(), 1);
        // The creator releases the recorder once it has synchronised.
        recorder->deleteLater();
        // Taking the pointer after deleteLater() is in time, because the deletion runs only when
        // events are processed, which QTRY_VERIFY does while it polls.
        QPointer<Recorder> gone(recorder);
        QTRY_VERIFY(gone.isNull());
    }
};

QTEST_MAIN(EditorWindowsTest)
#include "editorwindowstest.moc"
