// The popup's Edit with the program's real task editor installed.
#include "FormView.h"
#include "PopupFixture.h"
#include "Window.h"

using namespace PopupFixture;

class PopupEditorTest : public QObject
{
    Q_OBJECT

    Tavix::Query* query = nullptr;

private slots:
    void initTestCase()
    {
        pool();
        loadStarter();
        FormView::installAsTaskEditor();
    }

    void cleanup()
    {
        if (query)
            pool()->deleteQuery(query);
        query = nullptr;
    }

    void shouldEditTheRealInstanceAndReloadTheViewAfterTheEditor_data()
    {
        QTest::addColumn<bool>("occurrence");
        QTest::newRow("stored task") << false;
        QTest::newRow("occurrence of a series") << true;
    }

    void shouldEditTheRealInstanceAndReloadTheViewAfterTheEditor()
    {
        QFETCH(bool, occurrence);
        Tavix::Todo* task = storeCall();
        if (occurrence)
            task = occurrenceOn(makeWeekly(task), &query, QDate(2030, 1, 21));
        QVERIFY(task);
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, true));
        const int reloadsBefore = stage.screen->reloads;

        stage.tap("editButton");

        QVERIFY(stage.closed());
        FormView* editor = FormView::get();
        QTRY_VERIFY(editor->isVisible());
        Tavix::Todo* edited = editor->todo();
        QVERIFY(edited);
        QVERIFY(edited->connector());
        QVERIFY(edited->todo_id > 0);
        QCOMPARE(edited->startDate(Tavix::Utc),
                 QDateTime(QDate(2030, 1, occurrence ? 21 : 7), QTime(9, 0), Qt::UTC));
        QCOMPARE(edited, TodoPopupWindow::instance()->todo());
        QVERIFY(answers.asked().isEmpty());

        Window* window = Window::fromWidget(editor);
        QVERIFY(window);
        const int reloadsWhileEditing = stage.screen->reloads;
        window->hide();
        QTRY_VERIFY(stage.screen->reloads > reloadsWhileEditing);
        QVERIFY(stage.screen->reloads > reloadsBefore);
    }
};

QTEST_MAIN(PopupEditorTest)
#include "popupeditortest.moc"
