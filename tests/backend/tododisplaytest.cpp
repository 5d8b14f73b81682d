/*
 * Checks the two texts a task shows: its time span in words relative to now, and its title built
 * from a format string and its fields. Both depend on the current moment, so the clock is fixed
 * before each row and cleared afterwards; a test that needs another moment fixes it again itself.
 * The tasks are built in memory, and the results are compared exactly, so double and trailing
 * blanks in the expected texts count.
 */
#include "Clock.h"
#include "Field.h"
#include "FieldType.h"
#include "Todo.h"

#include <QTest>

#include <memory>
#include <vector>

using namespace Tavix;

namespace {

// Gives plain clock readings; the task's own zone decides what they mean. Text that does not fit
// the pattern yields an invalid QDateTime, not an error.
QDateTime wallTime(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A task without a database and the fields it owns.
struct DisplayTask {
    Todo task{nullptr};
    std::vector<std::unique_ptr<Field>> fields;

    // Call order matters: fields of the same type are used up in the order they were added. Each
    // field keeps the address of this object's task, so the object must stay where it is; its
    // members and destructor rule out copying and moving.
    void addField(int type, const QString& value)
    {
        auto field = std::make_unique<Field>(nullptr);
        field->field_type_id = type;
        field->value = value;
        field->setTodo(&task);
        fields.push_back(std::move(field));
    }

    // Runs before the members are destroyed, so every field is detached while the task still
    // exists.
    ~DisplayTask()
    {
        for (auto& field : fields)
            field->setTodo(nullptr);
    }
};

} // namespace

// The device sits at +02:00 (see CMakeLists); now is Wednesday 16 March 2011, 10:00.
class TodoDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Clock::setFixed(QDateTime(QDate(2011, 3, 16), QTime(10, 0), Qt::LocalTime));
    }

    // Qt Test calls this after each row, even a failed one, so a moment fixed inside a test does
    // not last beyond it.
    void cleanup()
    {
        Clock::setFixed(QDateTime());
    }

    // A span from 00:00 on the first day to 23:59 on the last counts as a whole month, week or day
    // and shows no times. The year appears only where it differs from that of now.
    void shouldDescribeTheSpanRelativeToNow_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");
        const QString device = QStringLiteral("+02:00");
        QTest::newRow("end before start") << "2011-03-17 12:00" << "2011-03-16 12:00" << device << "Wrong dates";
        QTest::newRow("this month") << "2011-03-01 00:00" << "2011-03-31 23:59" << device << "This month";
        QTest::newRow("next month") << "2011-04-01 00:00" << "2011-04-30 23:59" << device << "Next month";
        QTest::newRow("last month") << "2011-02-01 00:00" << "2011-02-28 23:59" << device << "Last month";
        QTest::newRow("other month") << "2011-07-01 00:00" << "2011-07-31 23:59" << device << "July";
        QTest::newRow("month of next year") << "2012-01-01 00:00" << "2012-01-31 23:59" << device << "2012 January";
        QTest::newRow("this week") << "2011-03-14 00:00" << "2011-03-20 23:59" << device << "This week";
        QTest::newRow("next week") << "2011-03-21 00:00" << "2011-03-27 23:59" << device << "Next week";
        QTest::newRow("last week") << "2011-03-07 00:00" << "2011-03-13 23:59" << device << "Last week";
        // Week 1 of 2011 starts on Monday 3 January; 4 April is 91 days, or 13 weeks, later, hence
        // week 14.
        QTest::newRow("other week") << "2011-04-04 00:00" << "2011-04-10 23:59" << device << "Week 14";
        QTest::newRow("week of next year") << "2012-01-02 00:00" << "2012-01-08 23:59" << device << "2012 Week 1";
        QTest::newRow("today") << "2011-03-16 00:00" << "2011-03-16 23:59" << device << "Today";
        QTest::newRow("yesterday") << "2011-03-15 00:00" << "2011-03-15 23:59" << device << "Yesterday";
        QTest::newRow("tomorrow") << "2011-03-17 00:00" << "2011-03-17 23:59" << device << "Tomorrow";
        QTest::newRow("other day") << "2011-03-20 00:00" << "2011-03-20 23:59" << device << "Mar 20.";
        QTest::newRow("day of last year") << "2010-12-24 00:00" << "2010-12-24 23:59" << device << "2010 Dec 24.";
        QTest::newRow("moment today") << "2011-03-16 10:30" << "2011-03-16 10:30" << device << "Today 10:30";
        QTest::newRow("moment other day") << "2011-03-20 18:00" << "2011-03-20 18:00" << device << "Mar 20. 18:00";
        QTest::newRow("span today") << "2011-03-16 10:00" << "2011-03-16 12:00" << device << "Today 10:00 - 12:00";
        QTest::newRow("span to tomorrow") << "2011-03-16 10:00" << "2011-03-17 12:00" << device << "Today 10:00 - Tomorrow 12:00";
        // The end leaves out what it shares with the start: here the month, and for a span within
        // today the day as well.
        QTest::newRow("span in a month") << "2011-03-20 09:00" << "2011-03-22 17:00" << device << "Mar 20. 09:00 - 22. 17:00";
        QTest::newRow("span over months") << "2011-03-30 09:00" << "2011-04-02 17:00" << device << "Mar 30. 09:00 - Apr 2. 17:00";
        QTest::newRow("span over years") << "2011-12-30 09:00" << "2012-01-02 17:00" << device << "Dec 30. 09:00 - 2012 Jan 2. 17:00";
        // A start at midnight shows no time but keeps the blank before it, hence the two blanks.
        // An end at 23:59 likewise leaves a trailing blank.
        QTest::newRow("from midnight") << "2011-03-16 00:00" << "2011-03-16 12:00" << device << "Today  - 12:00";
        QTest::newRow("whole days") << "2011-03-16 00:00" << "2011-03-18 23:59" << device << "Today  - 18. ";
        QTest::newRow("to the end of today") << "2011-03-16 10:00" << "2011-03-16 23:59" << device << "Today 10:00 - Today ";
        QTest::newRow("to the end of a day") << "2011-03-20 10:00" << "2011-03-20 23:59" << device << "Mar 20. 10:00 - 20. ";
        QTest::newRow("no date") << "1990-01-01 00:00" << "1990-01-01 00:00" << device << "1990 Jan 1. 00:00";
        // The readings are not converted: 10:00 at +02:00 would be 13:30 at +05:30, yet 10:00 is
        // expected. The offset is added because it differs from the device's.
        QTest::newRow("other zone") << "2011-03-16 10:00" << "2011-03-16 12:00" << "+05:30" << "Today 10:00 - 12:00 +05:30";
    }

    void shouldDescribeTheSpanRelativeToNow()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        Todo task(nullptr);
        task.setTimeZone(zone);
        task.setStartDate(wallTime(start));
        task.setEndDate(wallTime(end));
        QCOMPARE(task.readableDate(), expected);
    }

    void shouldCarryTheYearOfASingleDayOfNextYear()
    {
        Todo task(nullptr);
        task.setStartDate(wallTime(QStringLiteral("2012-01-03 00:00")));
        task.setEndDate(wallTime(QStringLiteral("2012-01-03 23:59")));
        QCOMPARE(task.readableDate(), QStringLiteral("2012 Jan 3."));
    }

    void shouldNameAWeekStartingExactlyNowByItsNumber()
    {
        Clock::setFixed(QDateTime(QDate(2011, 3, 14), QTime(0, 0), Qt::LocalTime));
        Todo task(nullptr);
        task.setStartDate(wallTime(QStringLiteral("2011-03-14 00:00")));
        task.setEndDate(wallTime(QStringLiteral("2011-03-20 23:59")));
        QCOMPARE(task.readableDate(), QStringLiteral("Week 11"));
    }

    // A task's wall times belong to its own zone: a time that the device's zone skips (the
    // spring gap of Europe/Berlin, 02:00 to 03:00 on 29 March 2026) still reads as it is.
    void shouldShowWallTimesThatTheDevicesZoneSkips()
    {
        const QByteArray deviceZone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        Clock::setFixed(QDateTime(QDate(2026, 3, 29), QTime(10, 0), Qt::UTC));
        Todo task(nullptr);
        task.time_zone = QStringLiteral("+05:00");
        // 21:30 UTC plus five hours is 02:30 on 29 March, inside the hour Berlin skips. Now is
        // 15:00 in the task's zone on that same date, hence Today.
        task.start_date = QDateTime(QDate(2026, 3, 28), QTime(21, 30), Qt::UTC);
        task.end_date = task.start_date.addSecs(3600);
        const QString text = task.readableDate();
        // The zone belongs to the whole process, and a failed QCOMPARE returns at once, so it is
        // restored before comparing. tzset makes the C library read the variable again.
        qputenv("TZ", deviceZone);
        tzset();
        QCOMPARE(text, QStringLiteral("Today 02:30 - 03:30 +05:00"));
    }

    void shouldBuildTheTitleFromFields_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("action, contact, date") << "%0% %1% %-1%" << "Call John Today 10:00 - 12:00";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no placeholder") << "Buy milk" << "Buy milk";
        QTest::newRow("one blank") << " " << " ";
        QTest::newRow("two blanks stay") << "%0%  %1%" << "Call  John";
        // Only two fields have type 2, so the third placeholder becomes empty.
        QTest::newRow("repeated type takes the next field") << "%2% and %2% and %2%" << "A and B and ";
        QTest::newRow("missing type") << "%7% x" << " x";
        QTest::newRow("adjacent placeholders") << "%1%%0%" << "John";
        // A word with a placeholder is replaced as a whole by the first one's value; the x and y
        // are dropped.
        QTest::newRow("text around a placeholder") << "x%1%y" << "John";
        QTest::newRow("negative type without field") << "%-2%" << "";
        // The number overflows and reads as 0, which uses up Call and leaves nothing for %0%.
        QTest::newRow("over-long number counts as type 0") << "%99999999999% %0%" << "Call ";
        QTest::newRow("a dash without digits is text") << "%-%1%" << "John";
        QTest::newRow("only ASCII digits number a type") << QString::fromUtf8("%\uFF11% \u00FC") << QString::fromUtf8("%\uFF11% \u00FC");
        QTest::newRow("first placeholder of a word") << QString::fromUtf8("\u00E4%2%\u00F6%1%") << "A";
        QTest::newRow("escaped percent signs are text") << "100%% %%1%% %%-1%% %%%0%" << "100% %1% %-1% Call";
        // %_ gives a blank that does not end the word, so Buy and cake are both kept.
        QTest::newRow("escaped blanks join a field's words") << "%0% Buy%_cake%_" << "Call Buy cake ";
        QTest::newRow("a lone percent reads as itself") << "100% %_x %y" << "100%  x %y";
        QTest::newRow("date twice") << "%-1% %-1%" << "Today 10:00 - 12:00 Today 10:00 - 12:00";
    }

    void shouldBuildTheTitleFromFields()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        DisplayTask display;
        display.task.setStartDate(wallTime(QStringLiteral("2011-03-16 10:00")));
        display.task.setEndDate(wallTime(QStringLiteral("2011-03-16 12:00")));
        display.addField(0, QStringLiteral("Call"));
        display.addField(1, QStringLiteral("John"));
        display.addField(2, QStringLiteral("A"));
        display.addField(2, QStringLiteral("B"));
        display.task.format_string = format;
        QCOMPARE(display.task.readableFormatString(), expected);
    }
};

QTEST_GUILESS_MAIN(TodoDisplayTest)
#include "tododisplaytest.moc"
