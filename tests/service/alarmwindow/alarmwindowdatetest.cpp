// A task kept in the task editor one day and rung by the service's alarm window the next:
// the window is told the task's date as it reads when it rings, as the lists do, and the
// window's program answers it.
#include "AlarmChecker.h"
#include "AlarmTitle.h"
#include "AlarmWindowProcess.h"
#include "AlarmWindowScreen.h"
#include "Clock.h"
#include "FakeDBusService.h"
#include "FormViewFixture.h"
#include "Paths.h"

#include <QTableView>

using namespace FormViewFixture;

namespace {

// Written on Dec 17 at 10:00 in Berlin, for 12:30 on Dec 18.
const QDateTime Written(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);

} // namespace

class AlarmWindowDateTest : public QObject
{
    Q_OBJECT

private:
    FakeDBusService* mce = nullptr;

private slots:
    void initTestCase()
    {
        Tavix::Clock::setFixed(Written);
        prepareProgram();
        pool();
        home();
        answerWith(QMessageBox::No);
        mce = new FakeDBusService(FakeDBusService::Bus::System, "com.nokia.mce", "/com/nokia/mce/request", this);
        QVERIFY(mce->start());
    }

    void cleanupTestCase() { Tavix::Clock::setFixed(QDateTime()); }

    void shouldTellTheDateAsItReadsWhenTheAlarmRings_data()
    {
        QTest::addColumn<int>("secondsBefore");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a minute ahead, the next day") << 60 << "Have lunch with Bob Stone Today 12:30";
        QTest::newRow("a day and a minute ahead") << 86460 << "Have lunch with Bob Stone Tomorrow 12:30";
    }

    void shouldTellTheDateAsItReadsWhenTheAlarmRings()
    {
        QFETCH(int, secondsBefore);
        QFETCH(QString, shown);
        // A new task, as the home's "new task" makes it.
        Tavix::Clock::setFixed(Written);
        Tavix::Todo* todo = pool()->newTodo();
        todo->note = QStringLiteral("%NEW TASK%");
        todo->modified();
        pool()->synchronizeToDatabase();
        const int todoId = todo->todo_id;

        // "Have lunch with" from the quick actions, the name typed, on to the date, typed,
        // and back, which reads it; kept with Save.
        open(todo);
        QWidget* top = editor()->window();
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));
        FormView* view = editor();
        MultiFieldEntry* entry = view->entry();
        QMetaObject::invokeMethod(view, "nthLineEditClicked", Q_ARG(int, 0));
        const QAbstractItemModel* actions = child<QTableView>("actionsTableView")->model();
        QModelIndex lunch;
        for (int row = 0; row < actions->rowCount(); ++row) {
            for (int column = 0; column < actions->columnCount(); ++column) {
                if (actions->index(row, column).data().toString() == QLatin1String("Have lunch with"))
                    lunch = actions->index(row, column);
            }
        }
        QVERIFY(lunch.isValid());
        QMetaObject::invokeMethod(view, "setFieldText", Q_ARG(QModelIndex, lunch));
        LineEdit* name = entry->lineEditAt(entry->selectedIndex());
        QTest::keyClicks(name, QStringLiteral("Bob Stone"));
        QTest::keyClick(name, Qt::Key_Right);
        QCOMPARE(entry->fieldTypeAt(entry->selectedIndex()), 2);
        LineEdit* date = entry->lineEditAt(entry->selectedIndex());
        QTest::keyClicks(date, QStringLiteral("2026-12-18 12:30"));
        QTest::keyClick(date, Qt::Key_Home);
        QTest::keyClick(date, Qt::Key_Left);
        click("saveButton");
        todo = reload(todoId);
        QVERIFY(todo);
        QCOMPARE(todo->note.trimmed(), QStringLiteral("Have lunch with Bob Stone Tomorrow 12:30"));
        const QDateTime due = addAlarm(todo, secondsBefore)->alarmTime(Tavix::Utc);

        // The service's pass at the alarm's minute, rung by the window's program on a
        // private X server, as the service runs it; Done tapped there.
        QFile::remove(Tavix::Paths::daemonStateFile());
        Tavix::Clock::setFixed(due);
        AlarmWindowScreen screen;
        QVERIFY(screen.start());
        AlarmChecker checker;
        AlarmWindowProcess window;
        QString title;
        QObject::connect(&checker, &AlarmChecker::openAlarm, &window,
                         [&title](Tavix::Todo* rung) { title = AlarmTitle::of(rung); });
        QObject::connect(&checker, &AlarmChecker::openAlarm, &window, &AlarmWindowProcess::alarmSignalReceived);
        QObject::connect(&window, &AlarmWindowProcess::updateRequired, &checker, &AlarmChecker::updateTodoAlarm);
        QObject::connect(&window, &AlarmWindowProcess::nextAlarm, &checker, &AlarmChecker::nextActiveAlarm);
        QMetaObject::invokeMethod(&checker, "connected_cb");
        QCOMPARE(title.trimmed(), shown);
        QVERIFY(screen.answer(AlarmWindowScreen::Done));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isShowing(), AlarmWindowScreen::Timeout);
        QVERIFY(reload(todoId)->is_done);
    }
};

QTEST_MAIN(AlarmWindowDateTest)
#include "alarmwindowdatetest.moc"
