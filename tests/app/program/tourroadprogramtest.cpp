// The roads of the installed programs that edit a task, taken by taps on a private X
// server of 800 × 480 with no window manager: a task made through the home's new-task
// chooser and the editor with a date and a time, the alarm, recurrence and zone windows
// opened while the date field is selected and each left again, a title holding typed
// percent signs kept and reopened as typed; and the calendar's road to the editor, after
// which the home and the calendar still show. Every step is saved as
// screenshots/running/NN-<screen>.png and its words checked for contrast.
#include "Field.h"
#include "FormatWords.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TourRun.h"

#include <QImage>
#include <QTest>

namespace {

using Way = TourRun::Way;

// The home, the chooser and the editor, on the screen.
const QPoint NewTaskTile(150, 106);
const QPoint ThingsTile(445, 134);
const QPoint CalendarTile(100, 391);
const QPoint ChooserSimple(149, 269);
const QPoint CallAction(200, 177);
const QPoint TenHours(96, 276);
const QPoint ZeroMinutes(29, 359);
const QPoint AttachmentButton(37, 440);
const QPoint SaveButton(280, 440);
const QPoint CancelButton(518, 440);
const QPoint OptionsButton(760, 440);
const QPoint OptionsPanel(560, 165);
const QPoint SetAlarm(281, 267);
const QPoint SetRecurrence(401, 267);
const QPoint TimeZone(519, 267);
const QPoint FirstRowEditStrip(760, 101);
// The alarm form's captions "Alarm date:" and "First alarm beforehand:".
const QList<QRect> AlarmFormWords{QRect(250, 78, 200, 36), QRect(160, 190, 320, 36)};
// The calendar's third week number, that week's Wednesday, and the panel and the Edit
// button of a task block's popup.
const QPoint ThirdWeekNumber(40, 310);
const QPoint WeekWednesday(300, 300);
const QPoint PopupPanel(400, 200);
const QPoint PopupEdit(400, 262);
const QString Typed = QStringLiteral("Mia %1% %-1% 100%");

struct StoredTask
{
    QString formatString;
    QString note;
    QStringList fields; // "type=value"
    QDateTime startUtc;
};

QList<StoredTask> tasksNamed(const QString& path, const QString& words)
{
    QList<StoredTask> tasks;
    Tavix::Pool pool(path, QStringLiteral("probe"));
    if (!pool.start())
        return tasks;
    Tavix::StoreLocker locker;
    for (const Tavix::Todo* todo : *pool.todos) {
        if (todo->is_deleted || !todo->format_string.contains(words))
            continue;
        StoredTask task;
        task.formatString = todo->format_string;
        task.note = todo->note;
        for (const Tavix::Field* field : *todo->fields)
            task.fields << QStringLiteral("%1=%2").arg(field->field_type_id).arg(field->value);
        task.startUtc = todo->startDate(Tavix::Utc);
        tasks.append(task);
    }
    return tasks;
}

} // namespace

class TourRoadProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{200};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

    // Opens a window of the editor's options with the date field selected, saves it and
    // leaves it by the way.
    void openOption(const QString& editor, const QPoint& button, const QString& title, Way way, const QString& screen,
                    const QList<QRect>& words)
    {
        run.tapScreen(TenHours); // the date field selected again, as after picking a time
        check(run.save(screen + QStringLiteral("-date-selected")));
        // The options popup is up once its light panel shows over the dimmed editor.
        const auto light = [](const QColor& colour) { return colour.lightness() > 180; };
        bool popup = false;
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            run.tapScreen(OptionsButton, 0);
            popup = run.x().waitForPixel(editor, OptionsPanel - QPoint(0, 56), light, TourRun::TapTimeout);
        }
        QVERIFY2(popup, qPrintable(screen + QStringLiteral(": the options popup does not show")));
        run.stillWindow(editor); // it fades in
        check(run.save(screen + QStringLiteral("-options")));
        // One tap on the button: a second one would land on the date field's rows.
        const QStringList before = run.x().shownWindows();
        run.tapScreen(button, 0);
        // The window shows with the frame, either one first.
        QString window;
        if (!QTest::qWaitFor([&] { return !(window = run.newWindow(before)).isEmpty(); }, TourRun::Timeout))
            check(run.save(screen + QStringLiteral("-nothing-opened")));
        QVERIFY2(!window.isEmpty(), qPrintable(screen + QStringLiteral(": nothing opened\n") + run.log()));
        if (!title.isEmpty())
            QCOMPARE(run.x().xdotool({"getwindowname", window}), title);
        check(run.save(screen, words));
        run.press(way);
        QVERIFY2(QTest::qWaitFor([&] { return !run.x().shownWindows().contains(window); }, TourRun::Timeout), qPrintable(screen));
        QVERIFY2(QTest::qWaitFor([&] { return run.x().isMapped(editor); }, TourRun::Timeout), qPrintable(screen));
        run.stillWindow(editor);
    }

private slots:
    void initTestCase() { QVERIFY2(run.start(), qPrintable(run.errorText())); }

    void shouldMakeATaskWithADateAndOpenItsOptionsWhileTheDateIsSelected()
    {
        run.tapScreen(NewTaskTile, 800);
        const QString editor = run.tapForWindow(ChooserSimple);
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        QCOMPARE(run.x().xdotool({"getwindowname", editor}), QStringLiteral("Task Editor"));
        check(run.save(QStringLiteral("editor-new")));

        // Tomorrow at 10h (the hour row's second hour), then 0 minutes, each tap once what
        // the one before it brought stands still: a tap that came too soon would pick a day
        // without a time, and the options would answer that the task has no deadline.
        run.tapScreen(CallAction);
        run.x().xdotool({"type", "--delay", "30", Typed});
        const QString dated = run.desktop().pickTomorrowsSecondHour(editor);
        QVERIFY2(dated.isEmpty(), qPrintable(dated));
        const QPoint minute = ZeroMinutes - QPoint(0, 56); // in the editor, below the frame's bar
        const QImage noMinute = run.desktop().stillSpot(editor, minute, QImage(), TourRun::Timeout);
        run.tapScreen(ZeroMinutes, 0);
        QVERIFY2(!run.desktop().stillSpot(editor, minute, noMinute, TourRun::Timeout).isNull(),
                 "the minute is not picked");
        check(run.save(QStringLiteral("editor-dated")));

        const struct
        {
            QPoint button;
            const char* title;
            Way way;
            const char* screen;
            QList<QRect> words;
        } options[] = {
            {SetAlarm, "Alarm", Way::Arrow, "alarm-form-arrow", AlarmFormWords},
            {SetAlarm, "Alarm", Way::Escape, "alarm-form-escape", AlarmFormWords},
            {SetRecurrence, "Recurrence", Way::Arrow, "recurrence-form-arrow", {}},
            {SetRecurrence, "Recurrence", Way::Escape, "recurrence-form-escape", {}},
            {TimeZone, "", Way::Arrow, "zone-dialog-arrow", {}},
            {TimeZone, "", Way::Escape, "zone-dialog-escape", {}},
        };
        for (const auto& option : options) {
            openOption(editor, option.button, QLatin1String(option.title), option.way, QLatin1String(option.screen),
                       option.words);
            if (QTest::currentTestFailed())
                return;
        }

        // The popup is saved once it has faded in, and Escape takes it away, not the editor,
        // before the next tap, which would land on it.
        QStringList underPopup{editor};
        const QString shown = run.walk({TourRun::tap(AttachmentButton)}, QStringLiteral("attachment-popup"), &underPopup);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        check(run.save(QStringLiteral("attachment-popup")));
        const QImage popup = run.stillWindow(editor);
        run.x().xdotool({"key", "Escape"});
        QVERIFY2(QTest::qWaitFor([&] { return run.x().grab(editor) != popup; }, TourRun::Timeout), "the popup stays after Escape");
        run.stillWindow(editor);
        QVERIFY(run.x().isMapped(editor));

        run.tapScreen(SaveButton);
        QVERIFY2(QTest::qWaitFor([&] { return !run.x().shownWindows().contains(editor); }, TourRun::Timeout), qPrintable(run.log()));
        QTRY_VERIFY_WITH_TIMEOUT(run.homeOnTop(), TourRun::Timeout);
        check(run.save(QStringLiteral("editor-saved-home")));

        // Typed text comes back as typed: one escaped word, no field made of it, and the
        // date picked rather than one read from "%1%".
        const QString word = Tavix::FormatWords::escape(Typed);
        QList<StoredTask> tasks = tasksNamed(run.user().store(), word);
        QCOMPARE(tasks.size(), 1);
        const StoredTask saved = tasks.first();
        QCOMPARE(saved.fields, QStringList{"0=Call"});
        QVERIFY2(saved.note.contains(Typed), qPrintable(saved.note));
        QCOMPARE(saved.startUtc.date(), TourRun::Now.date().addDays(1));
        QCOMPARE(saved.startUtc.time().minute(), 0);

        // Reopened from the list and saved again, it stays as it was.
        const QString list = run.tapForWindow(ThingsTile);
        QVERIFY2(!list.isEmpty(), qPrintable(run.log()));
        const QString reopened = run.tapForWindow(FirstRowEditStrip);
        QVERIFY2(!reopened.isEmpty(), qPrintable(run.log()));
        QCOMPARE(run.x().xdotool({"getwindowname", reopened}), QStringLiteral("Task Editor"));
        check(run.save(QStringLiteral("editor-reopened")));
        run.tapScreen(SaveButton);
        QVERIFY(QTest::qWaitFor([&] { return !run.x().shownWindows().contains(reopened); }, TourRun::Timeout));
        check(run.leave({list}, Way::Escape, QStringLiteral("reopened")));
        tasks = tasksNamed(run.user().store(), word);
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().formatString, saved.formatString);
        QCOMPARE(tasks.first().note, saved.note);
        QCOMPARE(tasks.first().fields, saved.fields);
        QCOMPARE(tasks.first().startUtc, saved.startUtc);
    }

    void shouldShowTheHomeAndTheCalendarAfterEditingFromTheCalendar_data()
    {
        QTest::addColumn<QPoint>("button");
        QTest::addRow("save") << SaveButton;
        QTest::addRow("cancel") << CancelButton;
    }

    void shouldShowTheHomeAndTheCalendarAfterEditingFromTheCalendar()
    {
        QFETCH(QPoint, button);
        const QString by = QString::fromLatin1(QTest::currentDataTag());
        const XDriver& x = run.x();
        const QString calendar = run.tapForWindow(CalendarTile);
        QVERIFY2(!calendar.isEmpty(), qPrintable(run.log()));
        QVERIFY2(!run.tapForTitle(ThirdWeekNumber, QStringLiteral("Week 20")).isEmpty(), qPrintable(run.log()));
        QVERIFY2(!run.tapForTitle(WeekWednesday, QStringLiteral("Wed, 2026 May 13")).isEmpty(), qPrintable(run.log()));
        // The day page opens scrolled to what was tapped: the block is found by its white.
        const QRect blockArea = run.firstDayBlock(calendar);
        QVERIFY2(!blockArea.isEmpty(), "no task block on the day page");
        const QPoint block = blockArea.center();
        const auto light = [](const QColor& colour) { return colour.lightness() > 180; };
        bool popup = false;
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            run.tapScreen(block, 0);
            popup = x.waitForPixel(calendar, PopupPanel - QPoint(0, 56), light, TourRun::TapTimeout);
        }
        if (!popup)
            check(run.save(QStringLiteral("calendar-no-popup-") + by));
        QVERIFY2(popup, qPrintable(QStringLiteral("the task popup does not show after taps at %1,%2").arg(block.x()).arg(block.y())));
        run.stillWindow(calendar); // it fades in
        check(run.save(QStringLiteral("calendar-popup-") + by));
        const QStringList before = x.shownWindows();
        run.tapScreen(PopupEdit, 0);
        QString editor;
        if (x.waitForAnotherWindow(before, TourRun::Timeout))
            editor = x.waitForWindow(QStringLiteral("Task Editor"), TourRun::Timeout);
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        QCOMPARE(x.xdotool({"getwindowname", editor}), QStringLiteral("Task Editor"));
        check(run.save(QStringLiteral("calendar-editor-") + by));
        run.tapScreen(button);
        QVERIFY(QTest::qWaitFor([&] { return !x.shownWindows().contains(editor); }, TourRun::Timeout));
        QVERIFY2(QTest::qWaitFor([&] { return run.x().isMapped(calendar); }, TourRun::Timeout), "the calendar is unmapped");
        QVERIFY2(run.x().isMapped(run.home()), "the home is unmapped");
        check(run.save(QStringLiteral("calendar-after-editor-") + by));
        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("Week 20"), TourRun::Timeout).isEmpty());
        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({calendar}, Way::Escape, QStringLiteral("calendar-road-") + by));
    }
};

QTEST_GUILESS_MAIN(TourRoadProgramTest)
#include "tourroadprogramtest.moc"
