// The new-task chooser's roads as the program wires them: the attachment buttons open the
// real editors, and a plain new task opens the task editor on it.
#include "AttachmentEditors.h"
#include "AttachmentsFixture.h"
#include "FormView.h"
#include "LogCapture.h"
#include "PopupWindow.h"
#include "Recorder.h"
#include "Sketch.h"
#include "TextEditor.h"

#include <QAbstractButton>

using namespace AttachmentsFixture;

namespace {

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
        LogCapture log;
        chooser->findChild<QAbstractButton*>(button)->click();

        QWidget* editor = screen == "TextEditor" ? static_cast<QWidget*>(shown<TextEditor>())
            : screen == "Recorder"               ? static_cast<QWidget*>(shown<Recorder>())
                                                 : static_cast<QWidget*>(shown<Sketch>());
        QVERIFY(editor);
        QCOMPARE(log.count("Screen not available yet:"), 0);
        editor->window()->hide();
        QCoreApplication::processEvents();
    }

    void shouldOpenTheTaskEditorOnASimpleNewTask()
    {
        PopupWindow* chooser = PopupWindow::instance();
        chooser->show();
        LogCapture log;
        chooser->findChild<QAbstractButton*>("todoButton")->click();

        QTRY_VERIFY(shown<FormView>());
        QVERIFY(FormView::get()->todo());
        QCOMPARE(log.count("Screen not available yet:"), 0);
    }
};

QTEST_MAIN(ChooserRoadsTest)
#include "chooserroadstest.moc"
