// The calendar's road from an empty slot of the day view to a new task, taken by taps on
// the installed programs on a private X server of 800 × 480 with no window manager: the
// chooser's Simple opens the editor on a place for words before the slot's date, the
// words typed go there, and after Save the task stands on the day view at its slot.
// Every step is saved as screenshots/running/NN-<screen>.png and its words checked for
// contrast.
#include "Pool.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TourRun.h"

#include <QTest>

namespace {

using Way = TourRun::Way;

const QPoint ChooserSimple(149, 269);
const QPoint SaveButton(280, 440);
// The first row of the day page below its heading, in the calendar window.
const int PageTop = TourRun::DayPageTop;
const int LeftHalf = 200;
const int RightHalf = 700;
const QString Words = QStringLiteral("Accountant");

bool isBlock(const QColor& colour)
{
    return colour.lightness() > 240;
}

// The tops of the task blocks down a column of the day page.
QList<int> blockTops(const QImage& page, int column)
{
    QList<int> tops;
    bool inBlock = false;
    for (int y = PageTop; y < page.height(); ++y) {
        const bool white = isBlock(page.pixelColor(column, y));
        if (white && !inBlock)
            tops.append(y);
        inBlock = white;
    }
    return tops;
}

struct StoredTask
{
    QString formatString;
    QString title;
    QDateTime start;
    QDateTime end;
};

QList<StoredTask> tasksWith(const QString& path, const QString& words)
{
    QList<StoredTask> tasks;
    Tavix::Pool pool(path, QStringLiteral("probe"));
    if (!pool.start())
        return tasks;
    Tavix::StoreLocker locker;
    for (const Tavix::Todo* todo : *pool.todos) {
        if (!todo->is_deleted && todo->format_string.contains(words))
            tasks.append({todo->format_string, todo->readableFormatString(), todo->startDate(Tavix::Utc),
                          todo->endDate(Tavix::Utc)});
    }
    return tasks;
}

} // namespace

class TourSlotProgramTest : public QObject
{
    Q_OBJECT

    TourRun run{600};

    void check(const QString& problem) { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }

private slots:
    void initTestCase() { QVERIFY2(run.start(), qPrintable(run.errorText())); }

    void shouldKeepATaskMadeFromAnEmptySlotAtThatSlot()
    {
        const XDriver& x = run.x();
        const QString calendar = run.openToday();
        QVERIFY2(!calendar.isEmpty(), qPrintable(run.log()));
        check(run.save(QStringLiteral("slot-day")));
        QVERIFY2(run.tapEmptySlot(calendar) > 0, "the new-task chooser does not show on a free slot");
        check(run.save(QStringLiteral("slot-chooser")));

        const QString editor = run.tapForWindow(ChooserSimple);
        QVERIFY2(!editor.isEmpty(), qPrintable(run.log()));
        QCOMPARE(x.xdotool({"getwindowname", editor}), QStringLiteral("Task Editor"));
        run.stillWindow(editor);
        check(run.save(QStringLiteral("slot-editor")));
        x.xdotool({"type", "--delay", "30", Words});
        QTest::qWait(600);
        check(run.save(QStringLiteral("slot-editor-typed")));
        x.clickScreen(SaveButton);
        QVERIFY2(QTest::qWaitFor([&] { return !x.shownWindows().contains(editor); }, TourRun::Timeout), qPrintable(run.log()));
        QVERIFY2(QTest::qWaitFor([&] { return x.isMapped(calendar); }, TourRun::Timeout), "the calendar is unmapped");

        // Stored with its words and the slot's date: today, at the time of the row tapped.
        const QList<StoredTask> tasks = tasksWith(run.user().store(), Words);
        QCOMPARE(tasks.size(), 1);
        const StoredTask task = tasks.first();
        QCOMPARE(task.formatString, Words + QStringLiteral(" %-1% "));
        QCOMPARE(task.start.date(), TourRun::Now.date());
        QCOMPARE(task.start.time().minute() % 5, 0);
        QCOMPARE(task.end, task.start);
        QVERIFY2(task.title.startsWith(Words + QLatin1Char(' ')), qPrintable(task.title));

        // On the day view at its slot, a pixel a minute from the fixture's 10:00 block (the
        // one 150 pixels above the 12:30 block), in either half of the page where blocks
        // stand side by side.
        const QImage page = run.stillWindow(calendar);
        check(run.save(QStringLiteral("slot-saved-day")));
        const QList<int> tops = blockTops(page, LeftHalf) + blockTops(page, RightHalf);
        int tenOClock = -1;
        for (int top : tops) {
            if (std::any_of(tops.begin(), tops.end(), [top](int other) { return qAbs(other - top - 150) <= 2; }))
                tenOClock = top;
        }
        QVERIFY2(tenOClock > 0, "the fixture's blocks are not on the day page");
        const int expected = tenOClock - task.start.time().secsTo(QTime(10, 0)) / 60;
        QVERIFY2(std::any_of(tops.begin(), tops.end(), [expected](int top) { return qAbs(top - expected) <= 2; }),
                 qPrintable(QStringLiteral("no block at %1 for %2").arg(expected).arg(task.start.toString(Qt::ISODate))));

        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("Week 20"), TourRun::Timeout).isEmpty());
        run.press(Way::Arrow);
        QVERIFY(!x.waitForWindow(QStringLiteral("2026 May"), TourRun::Timeout).isEmpty());
        check(run.leave({calendar}, Way::Escape, QStringLiteral("slot-road")));
    }
};

QTEST_GUILESS_MAIN(TourSlotProgramTest)
#include "tourslotprogramtest.moc"
