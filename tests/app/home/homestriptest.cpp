// The alarm strip beside the tiles: which alarms and recurrences it lists, its room, and
// what a tap on a row opens.
#include "AlarmForm.h"
#include "AlarmPopup.h"
#include "AlarmPreview.h"
#include "AlarmPreviewItem.h"
#include "EventWatcher.h"
#include "HomeFixture.h"
#include "NativeWindow.h"
#include "PopupManager.h"
#include "RecurrencePopup.h"
#include "RecurrencePreviewItem.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "SqliteConnector.h"
#include "Startup.h"
#include "TimeChooser.h"
#include "Window.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>

using namespace HomeFixture;

namespace {

// The strip's contents from the top: header texts and "alarm:<title>", "missed:<title>" or
// "recurrence:<title>" for rows.
QStringList contents(AlarmPreview* strip)
{
    // The widgets are read in layout order, so a comparison with this list checks the order of
    // headers and rows as well as which ones are there.
    QStringList shown;
    for (int i = 0; i < strip->rowsLayout()->count(); ++i) {
        QWidget* widget = strip->rowsLayout()->itemAt(i)->widget();
        // The row types are tried before QLabel, so a header is a label that is neither kind of
        // row. A layout item without a widget, or with another kind of widget, adds nothing.
        if (auto* alarm = qobject_cast<AlarmPreviewItem*>(widget))
            shown << (alarm->isMissed() ? "missed:" : "alarm:") + alarm->todo()->readableFormatString();
        else if (auto* recurrence = qobject_cast<RecurrencePreviewItem*>(widget))
            shown << "recurrence:" + recurrence->todo()->readableFormatString();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            shown << label->text();
    }
    return shown;
}

// The stores below place their alarms by offsets from this moment, and init() sets the clock to
// it. Whether an alarm is missed or still to come therefore follows from the sign of its offset,
// not from the day the tests run.
const QDateTime Now(QDate(2026, 5, 13), QTime(9, 0), Qt::UTC);

// A tap on the widget through the home window, as a finger's arrives.
void tap(QWidget* home, QWidget* widget)
{
    // The event goes to the window and not to the widget, so whatever lies on top at this point
    // receives it. mapTo() needs home to be an ancestor of the widget, and windowHandle() needs a
    // window that exists, which is why callers wait for exposure first.
    const QPoint at = widget->mapTo(home, widget->rect().center());
    QTest::mousePress(home->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(home->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// The one value the statement selects from the home's store.
QVariant storedValue(const QString& statement)
{
    // A statement that fails or finds no row gives an invalid QVariant, whose toInt() is 0. A test
    // that expects 0 should first see another value from the same statement, as the disabling test
    // does.
    QSqlQuery query(*Tavix::Pool::instance()->connector->getQSqlDatabase());
    return query.exec(statement) && query.next() ? query.value(0) : QVariant();
}

// The home as the program shows it, in its frame's window: the popups lie over its screen.
class FramedHome
{
public:
    // The window takes a plain pointer to the screen, so the screen is made first. The
    // initialisers run in the order the members are declared, not in the order written here.
    FramedHome()
        : m_screen(new SummaryMainWindow)
        , m_window(std::make_unique<NativeWindow<SummaryMainWindow>>(m_screen.get(), nullptr))
    {
        m_window->show();
    }

    SummaryMainWindow* screen() const { return m_screen.get(); }

private:
    // Keep the screen declared before the window: members are destroyed in reverse, so the window
    // goes while this pointer still owns the screen.
    std::unique_ptr<SummaryMainWindow> m_screen;
    std::unique_ptr<NativeWindow<SummaryMainWindow>> m_window;
};

} // namespace

// Each test writes its store with fillStore() and then makes a home that reads it. The rows arrive
// some time after the constructor returns, so most checks poll with the QTRY macros instead of
// comparing once.
class HomeStripTest : public QObject
{
    Q_OBJECT

private slots:
    // The program's start-up: among others, input blocked for a popup is released once the
    // popup has painted.
    void initTestCase() { Startup::prepareApplication(); }

    void init()
    {
        resetUserData();
        answerDialogs();
        // Set again for each test and data row, because one test moves the clock on by 30 seconds.
        Tavix::Clock::setFixed(Now);
    }

    void cleanup()
    {
        // Takes back what init() set, so that neither the fixed time nor the dialog answers reach
        // the next test.
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
        // The homes are locals of the test functions, so they are already gone here and no widget
        // is left pointing at a task of this pool. A test that made no pool has nothing to delete.
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldListPendingAlarmsThenActiveRecurrences_data()
    {
        // The store column is a key that the test body compares to decide what to add. The
        // expected column is the exact result of contents(), headers included.
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("recurrences only")
            << "series" << QStringList{"RECURRENCES", "recurrence:Gym", "recurrence:Stand-up"};
        // The strip stays empty although the second alarm is active: a task whose first alarm is
        // off is not listed for a later one. No header appears without rows.
        QTest::newRow("first alarm inactive, second active") << "second alarm" << QStringList{};
        QTest::newRow("inactive recurrence") << "inactive series" << QStringList{"RECURRENCES", "recurrence:Gym"};
        // The editor gives a rule a new sample when its task is saved again: the new sample
        // carries the rule's id.
        QTest::newRow("series saved again")
            << "series saved again" << QStringList{"RECURRENCES", "recurrence:Gym", "recurrence:Stand-up"};
        QTest::newRow("soonest alarm first")
            << "alarms out of order" << QStringList{"ALARMS", "alarm:Dec 19", "alarm:Dec 22", "alarm:Dec 26"};
        QTest::newRow("alarms before recurrences")
            << "mixed"
            << QStringList{"ALARMS", "alarm:Call Anna", "alarm:Pay rent", "RECURRENCES", "recurrence:Gym"};
        // An active alarm whose time has passed waits for an answer, however long ago.
        QTest::newRow("passed alarms apart, oldest first")
            << "passed"
            << QStringList{"MISSED", "missed:Three weeks ago", "missed:Half an hour ago", "ALARMS",
                           "alarm:In a minute", "RECURRENCES", "recurrence:Gym"};
        // The store also holds an alarm of the day before that is turned off. It must not be
        // listed, since an alarm counts as missed only while it is active.
        QTest::newRow("only passed alarms") << "passed only" << QStringList{"MISSED", "missed:Half an hour ago"};
    }

    void shouldListPendingAlarmsThenActiveRecurrences()
    {
        QFETCH(QString, store);
        QFETCH(QStringList, expected);
        fillStore([&](Tavix::Pool* pool) {
            // The blocks below add up: a store takes part in each block that names it. "series"
            // gets Gym here and Stand-up from the next block, while "mixed" gets Gym here and its
            // alarms at the end.
            if (store == "series" || store == "inactive series" || store == "mixed")
                addSeries(pool, "Gym", Now.addDays(1));
            if (store == "series")
                addSeries(pool, "Stand-up", Now.addDays(2));
            if (store == "series saved again") {
                for (const char* title : {"Gym", "Stand-up"}) {
                    Tavix::Recurrence* rule = addSeries(pool, title, Now.addDays(1));
                    // The rule and its first sample are written before the swap, so the second
                    // synchronisation has to replace a stored sample and not just insert a new
                    // one.
                    QVERIFY(pool->synchronizeToDatabase());
                    // The old sample is kept in a variable because setSample() changes what the
                    // rule points to. It is deleted last, since the new sample is made from it.
                    Tavix::Todo* old = rule->sample;
                    rule->setSample(pool->makeSampleFromTodo(old));
                    pool->deleteSample(old);
                    QVERIFY(pool->synchronizeToDatabase());
                    // An id above zero shows that the new sample refers to the stored rule. The
                    // expected rows then show that each series is listed once, not once per
                    // sample.
                    QVERIFY(rule->sample->recurrence_id > 0);
                }
            }
            if (store == "inactive series")
                addSeries(pool, "Stand-up", Now.addDays(2), false);
            if (store == "second alarm") {
                Tavix::Todo* task = addTitled(pool, "Water the plants");
                // The order of these two calls matters: the inactive alarm has to be the task's
                // first.
                addAlarm(pool, task, Now.addDays(1), false);
                addAlarm(pool, task, Now.addDays(2), true);
            }
            if (store == "alarms out of order") {
                // Made in this order, so the newest (the query's order) rings last.
                const char* titles[] = {"Dec 19", "Dec 26", "Dec 22"};
                // Offsets in days, matched to the titles by index: Dec 19 rings in 4 days, Dec 26
                // in 11 and Dec 22 in 7.
                const int offsets[] = {4, 11, 7};
                for (int i = 0; i < 3; ++i) {
                    Tavix::Todo* task = addTitled(pool, titles[i]);
                    // The creation dates are 10, 9 and 8 days back. Newest first would give Dec
                    // 22, Dec 26, Dec 19, while ringing order gives Dec 19, Dec 22, Dec 26, so the
                    // expected list can't come from the creation dates.
                    task->creation_date = Now.addDays(-10 + i);
                    addAlarm(pool, task, Now.addDays(offsets[i]));
                }
            }
            if (store == "passed" || store == "passed only") {
                // 1800 seconds before 9:00 is 8:30 on the same day.
                addAlarm(pool, addTitled(pool, "Half an hour ago"), Now.addSecs(-1800));
                // Answered through the task's options: off, so no longer waiting.
                addAlarm(pool, addTitled(pool, "Turned off"), Now.addDays(-1), false);
            }
            if (store == "passed") {
                addAlarm(pool, addTitled(pool, "In a minute"), Now.addSecs(60));
                // Added after the alarm of half an hour ago but expected above it, so the missed
                // rows must be sorted by their time and not by the order they were added in.
                addAlarm(pool, addTitled(pool, "Three weeks ago"), Now.addDays(-21));
                addSeries(pool, "Gym", Now.addDays(1));
            }
            if (store == "mixed") {
                // Newest first: the query's default order.
                Tavix::Todo* rent = addTitled(pool, "Pay rent");
                rent->creation_date = Now.addDays(-2);
                addAlarm(pool, rent, Now.addDays(1));
                Tavix::Todo* anna = addTitled(pool, "Call Anna");
                anna->creation_date = Now.addDays(-1);
                // Both alarms ring at the same moment, so the creation date decides: Call Anna is
                // one day old and comes before Pay rent, which is two days old.
                addAlarm(pool, anna, Now.addDays(1));
                // A finished task keeps its active alarm in the store, but the expected list has
                // no row for it.
                Tavix::Todo* done = addTitled(pool, "Done already");
                done->is_done = true;
                addAlarm(pool, done, Now.addDays(1));
            }
        });

        SummaryMainWindow home;
        QVERIFY(waitForCounts(&home));
        // The background jobs are waited for and their queued results delivered before a single
        // comparison. A polling comparison would pass too early for the stores that expect an
        // empty strip, because the strip is also empty before it is filled.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(contents(home.alarmPreview()), expected);
    }

    void shouldMakeRoomForRowsAndGiveItBackOnClear()
    {
        fillStore([](Tavix::Pool* pool) {
            for (int i = 0; i < 3; ++i) {
                addAlarm(pool, addTitled(pool, QString("Alarm %1").arg(i)), Now.addDays(1));
                addSeries(pool, QString("Series %1").arg(i), Now.addDays(1));
            }
        });
        SummaryMainWindow home;
        AlarmPreview* strip = home.alarmPreview();
        // A scroll area puts its widget inside a viewport, so the area is the strip's grandparent
        // and not its parent.
        QCOMPARE(strip->parentWidget()->parentWidget(), home.findChild<QScrollArea*>("scrollArea_2"));
        QCOMPARE(strip->minimumWidth(), 200);
        QTRY_COMPARE(strip->todos().size(), 6);
        // Three alarms and three series make six tasks. The home is not shown in this test, so the
        // room has to be there without waiting for a paint.
        QCOMPARE(strip->minimumHeight(), 900);
        QVERIFY(strip->height() >= 900);

        // The strip is emptied inside this call and filled again later. The plain checks that
        // follow rely on that: no events may be processed between them, or the new rows could
        // already be in.
        home.updatePreviews();
        // Emptied at once, and no longer than an empty strip.
        QVERIFY(strip->todos().isEmpty());
        QCOMPARE(strip->rowsLayout()->count(), 0);
        QCOMPARE(strip->minimumHeight(), 480);
        // The actual height has to shrink too, not just the minimum, or the scroll area would
        // still scroll over the empty space of the old rows.
        QCOMPARE(strip->height(), 480);
        QTRY_COMPARE(strip->todos().size(), 6);
    }

    void shouldBuildRowsAsTheyScrollIntoView()
    {
        // A const int with a constant value can be read in the lambda below without being
        // captured. Making it a variable would require a capture.
        const int alarms = 200;
        fillStore([](Tavix::Pool* pool) {
            for (int i = 0; i < alarms; ++i) {
                Tavix::Todo* task = addTitled(pool, QString("Alarm %1").arg(i, 3, 10, QChar('0')));
                // Each task is one second older than the one before and all ring at the same time,
                // so newest first puts Alarm 000 at the top and Alarm 199 last. The three padded
                // digits keep the titles equally long.
                task->creation_date = Now.addSecs(-i);
                addAlarm(pool, task, Now.addDays(1));
            }
            addSeries(pool, "Gym", Now.addDays(1));
        });
        SummaryMainWindow home;
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        AlarmPreview* strip = home.alarmPreview();
        QTRY_COMPARE(strip->todos().size(), alarms + 1);
        // Every task has its room at once, but only the rows near the view are built: those
        // in view at first, and one screen more once the strip has painted.
        QCOMPARE(strip->minimumHeight(), (alarms + 1) * AlarmPreview::RowRoom + AlarmPreview::ExtraRoom);
        QTRY_VERIFY(contents(strip).size() > 5);
        const QStringList first = contents(strip);
        QVERIFY(first.size() > 5);
        // A strip that built everything would hold 203 entries: 200 alarms, one series and two
        // headers. The limit of 30 leaves room for different window heights but not for that.
        QVERIFY(first.size() < 30);
        QCOMPARE(first.mid(0, 3), (QStringList{"ALARMS", "alarm:Alarm 000", "alarm:Alarm 001"}));

        auto* area = home.findChild<QScrollArea*>("scrollArea_2");
        QScrollBar* bar = area->verticalScrollBar();
        // Goes down one viewport at a time and processes events after each step so that the strip
        // can paint and build the rows it has reached. The maximum is read anew each time, and
        // setValue() stops at it, which ends the loop.
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + area->viewport()->height());
            QCoreApplication::processEvents();
        }
        QStringList expected{"ALARMS"};
        for (int i = 0; i < alarms; ++i)
            expected << QString("alarm:Alarm %1").arg(i, 3, 10, QChar('0'));
        expected << "RECURRENCES" << "recurrence:Gym";
        // The whole list is expected at the end, so rows that have scrolled out of view must stay
        // in the layout, and each task must have been built exactly once.
        QTRY_COMPARE(contents(strip), expected);
        auto* last = strip->findChildren<RecurrencePreviewItem*>().value(0);
        QVERIFY(last);
        // The last row has to end inside the strip, which shows that the room reserved from the
        // number of tasks is enough for the rows really built.
        QVERIFY(last->geometry().bottom() < strip->height());
    }

    void shouldDropTheRowOfADisabledAlarmOrRecurrence_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("left");
        // Holds a whole statement for storedValue(). It has no WHERE clause because the store of
        // this test contains one alarm and one recurrence.
        QTest::addColumn<QString>("storedActive");
        QTest::addColumn<int>("alarmOffset"); // seconds from now
        QTest::newRow("Disable Alarm") << "alarm" << "disableButton" << QStringList{"RECURRENCES", "recurrence:Gym"}
                                       << "SELECT is_active FROM ALARM" << 86400;
        // The same tap on an alarm of 8:30, which is listed under MISSED: disabling must remove it
        // there as well, together with its header.
        QTest::newRow("Disable missed alarm")
            << "alarm" << "disableButton" << QStringList{"RECURRENCES", "recurrence:Gym"}
            << "SELECT is_active FROM ALARM" << -1800;
        QTest::newRow("Disable Recurrence") << "recurrence" << "disableButton_3"
                                            << QStringList{"ALARMS", "alarm:Call Anna"}
                                            << "SELECT is_active FROM RECURRENCE" << 86400;
    }

    void shouldDropTheRowOfADisabledAlarmOrRecurrence()
    {
        QFETCH(QString, row);
        QFETCH(QString, button);
        QFETCH(QStringList, left);
        QFETCH(QString, storedActive);
        QFETCH(int, alarmOffset);
        fillStore([alarmOffset](Tavix::Pool* pool) {
            addAlarm(pool, addTitled(pool, "Call Anna"), Now.addSecs(alarmOffset));
            addSeries(pool, "Gym", Now.addDays(1));
        });
        FramedHome home;
        SummaryMainWindow* screen = home.screen();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        AlarmPreview* strip = screen->alarmPreview();
        // The sign of the offset chooses the header and the row's kind: -1800 gives MISSED, 86400,
        // one day ahead, gives ALARMS.
        QTRY_COMPARE(contents(strip), (QStringList{alarmOffset < 0 ? "MISSED" : "ALARMS",
                                                   alarmOffset < 0 ? "missed:Call Anna" : "alarm:Call Anna",
                                                   "RECURRENCES", "recurrence:Gym"}));
        // Seeing 1 here shows that the statement finds its row, so the 0 at the end can only come
        // from the change.
        QCOMPARE(storedValue(storedActive).toInt(), 1);

        QWidget* popup = nullptr;
        if (row == "alarm") {
            tap(screen, strip->findChild<AlarmPreviewItem*>());
            popup = AlarmPopup::instance();
        } else {
            tap(screen, strip->findChild<RecurrencePreviewItem*>());
            popup = RecurrencePopup::instance();
        }
        // Being visible is not enough: while the popup is opening, input is blocked and a tap
        // would be lost. The button is tapped once the block is over.
        QTRY_VERIFY(PopupManager::currentPopup() == popup && popup->isVisible() && !EventWatcher::isBlocking());
        // The button is tapped through the screen's own window, which works because the popup lies
        // inside the screen as its descendant.
        tap(screen, popup->findChild<QWidget*>(button));

        QTRY_COMPARE(contents(strip), left);
        QTRY_VERIFY(!PopupManager::currentPopup());
        QCOMPARE(storedValue(storedActive).toInt(), 0);
    }

    void shouldShowAnAlarmAsMissedOnceItsTimePasses()
    {
        // The alarm rings at 9:00:02 by the fixed clock, so it starts out as a coming one and
        // stays so until the test moves the clock.
        fillStore([](Tavix::Pool* pool) { addAlarm(pool, addTitled(pool, "Call Anna"), Now.addSecs(2)); });
        SummaryMainWindow home;
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QTRY_COMPARE(contents(home.alarmPreview()), (QStringList{"ALARMS", "alarm:Call Anna"}));
        // Nothing but the clock changes here, and the test asks for no refresh. The strip has to
        // notice the passed time by itself, for which the next line allows ten seconds.
        Tavix::Clock::setFixed(Now.addSecs(30));
        QTRY_COMPARE_WITH_TIMEOUT(contents(home.alarmPreview()), (QStringList{"MISSED", "missed:Call Anna"}), 10000);
    }

    // The strip as the user finds it at a clock three weeks after a missed alarm: the
    // missed rows apart above the coming ones, in a look of their own, every word whole
    // and readable on the theme.
    void shouldShowMissedAlarmsApartInTheirOwnLook()
    {
        fillStore([](Tavix::Pool* pool) {
            addAlarm(pool, addTitled(pool, "Pay the rent"), Now.addDays(-21));
            addAlarm(pool, addTitled(pool, "Dentist"), Now.addDays(1));
        });
        FramedHome home;
        SummaryMainWindow* screen = home.screen();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        Screenshots::fitUnderFrame(screen);
        AlarmPreview* strip = screen->alarmPreview();
        QTRY_COMPARE(contents(strip), (QStringList{"MISSED", "missed:Pay the rent", "ALARMS", "alarm:Dentist"}));
        QCoreApplication::processEvents();

        // A missed row stands out from a coming one by its colour: warmer, redder.
        const QList<AlarmPreviewItem*> rows = strip->findChildren<AlarmPreviewItem*>();
        // The mean of red minus blue over all pixels of the row. Grey counts 0 and a pixel of 200,
        // 100, 50 counts 150, and dividing by the area lets rows of different sizes be compared.
        const auto redness = [](QWidget* row) {
            const QImage picture = row->grab().toImage();
            qint64 sum = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor colour = picture.pixelColor(x, y);
                    sum += colour.red() - colour.blue();
                }
            return double(sum) / (picture.width() * picture.height());
        };
        auto missed = std::find_if(rows.cbegin(), rows.cend(), [](AlarmPreviewItem* row) { return row->isMissed(); });
        auto coming = std::find_if(rows.cbegin(), rows.cend(), [](AlarmPreviewItem* row) { return !row->isMissed(); });
        // Checked before the iterators are dereferenced: a strip without one of the two kinds
        // fails here instead of reading past the list.
        QVERIFY(missed != rows.cend() && coming != rows.cend());
        // The margin of 8, on a scale from -255 to 255, asks for a difference in the row's colour
        // and not just in the few pixels of its text.
        QVERIFY2(redness(*missed) > redness(*coming) + 8,
                 qPrintable(QString("%1 against %2").arg(redness(*missed)).arg(redness(*coming))));

        VERIFY_SCREEN(screen);
        // The scroll area, reached through its viewport. Each row's rectangle is mapped into it
        // and must lie wholly inside, so a row cut off at an edge fails.
        QWidget* area = strip->parentWidget()->parentWidget();
        // Both rows whole on the screen.
        for (const QWidget* row : {static_cast<QWidget*>(*missed), static_cast<QWidget*>(*coming)})
            QVERIFY(area->rect().contains(QRect(row->mapTo(area, QPoint()), row->size())));
        QVERIFY(Screenshots::save(screen, QStringLiteral("AlarmStrip-missed.png")));
    }

    // MISSED, its row, Edit Alarm, a tap on the alarm's date, a time in the chooser, Back:
    // the alarm rings at that time and is no longer missed.
    void shouldMoveAMissedAlarmToATimeChosenInItsEditor()
    {
        fillStore([](Tavix::Pool* pool) {
            addAlarm(pool, addTitled(pool, "Pay the rent", Now.addSecs(-900)), Now.addSecs(-1800));
        });
        FramedHome home;
        SummaryMainWindow* screen = home.screen();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        AlarmPreview* strip = screen->alarmPreview();
        QTRY_COMPARE(contents(strip), (QStringList{"MISSED", "missed:Pay the rent"}));
        // The task is taken from the row now because its time zone is needed at the end, when the
        // missed row has given way to a new one.
        Tavix::Todo* task = strip->findChild<AlarmPreviewItem*>()->todo();

        tap(screen, strip->findChild<AlarmPreviewItem*>());
        AlarmPopup* popup = AlarmPopup::instance();
        QTRY_VERIFY(PopupManager::currentPopup() == popup && popup->isVisible() && !EventWatcher::isBlocking());
        tap(screen, popup->findChild<QWidget*>(QStringLiteral("alarmButton")));
        AlarmForm* form = AlarmForm::instance();
        QTRY_VERIFY(form->isVisible() && Window::currentWindow() == Window::fromWidget(form));
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));

        const QDateTime wall(Now.date(), QTime(11, 0), Qt::LocalTime);
        bool answered = false;
        // The tap on the date opens a modal dialog, which can keep tap() from returning until it
        // is closed. A timer still fires in the dialog's event loop, so it gives the answer. It is
        // declared after the flag and so destroyed before it.
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Ticks before the dialog is open do nothing, and neither do those that come after the
            // answer while it is closing.
            if (!dialog || answered)
                return;
            // Set before the dialog is touched, so that a tick arriving during the click does not
            // answer a second time.
            answered = true;
            dialog->findChild<TimeChooser*>()->selectDateTime(wall);
            dialog->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
        });
        // Must be running before the tap, as the lines after the tap may not be reached while the
        // dialog is open.
        answer.start(10);
        tap(form->window(), form->findChild<QLabel*>(QStringLiteral("alarmdate")));
        QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Stands in for Back. The strip is checked only after the editor is gone.
        Window::fromWidget(form)->hide();

        QTRY_COMPARE(contents(strip), (QStringList{"ALARMS", "alarm:Pay the rent"}));
        // The chosen digits are read as UTC and then moved back by the offset of the task's zone.
        // With an offset of 7200 seconds, 11:00 is stored as 09:00:00.
        const QDateTime expected = QDateTime(wall.date(), wall.time(), Qt::UTC)
                                       .addSecs(-Tavix::Entity::zoneOffset(task->time_zone));
        // The first 19 characters are the date and the time to the second, so a stored fraction of
        // a second does not matter.
        QCOMPARE(storedValue(QStringLiteral("SELECT alarm_time FROM ALARM")).toString().left(19),
                 expected.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    void shouldOpenTheAlarmOfATappedRow()
    {
        Tavix::Todo* stored = nullptr;
        fillStore([&](Tavix::Pool* pool) {
            stored = addTitled(pool, "Call Anna");
            addAlarm(pool, stored, Now.addDays(1));
        });
        SummaryMainWindow home;
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QTRY_COMPARE(home.alarmPreview()->todos().size(), 1);
        auto* row = home.alarmPreview()->findChild<AlarmPreviewItem*>();
        // The spy is connected before the tap, as it records only signals sent after that.
        QSignalSpy taps(home.alarmPreview(), &AlarmPreview::alarmPreviewClicked);

        QWindow* window = home.windowHandle();
        const QPoint at = row->mapTo(&home, row->rect().center());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);

        QTRY_COMPARE(taps.count(), 1);
        // Compared by address: the signal has to carry the very task the row shows, not an equal
        // one.
        QCOMPARE(taps.at(0).at(0).value<Tavix::Todo*>(), row->todo());
        QCOMPARE(row->todo()->readableFormatString(), QString("Call Anna"));
        QTRY_COMPARE(PopupManager::currentPopup(), static_cast<QWidget*>(AlarmPopup::instance()));
        // AlarmPopup is one shared instance, so it is closed here and not left open when this home
        // goes out of scope.
        PopupManager::instance()->closePopup();
    }
};

QTEST_MAIN(HomeStripTest)
#include "homestriptest.moc"
