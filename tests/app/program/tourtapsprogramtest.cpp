// Taps that must do what the user asked, taken on the installed programs on a private X
// server of 800 × 480 with no window manager: an address and a number typed where the
// contact goes reach Mail to and Call; a new task given an alarm reaches the store only
// when saved; Done on an occurrence of a series that has no stored row yet marks it done.
// Every step is saved as screenshots/running/NN-<screen>.png and its words checked for
// contrast; the store file is read after each road.
#include "Clock.h"
#include "FakeOpener.h"
#include "Pool.h"
#include "Recurrence.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TourRun.h"

#include <QtTest>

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
// The calendar's fourth week number and that week's Wednesday.
const QPoint FourthWeekNumber(40, 380);
const QPoint WeekWednesday(300, 300);
const QRect ContentArea(0, 56, 800, 424);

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
        run.tapScreen(NewTaskTile, 800);
        const QString editor = run.tapForWindow(ChooserSimple);
        if (!editor.isEmpty())
            QTest::qWait(600);
        return editor;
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
        QVERIFY2(QTest::qWaitFor([&] { return !run.x().shownWindows().contains(editor); }, 10000), qPrintable(run.log()));
        QTRY_VERIFY_WITH_TIMEOUT(run.homeOnTop(), 10000);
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
            if (run.x().waitForPixel(list, ListPopupPanel - ContentArea.topLeft(), isLight, 5000)) {
                QTest::qWait(500);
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
        QTest::qWait(500);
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
        QTest::qWait(1000);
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
        const QString editor = run.tapForWindow(ChooserSimple);
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        QTest::qWait(600);
        type(QStringLiteral("Water plants"));
        check(run.save(QStringLiteral("alarm-road-editor")));

        bool popup = false;
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            run.tapScreen(OptionsButton, 0);
            popup = run.x().waitForPixel(editor, OptionsPanel - ContentArea.topLeft(), isLight, 8000);
        }
        QVERIFY2(popup, "the options popup does not show");
        QTest::qWait(500);
        const QStringList before = run.x().shownWindows();
        run.tapScreen(SetAlarm, 0);
        const QString alarm = run.x().waitForWindow(QStringLiteral("Alarm"), TourRun::Timeout);
        QVERIFY2(!alarm.isEmpty(), qPrintable(run.log()));
        QTest::qWait(600);
        check(run.save(QStringLiteral("alarm-road-form")));
        run.tapScreen(AlarmSwitch);
        check(run.save(QStringLiteral("alarm-road-form-on")));
        run.press(Way::Arrow);
        QVERIFY(run.x().waitForNoWindow(QStringLiteral("Alarm"), TourRun::Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return run.x().isMapped(editor); }, 10000), "the editor is gone");
        QTest::qWait(1000);
        check(run.save(QStringLiteral("alarm-road-back-in-editor")));
        // Nothing half-made in the store while the editor is open.
        QCOMPARE(run.stored(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE note = '%NEW TASK%' OR format_string = ''")),
                 QStringLiteral("0"));
        QCOMPARE(run.stored(QStringLiteral("SELECT COUNT(*) FROM TODO_PROJECT WHERE format_string LIKE 'Water%_plants%'")),
                 QStringLiteral("0"));

        run.tapScreen(SaveButton);
        QVERIFY2(QTest::qWaitFor([&] { return !x.shownWindows().contains(editor); }, 10000), qPrintable(run.log()));
        QVERIFY2(QTest::qWaitFor([&] { return x.isMapped(calendar); }, 10000), "the calendar is unmapped");
        QTest::qWait(1000);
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
};

QTEST_GUILESS_MAIN(TourTapsProgramTest)
#include "tourtapsprogramtest.moc"
