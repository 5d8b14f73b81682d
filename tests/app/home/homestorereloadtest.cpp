// The home under a store file replaced by rename: once the user is back at the home with
// nothing else open, it shows the new file's tasks; an editor open meanwhile keeps its
// task and what was typed into it, and the reload waits until it is left.
#include "HomeFixture.h"
#include "TodoViewFixture.h"

#include "CalendarWidget.h"
#include "FormView.h"
#include "LineEdit.h"
#include "MultiFieldEntry.h"
#include "PopupWindow.h"
#include "ReplacedStoreReload.h"
#include "SqliteConnector.h"
#include "Startup.h"
#include "WindowFrame.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

using namespace HomeFixture;

namespace {

// What the tiles show of the tasks on the things tile, sorted.
QStringList thingsShown(QWidget* home)
{
    QStringList titles;
    for (const Tavix::Todo* task : tile(home, "thingsWidget")->todos())
        titles << todoDisplayText(task, 100).trimmed();
    titles.sort();
    return titles;
}

// The same of the tasks in the file that stands at the store's path, read by a pool of
// its own.
QString storedTitles()
{
    Tavix::Pool reader(Tavix::Paths::databaseFile(), QStringLiteral("reader"));
    reader.connector->setVacuumOnClose(false);
    if (!reader.start())
        return QStringLiteral("(unreadable)");
    QStringList titles;
    for (const Tavix::Todo* task : qAsConst(*reader.todos))
        titles << todoDisplayText(task, 100).trimmed();
    titles.sort();
    return titles.join(QLatin1Char('|'));
}

} // namespace

class HomeStoreReloadTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NativeWindow<SummaryMainWindow>> window;
    SummaryMainWindow* home = nullptr;

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        FormView::installAsTaskEditor();
        CalendarWidget::installAsCalendar();
        // The frame's bar stands over the windows as in the program.
        Tavix::Platform::WindowFrame::install();
    }

    void init()
    {
        resetUserData();
        answerDialogs();
        fillStore([](Tavix::Pool* pool) { addTask(pool, QStringLiteral("In the former file")); });
        window = showHome();
        QVERIFY(window);
        home = window->content();
        Tavix::Platform::WindowFrame::setHomeWindow(window->topLevelWidget());
        QCOMPARE(thingsShown(home), QStringList{"In the former file"});
    }

    void cleanup()
    {
        window.reset();
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldShowTheTasksOfAStoreReplacedBehindIt()
    {
        replaceStore({QStringLiteral("From the backup"), QStringLiteral("Restored too")});
        // Nothing is written, tapped or focused: the idle home sees the file change.
        QTRY_COMPARE_WITH_TIMEOUT(thingsShown(home), QStringList({"From the backup", "Restored too"}), 10000);
        QCOMPARE(button(home, "thingsButton")->number(), 2);
        Tavix::Pool* pool = Tavix::Pool::instance();
        // The pool now holds the new file's records: what is made next goes there too.
        addTask(pool, QStringLiteral("Made after the reload"));
        QVERIFY(pool->synchronizeToDatabase());
        QCOMPARE(storedTitles(), QString("From the backup|Made after the reload|Restored too"));
    }

    void shouldMakeAScreenVisitedBeforeAnewOnTheNewFile_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("task list") << "thingsWidget";
        QTest::newRow("calendar") << "calendarPreview";
    }

    void shouldMakeAScreenVisitedBeforeAnewOnTheNewFile()
    {
        QFETCH(QString, opener);
        auto* open = home->findChild<QAbstractButton*>(opener);
        QVERIFY(open);
        open->click();
        QPointer<Window> former = Window::currentWindow();
        QVERIFY(former != window.get());
        QTRY_VERIFY(former->contentWidget()->isVisible());
        former->hide();
        QCOMPARE(Window::currentWindow(), window.get());

        replaceStore({QStringLiteral("From the backup")});
        QVERIFY(Tavix::Pool::instance()->followReplacedStore());
        QTRY_COMPARE_WITH_TIMEOUT(thingsShown(home), QStringList{"From the backup"}, 10000);

        // The screen kept for the next visit pointed into the former records: it is made anew.
        QVERIFY(!former);
        open->click();
        Window* screen = Window::currentWindow();
        QVERIFY(screen != window.get());
        QTRY_VERIFY(screen->contentWidget()->isVisible());
        if (auto* list = qobject_cast<TodoView*>(screen->contentWidget()))
            QTRY_COMPARE(TodoViewFixture::shownNotes(list), QStringList{"From the backup"});
        screen->hide();
    }

    void shouldWaitForAnOpenEditorAndKeepWhatWasTyped()
    {
        // The chooser's plain task road opens the editor on a new task over the home.
        QVERIFY(QMetaObject::invokeMethod(PopupWindow::instance(), "openForm"));
        FormView* editor = FormView::get();
        QTRY_VERIFY(editor->isVisible());
        editor->entry()->lineEditAt(0)->setText(QStringLiteral("Typed meanwhile"));

        replaceStore({QStringLiteral("From the backup")});
        QVERIFY(Tavix::Pool::instance()->followReplacedStore());
        // Long enough for several looks for a quiet moment: none comes while it is open.
        QTest::qWait(3 * ReplacedStoreReload::RetryMs);
        QVERIFY(editor->isVisible());
        QVERIFY(Tavix::Pool::instance()->todos->contains(editor->todo()));
        QCOMPARE(editor->entry()->lineEditAt(0)->text(), QStringLiteral("Typed meanwhile"));
        QCOMPARE(thingsShown(home), QStringList{"In the former file"});

        QVERIFY(QMetaObject::invokeMethod(editor, "saveButtonClicked"));
        QTRY_VERIFY(!editor->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(thingsShown(home), QStringList({"From the backup", "Typed meanwhile"}), 10000);
        QCOMPARE(storedTitles(), QString("From the backup|Typed meanwhile"));

        // The editor, kept for the next task, comes up again on the new file's records.
        QVERIFY(QMetaObject::invokeMethod(PopupWindow::instance(), "openForm"));
        QTRY_VERIFY(editor->isVisible());
        QVERIFY(Tavix::Pool::instance()->todos->contains(editor->todo()));
        editor->entry()->lineEditAt(0)->setText(QStringLiteral("Typed after the reload"));
        QVERIFY(QMetaObject::invokeMethod(editor, "saveButtonClicked"));
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(storedTitles(), QString("From the backup|Typed after the reload|Typed meanwhile"));
    }
};

QTEST_MAIN(HomeStoreReloadTest)
#include "homestorereloadtest.moc"
