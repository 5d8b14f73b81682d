// What taps on the time chooser pick: the rows, the quick buttons, the texts they send and
// the day row that follows the selected month.
#include "LogCapture.h"
#include "TimeChooserFixture.h"

#include <QSignalSpy>

using namespace TimeChooserFixture;

namespace {

// Taps the chooser's buttons as a user would and checks the texts and signals sent, the start and
// end that result, and which buttons are checked or shown afterwards. init() gives each data row a
// shown Host on Wednesday 16 December 2026 with Monday weeks, so the expected weeks and months can
// be counted from that day. Row buttons go through tap(), which also runs the queued scrolls,
// while the quick buttons get mouse clicks. textsOf() turns the recorded timeStringChanged calls
// into a list, so that one comparison covers number, order and wording.
QStringList textsOf(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& call : spy)
        texts << call.at(0).toString();
    return texts;
}

} // namespace

class TimeChooserSelectionTest : public QObject
{
    Q_OBJECT

    Host* host = nullptr;

    // Looks the button up by its object name. The warning puts the missing name into the test log,
    // where a failed check in tap() would only show the variable.
    TavixButton* button(const QString& name) const
    {
        TavixButton* found = host->button(name);
        if (!found)
            qWarning() << "no button" << name;
        return found;
    }

    // Taps a row button and lets the row scrolls it asks for end.
    void tap(const QString& name)
    {
        TavixButton* target = button(name);
        QVERIFY(target);
        // The click needs no mouse position, so a button scrolled out of sight can be tapped too.
        target->click();
        Host::runQueued();
    }

private slots:
    void initTestCase() { prepareProgram(); }

    void init()
    {
        Config::instance()->weekStartsWith = true;
        setToday(QDate(2026, 12, 16)); // a Wednesday
        host = new Host;
        QVERIFY(host->showExposed());
        // From here on taps move start and end together, as the expected columns below show, until
        // a test chooses another state.
        host->chooser->resetEditing(false);
    }

    void cleanup()
    {
        delete host;
        host = nullptr;
    }

    void shouldBuildTheTextOfEachPick_data()
    {
        QTest::addColumn<QStringList>("taps");
        // Holds one text for each accepted tap. A list shorter than the taps means that the last
        // ones are refused.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // A day alone means the whole day, from its beginning to 23:59.
        QTest::newRow("day") << QStringList{"2026/12/16"} << QStringList{"Dec 16"} << at(2026, 12, 16)
                             << at(2026, 12, 16, 23, 59);
        // An hour turns the span into a single moment: start and end both become 8:00. The text is
        // built anew with each tap instead of sending just the added part.
        QTest::newRow("day, hour") << QStringList{"2026/12/16", "8h"} << QStringList{"Dec 16", "Dec 16 8h"}
                                   << at(2026, 12, 16, 8) << at(2026, 12, 16, 8);
        // The button is named "5m", but the minute is padded in the text: 8:05.
        QTest::newRow("day, hour, minute")
            << QStringList{"2026/12/16", "8h", "5m"} << QStringList{"Dec 16", "Dec 16 8h", "Dec 16 8:05"}
            << at(2026, 12, 16, 8, 5) << at(2026, 12, 16, 8, 5);
        QTest::newRow("minute 30") << QStringList{"2026/12/16", "8h", "30m"}
                                   << QStringList{"Dec 16", "Dec 16 8h", "Dec 16 8:30"} << at(2026, 12, 16, 8, 30)
                                   << at(2026, 12, 16, 8, 30);
        // A second tap on the same day sends its text again and keeps the pick; it does not switch
        // it off.
        QTest::newRow("same day twice") << QStringList{"2026/12/16", "2026/12/16"} << QStringList{"Dec 16", "Dec 16"}
                                        << at(2026, 12, 16) << at(2026, 12, 16, 23, 59);
        // The end is the last minute of the month's last day, here the 28th.
        QTest::newRow("month") << QStringList{"2027/2"} << QStringList{"February"} << at(2027, 2, 1)
                               << at(2027, 2, 28, 23, 59);
        QTest::newRow("week") << QStringList{"2026/12/w51"} << QStringList{"2026. w51"} << at(2026, 12, 14)
                              << at(2026, 12, 20, 23, 59);
        // A clock time needs one picked day: an hour after a month or a week is refused.
        QTest::newRow("hour after month") << QStringList{"2027/2", "8h"} << QStringList{"February"}
                                          << at(2027, 2, 1) << at(2027, 2, 28, 23, 59);
        QTest::newRow("hour after week") << QStringList{"2026/12/w51", "8h"} << QStringList{"2026. w51"}
                                         << at(2026, 12, 14) << at(2026, 12, 20, 23, 59);
        // Minutes need a picked hour just as hours need a picked day, so this tap changes nothing
        // and sends no text.
        QTest::newRow("minute without hour") << QStringList{"2026/12/16", "5m"} << QStringList{"Dec 16"}
                                             << at(2026, 12, 16) << at(2026, 12, 16, 23, 59);
    }

    void shouldBuildTheTextOfEachPick()
    {
        QFETCH(QStringList, taps);
        QFETCH(QStringList, texts);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        QSignalSpy times(host->chooser, &TimeChooser::timeChanged);
        for (const QString& name : taps)
            tap(name);
        QCOMPARE(textsOf(strings), texts);
        // Each accepted tap sends timeChanged once, together with its text. The same count then
        // splits the list: for "2027/2", "8h" with one text, mid(1) leaves "8h" as the refused
        // tap.
        QCOMPARE(times.count(), texts.count());
        QCOMPARE(host->chooser->startDateTime(), start);
        QCOMPARE(host->chooser->endDateTime(), end);
        // A refused tap leaves its button unchecked.
        for (const QString& name : taps.mid(texts.count()))
            QVERIFY(!button(name)->isChecked());
    }

    void shouldCheckTheDaysOfAPickedWeek()
    {
        tap(QStringLiteral("2026/12/w51"));
        // The day checks may follow the tap later, hence the retrying comparison. The week's seven
        // days, its own button and the month are expected, in row order.
        QTRY_COMPARE(host->checkedNames(),
                     (QStringList{"2026/12", "2026/12/w51", "2026/12/14", "2026/12/15", "2026/12/16", "2026/12/17",
                                  "2026/12/18", "2026/12/19", "2026/12/20"}));
    }

    void shouldCheckTheWeeksOfAPickedMonth()
    {
        tap(QStringLiteral("2027/2"));
        // February 2027 begins on a Monday and has 28 days, so it is exactly weeks 5 to 8. A
        // picked month checks its weeks but not its days.
        QTRY_COMPARE(host->checkedNames(), (QStringList{"2027/2", "2027/2/w5", "2027/2/w6", "2027/2/w7", "2027/2/w8"}));
    }

    void shouldCheckMonthAndWeekOfAPickedDay()
    {
        tap(QStringLiteral("2026/12/30"));
        // With Monday weeks the button is named after the Monday, 28 December, so week 53 stays
        // under 2026/12 although it ends in January.
        QTRY_COMPARE(host->checkedNames(), (QStringList{"2026/12", "2026/12/w53", "2026/12/30"}));
    }

    void shouldGiveTheDayRowTheWeeksOfTheMonth_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("count");
        // The row holds whole weeks, from the one with the month's first day to the one with the
        // next month's first day. February 2027 fills four weeks exactly, yet 1 March brings in a
        // fifth, so 35 days.
        QTest::newRow("starts on a Monday") << "2027/2" << "2027/2/1" << "2027/3/7" << 35;
        // 1 August 2027 is the last day of its week, so six days of July come first. With 1
        // September in the last week that makes six weeks, 42 days.
        QTest::newRow("starts on a Sunday") << "2027/8" << "2027/7/26" << "2027/9/5" << 42;
        QTest::newRow("last reachable month") << "2028/11" << "2028/10/30" << "2028/12/3" << 35;
        QTest::newRow("previous month") << "2026/11" << "2026/10/26" << "2026/12/6" << 42;
    }

    void shouldGiveTheDayRowTheWeeksOfTheMonth()
    {
        QFETCH(QString, month);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, count);
        tap(month);
        const QStringList days = host->shownNames("dayContents");
        QCOMPARE(days.size(), count);
        QCOMPARE(days.first(), first);
        QCOMPARE(days.last(), last);
    }

    void shouldEndTheDayRowAtTheLastReachableDay()
    {
        // Shown on 16 December 2026, the chooser reaches 31 December 2028.
        tap(QStringLiteral("2028/11/w48"));
        // December 2028 starts on a Friday, so its row begins on Monday 27 November. 31 December
        // is a Sunday and the end of the reach, so the week of 1 January is not added here, unlike
        // after other months.
        tap(QStringLiteral("2028/12/w52"));
        const QStringList days = host->shownNames("dayContents");
        QCOMPARE(days.first(), QStringLiteral("2028/11/27"));
        QCOMPARE(days.last(), QStringLiteral("2028/12/31"));
        QCOMPARE(host->chooser->endDateTime(), at(2028, 12, 31, 23, 59));
    }

    void shouldShowTheDaysOfTheSelectedMonth_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QDateTime>("given");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        const int from = int(TimeChooser::FromEditing);
        QTest::newRow("this month") << from << at(2026, 12, 16, 10) << "2026/11/30" << "2027/1/3";
        QTest::newRow("a month back") << from << at(2026, 11, 10, 10) << "2026/10/26" << "2026/12/6";
        QTest::newRow("two months back") << from << at(2026, 10, 14, 10) << "2026/9/28" << "2026/11/1";
        QTest::newRow("three months back") << from << at(2026, 9, 3, 10) << "2026/8/31" << "2026/10/4";
        // The start is 13 October here, but the day row still begins with the month's first week.
        // Editing the end does not cut the days before the start out of this row.
        QTest::newRow("end, two months back")
            << int(TimeChooser::ToEditing) << at(2026, 10, 14, 10) << "2026/9/28" << "2026/11/1";
    }

    void shouldShowTheDaysOfTheSelectedMonth()
    {
        QFETCH(int, state);
        QFETCH(QDateTime, given);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Both ends go to the day before, so the given date is a valid end as well and differs
        // from what was stored.
        host->chooser->setStartDateTime(given.addDays(-1));
        host->chooser->setEndDateTime(given.addDays(-1));
        host->chooser->setState(TimeChooser::State(state));
        host->chooser->selectDateTime(given);
        const QStringList shown = host->shownNames("dayContents");
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first(), first);
        QCOMPARE(shown.last(), last);
        // The row is made of whole weeks, whichever month it is for.
        QCOMPARE(shown.size() % 7, 0);
        QVERIFY(shown.contains(QStringLiteral("%1/%2/%3").arg(given.date().year()).arg(given.date().month())
                                   .arg(given.date().day())));
    }

    void shouldPickTodayAfterTheRowWasBuiltForAnotherMonth()
    {
        // Picking is the user's own business: the log keeps none of it.
        LogCapture log;
        // January's row, then December's: the names of January's days are gone.
        tap(QStringLiteral("2027/1"));
        tap(QStringLiteral("2026/12"));
        // A day of January picked from December's row, and the chooser stays open into it.
        tap(QStringLiteral("2027/1/2"));
        // December's row ends on 3 January, so there is no button for the 20th yet. The quick
        // button has to bring the day row to January before it can check the day.
        setToday(QDate(2027, 1, 20));
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        QTest::mouseClick(host->quick("todayButton"), Qt::LeftButton);
        QCOMPARE(host->chooser->startDateTime(), at(2027, 1, 20));
        // The quick button first picks the day like a tap, which sends "Jan 20", and then sends
        // its own word. The last text is the one that stays with the owner.
        QCOMPARE(textsOf(strings), (QStringList{"Jan 20", "Today"}));
        QVERIFY(host->quick("todayButton")->isChecked());
        QVERIFY(button(QStringLiteral("2027/1/20"))->isChecked());
        // The label must belong to the new day, number and weekday, and not be left over from a
        // day shown in that place before.
        QCOMPARE(button(QStringLiteral("2027/1/20"))->text(), QStringLiteral("20\nWed"));
        QCOMPARE(log.plainLines().filter(QStringLiteral("INFO")), QStringList());
    }

    void shouldPickTomorrowOverTheTurnOfTheYear()
    {
        // The date changes after the chooser was shown, so the quick button has to work from the
        // date at the time of the tap.
        setToday(QDate(2026, 12, 31));
        QTest::mouseClick(host->quick("tomorrowButton"), Qt::LeftButton);
        QCOMPARE(host->chooser->startDateTime(), at(2027, 1, 1));
        // 1 January 2027 is a Friday, so January's row begins on Monday 28 December.
        QCOMPARE(host->shownNames("dayContents").first(), QStringLiteral("2026/12/28"));
        QVERIFY(button(QStringLiteral("2027/1/1"))->isChecked());
        QVERIFY(host->quick("tomorrowButton")->isChecked());
    }

    void shouldTellTheClockTimeAfterToday()
    {
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        QTest::mouseClick(host->quick("todayButton"), Qt::LeftButton);
        QVERIFY(host->quick("todayButton")->isChecked());
        tap(QStringLiteral("8h"));
        // After the quick pick the hour is added to the word, "Today 8h", and not to the date as
        // after a tap in the day row.
        QCOMPARE(textsOf(strings), (QStringList{"Dec 16", "Today", "Today 8h"}));
        QCOMPARE(host->chooser->startDateTime(), at(2026, 12, 16, 8));
    }

    void shouldPickThisWeek_data()
    {
        QTest::addColumn<bool>("mondayWeeks");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("Monday weeks") << true << QDate(2026, 12, 16) << "2026/12/w51"
                                      << "2026. w51" << at(2026, 12, 14) << at(2026, 12, 20, 23, 59);
        // The week button is named after the Sunday that ends the ISO week.
        QTest::newRow("Sunday weeks over the year") << false << QDate(2026, 12, 30) << "2027/1/w53"
                                                    << "2026. w53" << at(2026, 12, 28) << at(2027, 1, 3, 23, 59);
        // The pick runs from Monday 29 March to Sunday 4 April even with Sunday weeks. That
        // setting changes the button's name, not the days that are picked.
        QTest::newRow("Sunday weeks over a month") << false << QDate(2027, 3, 31) << "2027/4/w13"
                                                   << "2027. w13" << at(2027, 3, 29) << at(2027, 4, 4, 23, 59);
    }

    void shouldPickThisWeek()
    {
        QFETCH(bool, mondayWeeks);
        QFETCH(QDate, today);
        QFETCH(QString, week);
        QFETCH(QString, text);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // The week setting and the date differ for each data row, so the host from init() is
        // replaced by one built after both are set.
        delete host;
        Config::instance()->weekStartsWith = mondayWeeks;
        setToday(today);
        host = new Host;
        QVERIFY(host->showExposed());
        host->chooser->resetEditing(false);
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        QTest::mouseClick(host->quick("thisWeekButton"), Qt::LeftButton);
        // As with the day buttons, the week's own text comes first and the quick button's words
        // second.
        QCOMPARE(textsOf(strings), (QStringList{text, "This week"}));
        QVERIFY(button(week)->isChecked());
        QVERIFY(host->quick("thisWeekButton")->isChecked());
        QCOMPARE(host->chooser->startDateTime(), start);
        QCOMPARE(host->chooser->endDateTime(), end);
    }

    void shouldPickNextWeek()
    {
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        QTest::mouseClick(host->quick("nextWeekButton"), Qt::LeftButton);
        QCOMPARE(textsOf(strings), (QStringList{"2026. w52", "Next week"}));
        QVERIFY(host->quick("nextWeekButton")->isChecked());
        // A second tap keeps it checked.
        QTest::mouseClick(host->quick("nextWeekButton"), Qt::LeftButton);
        QVERIFY(host->quick("nextWeekButton")->isChecked());
        // The second tap must not move on by another week: the pick is still 21 to 27 December.
        QCOMPARE(host->chooser->startDateTime(), at(2026, 12, 21));
        QCOMPARE(host->chooser->endDateTime(), at(2026, 12, 27, 23, 59));
    }

    void shouldEditTheEndFromTheStart()
    {
        host->chooser->setStartDateTime(at(2026, 12, 16, 10, 30));
        host->chooser->setState(TimeChooser::ToEditing);
        tap(QStringLiteral("2026/12/w51"));
        // The week tap sets the end to its Sunday. The selected date becomes the 16th, the day of
        // the start, because the week's Monday, the 14th, lies before it.
        QCOMPARE(host->chooser->endDateTime(), at(2026, 12, 20, 23, 59));
        QCOMPARE(host->chooser->dateTime().date(), QDate(2026, 12, 16));
        tap(QStringLiteral("2026/12/16"));
        QCOMPARE(host->chooser->endDateTime(), at(2026, 12, 16, 23, 59));
        tap(QStringLiteral("10h"));
        // Hour 10 alone would give 10:00, before the start at 10:30, so the end is raised to the
        // start. Hour 12 lies after it and is taken as 12:00.
        QCOMPARE(host->chooser->endDateTime(), at(2026, 12, 16, 10, 30));
        tap(QStringLiteral("12h"));
        QCOMPARE(host->chooser->endDateTime(), at(2026, 12, 16, 12, 0));
        QCOMPARE(host->chooser->startDateTime(), at(2026, 12, 16, 10, 30));
    }

    void shouldEditTheEndOnTheNightTheClocksGoForward()
    {
        // 02:30 on 28 March 2027 does not exist in Berlin; it is the task's wall time.
        host->chooser->setStartDateTime(at(2027, 3, 28, 2, 30));
        host->chooser->setState(TimeChooser::ToEditing);
        host->chooser->selectDateTime(at(2027, 3, 28, 2, 45));
        // The rows begin at the start's own hour and minute, 2h and 30m, although the clocks skip
        // that hour.
        QCOMPARE(host->shownNames("hourContents").first(), QStringLiteral("2h"));
        QCOMPARE(host->shownNames("minContents").first(), QStringLiteral("30m"));
        tap(QStringLiteral("2027/3/w12"));
        QCOMPARE(host->chooser->endDateTime(), at(2027, 3, 28, 23, 59));
        // The week began on 22 March, but the date may not go before the start, so it stays on the
        // 28th.
        QCOMPARE(host->chooser->dateTime().date(), QDate(2027, 3, 28));
        const QDateTime start = host->chooser->startDateTime();
        // Date and wall time are compared on their own, so a start pushed by an hour to 3:30 would
        // be noticed.
        QCOMPARE(start.date(), QDate(2027, 3, 28));
        QCOMPARE(start.time(), QTime(2, 30));
    }

    void shouldOfferNoWeekThatEndsBeforeItStarts()
    {
        // The reach ends on 31 December 2028: no week may start after it.
        const QList<TavixButton*> weeks = host->rowButtons("weekContents");
        tap(weeks.last()->objectName());
        QVERIFY(host->chooser->startDateTime() <= host->chooser->endDateTime());
        // The last week must also leave the day row with days to pick from.
        QVERIFY(!host->shownNames("dayContents").isEmpty());
    }
};

// Each run builds one application and goes through the slots in the order they are declared.
QTEST_MAIN(TimeChooserSelectionTest)
#include "timechooserselectiontest.moc"
