// Taps that must do what the user asked, taken on the installed programs on a private X
// server of 800 × 480 with no window manager: an address and a number typed where the
// contact goes reach Mail to and Call; a new task given an alarm reaches the store only
// when saved; Done on an occurrence of a series that has no stored row yet marks it done;
// the "+N" block of a crowded hour opens the day at that hour and lists its tasks in a list
// that a finger drags, and Back or Escape leave only the list.
// Every step is saved as screenshots/running/NN-<screen>.png and its words checked for
// contrast; the store file is read after each road.
#include "Clock.h"
#include "FakeOpener.h"
#include "Pool.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "TimedTask.h"
#include "Todo.h"
#include "TourRun.h"

#include <QTest>

namespace {

using Way = TourRun::Way;

// On the screen: the home's tiles, the chooser's Simple, the editor's buttons and the
// options popup, the task list's first row (newest first) and the list popup's Execute.
const QPoint NewTaskTile(150, 106);
const QPoint ThingsTile(445, 134);
const QPoint CalendarTile(100, 391);
const QPoint ChooserSimple(149, 269);
const QPoint SaveButton(280, 440);
const QPoint OptionsButton(760, 440);
const QPoint OptionsPanel(560, 165);
const QPoint SetAlarm(281, 267);
const QPoint AlarmSwitch(130, 200);
const QPoint FirstRow(400, 101);
const QPoint ExecuteButton(276, 256);
const QPoint ListPopupPanel(240, 361);
// The calendar's third and fourth week numbers (Now's week and the next) and the fourth
// week's Wednesday.
const QPoint ThirdWeekNumber(40, 310);
const QPoint FourthWeekNumber(40, 380);
const QPoint WeekWednesday(300, 300);
const QRect ContentArea(0, 56, 800, 424);
// Friday of the week of Now, whose 12:00 holds more tasks than its column shows: the
// week's row of 12:15 on the screen, right of Wednesday's column, and the day page's
// columns for blocks, in the calendar window.
const QDate CrowdedDay(2026, 5, 15);
const int CrowdCount = 24;
const int WeekRowAtQuarterPastTwelve = 375;
const int WeekRightOfWednesday = 400;
const int DayPageLeft = 93;

const QString Address = QStringLiteral("landlord@example.org");
const QString Number = QStringLiteral("+1 555 123 4567");

bool isLight(const QColor& colour)
{
    return colour.lightness() > 170;
}

// Watering every Wednesday at 11:00 from 1 April, stored as the recurrence editor leaves
// it with its first instance.
bool storeSeries(const QString& path)
{
    Tavix::Clock::setFixed(TourRun::Now.addDays(-50));
    bool saved = false;
    {
        Tavix::Pool pool(path, QStringLiteral("fixture"));
        if (!pool.start())
            return false;
        Tavix::StoreLocker locker;
        const QDateTime first(QDate(2026, 4, 1), QTime(11, 0), Qt::UTC);
        Tavix::Todo* task = pool.newTodo();
        task->format_string = QStringLiteral("Water%_the%_garden %-1% ");
        task->note = QStringLiteral("Water the garden");
        task->setTimeZone(QStringLiteral("+00:00"));
        task->setStartDate(first);
        task->setEndDate(first.addSecs(1800));
        Tavix::Recurrence* rule = pool.newRecurrence();
        rule->repeats = Tavix::Daily;
        rule->repeats_every = 7;
        rule->is_active = true;
        rule->setSample(pool.makeSampleFromTodo(task), Tavix::KeepInstant);
        rule->range_start = first;
        rule->range_end = first.addYears(1);
        rule->instancing_date = first.addSecs(1801);
        rule->addTodo(task);
        rule->modified();
        saved = pool.synchronizeToDatabase();
    }
    Tavix::Clock::setFixed(QDateTime());
    return saved;
}

// Interviews filling the crowded day's 12:00 to 13:00.
bool storeCrowdedHour(const QString& path)
{
    Tavix::Clock::setFixed(TourRun::Now.addDays(-1));
    bool saved = false;
    {
        Tavix::Pool pool(path, QStringLiteral("fixture"));
        if (!pool.start())
            return false;
        Tavix::StoreLocker locker;
        for (int k = 1; k <= CrowdCount; ++k)
            addTimedTask(&pool, QStringLiteral("Interview %1").arg(k), QDateTime(CrowdedDay, QTime(12, 0), Qt::UTC), 60);
        saved = pool.synchronizeToDatabase();
    }
    Tavix::Clock::setFixed(QDateTime());
    return saved;
}

// The centre of the last block across a row of a picture from a column on: the "+N" block
// of a crowded hour, which stands right of the blocks it shows; null when there is none.
QPoint lastBlockOnRow(const QImage& picture, int row, int from)
{
    int left = -1;
    int right = -1;
    bool inBlock = false;
    for (int x = from; x < picture.width(); ++x) {
        const bool white = picture.pixelColor(x, row).lightness() > 240;
        if (white && !inBlock)
            left = x;
        if (white)
            right = x;
        inBlock = white;
    }
    return left < 0 ? QPoint() : QPoint((left + right) / 2, row);
}

// The part of a picture of the screen under the frame's bar.
QImage content(const QImage& screen)
{
    return screen.copy(ContentArea);
}

} // namespace

class TourTapsProgramTest : public QObject
{
    Q_OBJECT

    FakeOpener opener{FakeOpener::Succeeds};
    TourRun run{1300};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

    // The editor of a new task from the home's chooser.
    QString newTaskEditor()
    {
        QStringList opened;
        check(run.walk({TourRun::tap(NewTaskTile), TourRun::tap(ChooserSimple, QStringLiteral("Task Editor"))},
                       QStringLiteral("new-task-editor"), &opened));
        if (opened.isEmpty())
            return QString();
        return focused(opened.last());
    }

    // The window, once it stands still with the keyboard's focus, for the keys typed next.
    QString focused(const QString& window)
    {
        if (window.isEmpty())
            return window;
        run.stillWindow(window);
        run.x().xdotool({"windowfocus", "--sync", window});
        return window;
    }

    void type(const QString& text)
    {
        run.x().xdotool({"type", "--delay", "30", text});
        QTest::qWait(600);
    }

    // Saves the editor and waits for the home.
    void saveEditor(const QString& editor)
    {
        run.tapScreen(SaveButton);
        QVERIFY2(QTest::qWaitFor([&] { return !run.x().shownWindows().contains(editor); }, TourRun::Timeout),
                 qPrintable(run.log()));
        QTRY_VERIFY_WITH_TIMEOUT(run.homeOnTop(), TourRun::Timeout);
    }

    // The task list, its first row's popup and Execute on it; the list's id.
    QString executeFirstRow(const QString& screen)
    {
        QStringList opened;
        check(run.walk({TourRun::tap(ThingsTile, QStringLiteral("Tasks .*"))}, screen, &opened));
        if (opened.isEmpty())
            return QString();
        const QString list = opened.first();
        for (int attempt = 0; attempt < 5; ++attempt) {
            run.x().clickScreen(FirstRow);
            if (run.x().waitForPixel(list, ListPopupPanel - ContentArea.topLeft(), isLight, TourRun::TapTimeout)) {
                run.stillWindow(list); // it fades in
                check(run.save(screen + QStringLiteral("-popup")));
                run.x().clickScreen(ExecuteButton);
                return list;
            }
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(storeSeries(run.user().store()));
        QVERIFY(storeCrowdedHour(run.user().store()));
        QVERIFY2(run.start(), qPrintable(run.errorText()));
    }

    void shouldMailAnAddressTypedWhereTheContactGoes()
    {
        const QString editor = newTaskEditor();
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        type(QStringLiteral("Mail to"));
        run.x().xdotool({"key", "Right"});
        QTest::qWait(600);
        type(Address);
        check(run.save(QStringLiteral("typed-address-editor")));
        saveEditor(editor);
        const QString id = run.stored(QStringLiteral("SELECT todo_id FROM TODO_PROJECT WHERE format_string LIKE '%%1%'").arg(Address));
        QVERIFY2(!id.isEmpty(), "the typed address is not in the store");
        QCOMPARE(run.stored(QStringLiteral("SELECT COUNT(*) FROM FIELD WHERE todo_id = %1 AND field_type_id = 1").arg(id)),
                 QStringLiteral("0"));

        const QString list = executeFirstRow(QStringLiteral("typed-address-list"));
        QVERIFY2(!list.isEmpty(), "the task's popup does not show");
        QTRY_COMPARE_WITH_TIMEOUT(opener.opened(), QStringList{"mailto:" + Address}, TourRun::Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(run.stored(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = %1").arg(id)),
                                  QStringLiteral("1"), TourRun::Timeout);
        QVERIFY(run.x().waitForWindow(QStringLiteral("Error while executing task.*"), 100).isEmpty());
        run.stillWindow(list);
        check(run.save(QStringLiteral("typed-address-mailed")));
        check(run.leave({list}, Way::Arrow, QStringLiteral("typed-address-road")));
    }

    void shouldShowTheContactPageOfANumberTypedWhereTheContactGoes()
    {
        const QString editor = newTaskEditor();
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        type(QStringLiteral("Call"));
        run.x().xdotool({"key", "Right"});
        QTest::qWait(600);
        type(Number);
        check(run.save(QStringLiteral("typed-number-editor")));
        saveEditor(editor);

        const QString list = executeFirstRow(QStringLiteral("typed-number-list"));
        QVERIFY2(!list.isEmpty(), "the task's popup does not show");
        const QString page = run.x().waitForWindow(QStringLiteral("Contact"), TourRun::Timeout);
        QVERIFY2(!page.isEmpty(), qPrintable(run.log()));
        run.stillWindow(page);
        check(run.save(QStringLiteral("typed-number-contact-page")));
        QVERIFY2(run.log().contains(QStringLiteral("Phone number typed: \"%1\"").arg(Number)), qPrintable(run.log()));
        run.press(Way::Arrow);
        QVERIFY(run.x().waitForNoWindow(QStringLiteral("Contact"), TourRun::Timeout));
        check(run.leave({list}, Way::Arrow, QStringLiteral("typed-number-road")));
    }

    void shouldMarkAnOccurrenceWithoutAStoredRowDone()
    {
        const QString day = QStringLiteral("2026-05-20");
        const QString instance = QStringLiteral("SELECT %1 FROM TODO_PROJECT WHERE is_sample = 0 AND is_deleted = 0 "
                                                "AND recurrence_id > 0 AND start_date LIKE '%2%'");
        QCOMPARE(run.stored(instance.arg(QStringLiteral("COUNT(*)"), day)), QStringLiteral("0"));
        const QString calendar = run.tapForWindow(CalendarTile);
        QVERIFY2(!calendar.isEmpty(), qPrintable(run.log()));
        QVERIFY2(!run.tapForTitle(FourthWeekNumber, QStringLiteral("Week 21")).isEmpty(), qPrintable(run.log()));
        QVERIFY2(!run.tapForTitle(WeekWednesday, QStringLiteral("Wed, 2026 May 20")).isEmpty(), qPrintable(run.log()));
        check(run.save(QStringLiteral("occurrence-day")));
        check(run.openFirstBlockPopup(calendar));
        check(run.save(QStringLiteral("occurrence-popup")));
        run.tapScreen(TourRun::PopupDone, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(run.stored(instance.arg(QStringLiteral("is_done"), day)), QStringLiteral("1"),
                                  TourRun::Timeout);
        QCOMPARE(run.stored(instance.arg(QStringLiteral("COUNT(*)"), day)), QStringLiteral("1"));
        check(run.save(QStringLiteral("occurrence-done")));
        run.press(Way::Arrow);
        QVERIFY(!run.x().waitForWindow(QStringLiteral("Week 21"), TourRun::Timeout).isEmpty());
        run.press(Way::Arrow);
        QVERIFY(!run.x().waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({calendar}, Way::Escape, QStringLiteral("occurrence-road")));
    }

    // Delete on a task of a series asks in the program's own boxes, over the calendar and
    // inside the phone's screen: whether to delete, then whether its recurrences go with
    // it. Yes, then No: the occurrence goes, the series stays.
    void shouldAskInTheProgramsOwnBoxesBeforeDeleting()
    {
        const QString day = QStringLiteral("2026-05-20");
        const QString instance = QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE is_sample = 0 "
                                                "AND is_deleted = 0 AND recurrence_id > 0 AND start_date LIKE '%1%'");
        const QString activeRules = QStringLiteral("SELECT COUNT(*) FROM RECURRENCE WHERE is_active = 1");
        const QString rulesBefore = run.stored(activeRules);
        const QString calendar = run.tapForWindow(CalendarTile);
        QVERIFY2(!calendar.isEmpty(), qPrintable(run.log()));
        QVERIFY2(!run.tapForTitle(FourthWeekNumber, QStringLiteral("Week 21")).isEmpty(), qPrintable(run.log()));
        QVERIFY2(!run.tapForTitle(WeekWednesday, QStringLiteral("Wed, 2026 May 20")).isEmpty(), qPrintable(run.log()));
        check(run.openFirstBlockPopup(calendar));
        run.tapScreen(TourRun::PopupDelete, 0);
        check(run.answerBox(QStringLiteral("Task delete confirmation"), TourRun::Answer::Yes,
                            QStringLiteral("delete-box")));
        check(run.answerBox(QStringLiteral("Recurrent task"), TourRun::Answer::No,
                            QStringLiteral("delete-recurrences-box")));
        QTRY_COMPARE_WITH_TIMEOUT(run.stored(instance.arg(day)), QStringLiteral("0"), TourRun::Timeout);
        QCOMPARE(run.stored(activeRules), rulesBefore);
        check(run.save(QStringLiteral("delete-day")));
        run.press(Way::Arrow);
        QVERIFY(!run.x().waitForWindow(QStringLiteral("Week 21"), TourRun::Timeout).isEmpty());
        run.press(Way::Arrow);
        QVERIFY(!run.x().waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({calendar}, Way::Escape, QStringLiteral("delete-road")));
    }

    void shouldStoreANewTaskWithAnAlarmOnlyWhenSaved()
    {
        // A new task from an empty slot of today's day page: its words, then the alarm.
        const XDriver& x = run.x();
        const QString calendar = run.openToday();
        QVERIFY2(!calendar.isEmpty(), qPrintable(run.log()));
        QVERIFY2(run.tapEmptySlot(calendar) > 0, "the new-task chooser does not show on a free slot");
        const QString editor = focused(run.tapForWindow(ChooserSimple));
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        type(QStringLiteral("Water plants"));
        check(run.save(QStringLiteral("alarm-road-editor")));

        bool popup = false;
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            run.tapScreen(OptionsButton, 0);
            popup = run.x().waitForPixel(editor, OptionsPanel - ContentArea.topLeft(), isLight, TourRun::TapTimeout);
        }
        QVERIFY2(popup, "the options popup does not show");
        run.stillWindow(editor); // it fades in
        const QStringList before = run.x().shownWindows();
        run.tapScreen(SetAlarm, 0);
        const QString alarm = run.x().waitForWindow(QStringLiteral("Alarm"), TourRun::Timeout);
        QVERIFY2(!alarm.isEmpty(), qPrintable(run.log()));
        run.stillWindow(alarm);
        check(run.save(QStringLiteral("alarm-road-form")));
        run.tapScreen(AlarmSwitch);
        check(run.save(QStringLiteral("alarm-road-form-on")));
        run.press(Way::Arrow);
        QVERIFY(run.x().waitForNoWindow(QStringLiteral("Alarm"), TourRun::Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return run.x().isMapped(editor); }, TourRun::Timeout), "the editor is gone");
        run.stillWindow(editor);
        check(run.save(QStringLiteral("alarm-road-back-in-editor")));
        // Nothing half-made in the store while the editor is open.
        QCOMPARE(run.stored(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE note = '%NEW TASK%' OR format_string = ''")),
                 QStringLiteral("0"));
        QCOMPARE(run.stored(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE format_string LIKE 'Water%_plants%'")),
                 QStringLiteral("0"));

        run.tapScreen(SaveButton);
        QVERIFY2(QTest::qWaitFor([&] { return !x.shownWindows().contains(editor); }, TourRun::Timeout), qPrintable(run.log()));
        QVERIFY2(QTest::qWaitFor([&] { return x.isMapped(calendar); }, TourRun::Timeout), "the calendar is unmapped");
        run.stillWindow(calendar);
        check(run.save(QStringLiteral("alarm-road-saved")));
        const QString id =
            run.stored(QStringLiteral("SELECT todo_id FROM TODO_PROJECT WHERE format_string LIKE 'Water%_plants%'"));
        QVERIFY2(!id.isEmpty(), "the saved task is not in the store");
        QCOMPARE(run.stored(QStringLiteral("SELECT COUNT(*) FROM ALARM WHERE is_active = 1 AND todo_id = %1").arg(id)),
                 QStringLiteral("1"));
        QCOMPARE(run.stored(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE note = '%NEW TASK%' OR format_string = ''")),
                 QStringLiteral("0"));
        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("Week 20"), TourRun::Timeout).isEmpty());
        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({calendar}, Way::Escape, QStringLiteral("alarm-road")));
    }
    void shouldOpenTheCrowdedHourAndDragItsListUnderAFinger_data() { TourRun::addWays(); }

    // The week's "+N" block opens the day at its hour, where the same block lists the
    // tasks it stands for. A finger drags the list without choosing a task; Back or
    // Escape then close only the list, and the day stands where it was.
    void shouldOpenTheCrowdedHourAndDragItsListUnderAFinger()
    {
        QFETCH(int, way);
        const QString name = way == int(Way::Arrow) ? QStringLiteral("crowded-arrow") : QStringLiteral("crowded-escape");
        const XDriver& x = run.x();
        const QString calendar = run.tapForWindow(CalendarTile);
        QVERIFY2(!calendar.isEmpty(), qPrintable(run.log()));
        QVERIFY2(!run.tapForTitle(ThirdWeekNumber, QStringLiteral("Week 20")).isEmpty(), qPrintable(run.log()));
        const QPoint weekMore = lastBlockOnRow(run.stillWindow(calendar), WeekRowAtQuarterPastTwelve - ContentArea.top(),
                                               WeekRightOfWednesday);
        QVERIFY2(!weekMore.isNull(), "no \"+N\" block on the week's crowded hour");
        check(run.save(name + QStringLiteral("-week")));
        const QString dayTitle = QStringLiteral("Fri, 2026 May 15");
        QVERIFY2(!run.tapForTitle(weekMore + ContentArea.topLeft(), dayTitle).isEmpty(), qPrintable(run.log()));

        // The day opens with the hour of the block near its top, not at the morning.
        const QRect block = run.firstDayBlock(calendar);
        QVERIFY2(block.isValid(), "no task block on the crowded day");
        QVERIFY2(block.top() - ContentArea.top() < TourRun::DayPageTop + 90,
                 qPrintable(QStringLiteral("the crowded hour's blocks start %1 pixels down the window").arg(block.top())));
        const QImage day = content(x.grab(QStringLiteral("root")));
        check(run.save(name + QStringLiteral("-day")));
        const QPoint dayMore = lastBlockOnRow(day, block.center().y() - ContentArea.top(), DayPageLeft);
        QVERIFY(!dayMore.isNull());

        // The list covers the day's heading, which stands still however the day scrolls.
        const QRect heading(0, 0, ContentArea.width(), 60);
        const auto listShown = [&] {
            const QImage shown = content(x.grab(QStringLiteral("root")));
            return !shown.isNull() && shown.copy(heading) != day.copy(heading);
        };
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            x.clickScreen(dayMore + ContentArea.topLeft());
            opened = QTest::qWaitFor(listShown, TourRun::TapTimeout);
        }
        QVERIFY2(opened, "the list of the \"+N\" block does not show");
        const QStringList windows = x.shownWindows();
        const QImage list = run.stillWindow(QStringLiteral("root"));
        check(run.save(name + QStringLiteral("-list")));

        // Dragged up by a finger from its lower rows, the list shows later rows and stays:
        // its first row, and the scroll bar's thumb beside it, are another. A row that the
        // finger lit without moving the list shows lower down. One finger sweeps up at
        // once; the other rests first and moves slowly.
        const QRect firstRow(0, 0, ContentArea.width(), 60);
        const bool slow = way == int(Way::Escape);
        QStringList sweep{"mousemove", "--sync", "400", "400", "mousedown", "1"};
        if (slow)
            sweep << "sleep" << "0.3";
        for (int y = 370; y >= 160; y -= 30) {
            sweep << "mousemove" << "--sync" << "400" << QString::number(y);
            if (slow)
                sweep << "sleep" << "0.05";
        }
        sweep << "mouseup" << "1";
        x.xdotool(sweep);
        const QImage dragged = run.stillWindow(QStringLiteral("root"));
        check(run.save(name + QStringLiteral("-list-dragged")));
        QVERIFY2(content(dragged).copy(firstRow) != content(list).copy(firstRow), "the list does not move under the finger");
        QVERIFY2(listShown(), "the drag closed the list");
        QCOMPARE(x.shownWindows(), windows);
        QCOMPARE(x.xdotool({"getwindowname", calendar}), dayTitle);

        // Back or Escape: the list goes, the day stays as it was.
        run.press(Way(way));
        QVERIFY2(QTest::qWaitFor([&] { return !listShown(); }, TourRun::Timeout), "the list stays after leaving it");
        QVERIFY(x.isMapped(calendar));
        QVERIFY(!run.homeOnTop());
        QCOMPARE(x.xdotool({"getwindowname", calendar}), dayTitle);
        QCOMPARE(run.firstDayBlock(calendar), block);
        check(run.save(name + QStringLiteral("-day-after-list")));

        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("Week 20"), TourRun::Timeout).isEmpty());
        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({calendar}, Way::Escape, name + QStringLiteral("-road")));
    }
};

QTEST_GUILESS_MAIN(TourTapsProgramTest)
#include "tourtapsprogramtest.moc"
