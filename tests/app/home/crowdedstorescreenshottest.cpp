// The counts of a store of 50,000 tasks, all in one hour of this week, as the home and the
// calendar show them: the home's tile, the week's "+N" blocks and the day's list of the
// tasks behind its "+N", every count whole.
#include "CalendarWidget.h"
#include "CalendarDayView.h"
#include "CalendarContent.h"
#include "CalendarContentPager.h"
#include "CalendarWeekView.h"
#include "DayWidget.h"
#include "GraphicsWindow.h"
#include "HiddenTaskList.h"
#include "HomeFixture.h"
#include "MenuPreviewLabel.h"
#include "NativeWindow.h"
#include "Query.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TextureButton.h"
#include "TodoWidget.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace HomeFixture;

namespace {

const int Crowd = 50000;
// Tuesday; the crowd meets on Wednesday from 08:00 to 09:30 (UTC).
const QDateTime Now(QDate(2026, 5, 12), QTime(9, 30), Qt::UTC);
// The insert below repeats this day as text inside its SQL, so the two have to change together.
const QDate CrowdDay(2026, 5, 13);

// Writes the crowd straight into the store file, in one statement.
bool writeCrowd()
{
    bool ok = false;
    {
        // The inner block ends the connection object and the query before removeDatabase() is
        // called. Qt warns that a connection is still in use if either of them is alive by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crowd"));
        db.setDatabaseName(Tavix::Paths::databaseFile());
        QSqlQuery insert(db);
        // The recursive part counts from 1 to Crowd and gives one row per number, so the notes run
        // from "Interview 1" to "Interview 50000". The insert is tried only if the file opened.
        ok = db.open()
             && insert.exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO TODO_PROJECT (todo_id, start_date, end_date, time_zone, last_mod_date, creation_date, "
                 "status, is_done, note, format_string, is_deleted, recurrence_id, is_sample) "
                 "SELECT i, '2026-05-13 08:00:00.000', '2026-05-13 09:30:00.000', '+00:00', "
                 "'2026-05-01 10:00:00.000', '2026-05-01 10:00:00.000', 0, 0, 'Interview ' || i, '', 0, -1, 0 "
                 "FROM n").arg(Crowd));
        if (!ok)
            qWarning() << insert.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crowd"));
    return ok;
}

} // namespace

class CrowdedStoreScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        // The order matters: the old store goes first, then fillStore() with an empty callback
        // makes a new file with its tables, then the crowd is inserted, and only then does the
        // program's own pool load the file. Rows written after that start would not be in the
        // loaded pool.
        resetUserData();
        answerDialogs();
        Tavix::Clock::setFixed(Now);
        fillStore([](Tavix::Pool*) {});
        QVERIFY(writeCrowd());
        QVERIFY(Tavix::Pool::instance()->start());
    }

    void cleanupTestCase()
    {
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldShowTheCrowdInTheWeekAndListItFromTheDay()
    {
        GraphicsWindow<CalendarWidget> window(nullptr);
        CalendarWidget* calendar = window.content();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(window.topLevelWidget()));
        // The crowd's hours are in UTC while the calendar is given local time, hence the
        // conversion.
        calendar->setDateTime(QDateTime(CrowdDay, QTime(8, 0), Qt::UTC).toLocalTime());
        calendar->weekMode();
        CalendarContent* page = calendar->pager()->pages().at(1);
        auto* week = qobject_cast<CalendarWeekView*>(page->view());
        QVERIFY(week);
        // The results come in some time after the mode change, and there may be no query yet, so
        // the pointer is tested first on each try.
        QTRY_VERIFY(page->currentQuery() && page->currentQuery()->results->size() == Crowd);
        // Index 2 is Wednesday only in a week that starts on Monday; the next line catches any
        // other week start.
        const DayWidget* wednesday = week->dayWidgets().at(2);
        QCOMPARE(wednesday->date(), CrowdDay);
        const TodoWidget* more = wednesday->blocks().last();
        // One task of the hour is drawn and the last block stands for the rest, 49,999 of them.
        QCOMPARE(more->hiddenCount(), Crowd - 1);
        // Measures the label in the block's own font, so a number too wide for the block fails
        // here instead of being cut off.
        QVERIFY(QFontMetrics(more->font()).horizontalAdvance(more->text()) <= more->width() - 2);
        VERIFY_SCREEN(calendar);
        QVERIFY(Screenshots::save(calendar->window(), QStringLiteral("calendar-week-50000-in-one-hour.png")));

        calendar->dayMode();
        // The view is fetched again, because after dayMode() the page holds a day view in place of
        // the week view.
        auto* day = qobject_cast<CalendarDayView*>(calendar->pager()->pages().at(1)->view());
        QVERIFY(day);
        QTRY_VERIFY(!day->dayWidget()->blocks().isEmpty());
        DayWidget* column = day->dayWidget();
        const TodoWidget* dayMore = column->blocks().last();
        // A day column has room for more blocks than a week column. More than 49,990 hidden tasks
        // means that at most nine are drawn.
        QVERIFY(dayMore->hiddenCount() > Crowd - 10);
        QVERIFY(QFontMetrics(dayMore->font()).horizontalAdvance(dayMore->text()) <= dayMore->width() - 2);
        // Blocks last until the next placing.
        const int hidden = dayMore->hiddenCount();
        // The click point is wanted in the calendar's coordinates, and the block's geometry is
        // relative to its column, so the centre is mapped first. The number of hidden tasks was
        // copied before, as the click may place the blocks anew.
        calendar->dayClickedGesture(column, column->mapTo(calendar, dayMore->geometry().center()));
        QCoreApplication::processEvents();
        auto* list = calendar->findChild<HiddenTaskList*>(QStringLiteral("hiddenTasksMenu"));
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        // The first row shows whole under the frame; the list scrolls down to the last.
        QVERIFY(list->geometry().top() >= calendar->mapToGlobal(QPoint(0, 0)).y());
        // The list must have exactly as many rows as the block announced.
        QCOMPARE(list->model()->rowCount(), hidden);
        QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 0);
        QVERIFY(Screenshots::saveOver(list, calendar->window(), QStringLiteral("calendar-day-more-list-50000.png"),
                                      QStringLiteral("hiddenTasksMenu")));
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        list->scrollTo(last);
        // After scrolling, the whole last row has to lie inside the viewport, not just a part of
        // it. The text check then shows that this row is a real task.
        QVERIFY(list->viewport()->rect().contains(list->visualRect(last)));
        QVERIFY2(last.data().toString().startsWith(QStringLiteral("Interview ")), qPrintable(last.data().toString()));
        list->close();
    }

    void shouldShowTheWeeksCountWholeOnTheHome()
    {
        auto* home = new SummaryMainWindow;
        NativeWindow<SummaryMainWindow> window(home, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(home));
        Screenshots::fitUnderFrame(home);
        QVERIFY(waitForCounts(home));
        MenuPreviewLabel* week = tile(home, "calendarPreview")->line(1);
        // The text can change after the first counts have arrived, so this one is waited for.
        QTRY_COMPARE(week->text(), QStringLiteral("Tasks this week:  %1").arg(Crowd));
        // text() is what the label was given and drawnText() what it paints, so a shortened number
        // would show up only in the second. The looser check comes first because its failure
        // message prints the drawn text.
        QVERIFY2(week->drawnText().endsWith(QString::number(Crowd)), qPrintable(week->drawnText()));
        QCOMPARE(week->drawnText(), QStringLiteral("Tasks this week:  %1").arg(Crowd));
        // The calendar tile in sight, above the banner.
        auto* area = home->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, QStringLiteral("SummaryMainWindow-50000-this-week.png")));
    }
};

QTEST_MAIN(CrowdedStoreScreenshotTest)
#include "crowdedstorescreenshottest.moc"
