// The new-task chooser's roads as the program wires them: the attachment buttons open the
// real editors, and a plain new task opens the task editor on it.
#include "AttachmentEditors.h"
#include "AttachmentsFixture.h"
#include "EventWatcher.h"
#include "FormView.h"
#include "MCamera.h"
#include "NativeWindow.h"
#include "PopupWindow.h"
#include "Recorder.h"
#include "Sketch.h"
#include "TextEditor.h"

#include <QAbstractButton>
#include <QKeyEvent>

using namespace AttachmentsFixture;

namespace {

// Searches all widgets of the application, not only the top-level ones, because an editor sits
// inside a window. A widget in a hidden window is not visible, so an editor left over from an
// earlier row is passed over. Null means that no such screen is showing.
template<class Screen>
Screen* shown()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* screen = qobject_cast<Screen*>(widget);
        if (screen && screen->isVisible())
            return screen;
    }
    return nullptr;
}

} // namespace

// The tests share the chooser, the camera and the task editor, reached through instance() and
// get(), so each must put its screens away at the end. A FormView still visible would end the
// photo test's wait for the editor too early and fail the last test's check that none is shown.
class ChooserRoadsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pool();
        AttachmentEditors::install();
        FormView::installAsTaskEditor();
    }

    void shouldOpenTheRealEditorOfEveryAttachmentButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::newRow("text") << "textButton" << "TextEditor";
        QTest::newRow("voice") << "voiceButton" << "Recorder";
        QTest::newRow("sketch") << "sketchButton" << "Sketch";
    }

    void shouldOpenTheRealEditorOfEveryAttachmentButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, screen);
        PopupWindow* chooser = PopupWindow::instance();
        chooser->show();
        chooser->findChild<QAbstractButton*>(button)->click();

        // shown() needs its type at compile time, so the row's string is mapped to one here.
        // Whatever is neither TextEditor nor Recorder is looked up as Sketch, so a row for a
        // further editor needs its own branch.
        QWidget* editor = screen == "TextEditor" ? static_cast<QWidget*>(shown<TextEditor>())
            : screen == "Recorder"               ? static_cast<QWidget*>(shown<Recorder>())
                                                 : static_cast<QWidget*>(shown<Sketch>());
        QVERIFY(editor);
        editor->window()->hide();
        QCoreApplication::processEvents();
    }

    void shouldOpenTheTaskEditorOnASimpleNewTask()
    {
        PopupWindow* chooser = PopupWindow::instance();
        chooser->show();
        chooser->findChild<QAbstractButton*>("todoButton")->click();

        QTRY_VERIFY(shown<FormView>());
        QVERIFY(FormView::get()->todo());
        Window::fromWidget(FormView::get())->forceClose();
    }

    // This machine has no camera keys: Space takes the photo of the test card.
    void shouldOpenTheTaskEditorOnATakenPhoto()
    {
        PopupWindow* chooser = PopupWindow::instance();
        chooser->show();
        chooser->findChild<QAbstractButton*>("photoButton")->click();
        MCamera* camera = MCamera::instance();
        QTRY_VERIFY(camera->isActive() && camera->isVisible());
        // Fetched before the photo is taken, so that the comparison below can prove the editor
        // opened on this very object.
        Tavix::Todo* task = chooser->pendingTodo();
        QVERIFY(task);
        QCOMPARE(task->note, QStringLiteral("Photo"));
        // The task editor of the previous road holds input until it is fully shown.
        QTRY_VERIFY_WITH_TIMEOUT(!EventWatcher::isBlocking(), 5000);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        // sendEvent() delivers the key before it returns and takes no ownership, so the event can
        // live on the stack.
        QApplication::sendEvent(camera, &space);

        QTRY_VERIFY(shown<FormView>());
        QCOMPARE(FormView::get()->todo(), task);
        QCOMPARE(task->binaries->size(), 1);
        QCOMPARE(int(task->binaries->first()->type), int(Tavix::Picture));
        QCOMPARE(chooser->createdBinaries(), QList<Tavix::Binary*>({task->binaries->first()}));
        Window::fromWidget(FormView::get())->forceClose();
    }

    void shouldDiscardTheTaskOfACameraClosedWithoutAPhoto()
    {
        PopupWindow* chooser = PopupWindow::instance();
        chooser->show();
        chooser->findChild<QAbstractButton*>("photoButton")->click();
        MCamera* camera = MCamera::instance();
        QTRY_VERIFY(camera->isActive() && camera->isVisible());
        Tavix::Todo* task = chooser->pendingTodo();
        QVERIFY(task);
        QVERIFY(Window::fromWidget(camera)->close());
        // Nothing is waited for: by the time close() returns, the task has to be marked deleted
        // and dropped by the chooser. The object is still read here, so discarding must not free
        // it at once.
        QVERIFY(task->is_deleted);
        QVERIFY(!chooser->pendingTodo());
        QVERIFY(!shown<FormView>());
    }
};

QTEST_MAIN(ChooserRoadsTest)
#include "chooserroadstest.moc"
