// Dates put into the time chooser by its owner: shown in every row that has a button for
// them, and never changed by being shown; and what each show of the chooser resets.
#include "TimeChooserFixture.h"

#include <QSignalSpy>

using namespace TimeChooserFixture;

// Puts dates into a TimeChooser the way its owner does and checks what comes back: the checked
// buttons, the signals, the stored start and end, and the places the rows scroll to. QTest runs
// init() and cleanup() around each data row, so each one gets its own Host with the clock set to
// 16 December 2026, 14:20. A typical test shows the host, sets the stored dates and the state,
// attaches its spies and only then calls selectDateTime(). Scroll places are read after the queued
// work has run, since the rows move later than the call that asks for it.
class TimeChooserOutsideTest : public QObject
{
    Q_OBJECT

    Host* host = nullptr;

    // Can be called again within a test: the earlier host is deleted first, and deleting a null
    // one does nothing. The week setting goes in before the new Host is built, so whatever is read
    // from it during building is already the new value.
    void makeHost(bool mondayWeeks)
    {
        delete host;
        Config::instance()->weekStartsWith = mondayWeeks;
        host = new Host;
    }

private slots:
    void initTestCase() { prepareProgram(); }

    void init()
    {
        // The clock is set before the host is built, so the rows cannot start out from the real
        // date of the machine.
        setToday(QDate(2026, 12, 16), QTime(14, 20));
        makeHost(true);
    }

    void cleanup()
    {
        delete host;
        // makeHost() deletes whatever host points to, so a pointer left standing here would be
        // deleted a second time by the next init().
        host = nullptr;
    }

    void shouldShowAGivenDateInEveryRow_data()
    {
        QTest::addColumn<bool>("mondayWeeks");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("dateOnly");
        QTest::addColumn<QDateTime>("given");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // The test stores this same value as both start and end. Where a row below expects it
        // back, that side has to be left alone by the selection.
        const QDateTime before = at(2026, 12, 1, 9); // what the owner set
        const QStringList wednesday{"2026/12", "2026/12/w51", "2026/12/16"};
        QTest::newRow("start") << true << int(TimeChooser::FromEditing) << false << at(2026, 12, 16, 10, 30)
                               << wednesday + QStringList{"10h", "30m"} << "Dec 16 10:30"
                               << at(2026, 12, 16, 10, 30) << before;
        // Minute 23 has no button, so the checks and the text stop at the hour, "Dec 16 10h". The
        // stored start still has to be 10:23 and not be rounded to a button.
        QTest::newRow("minute between buttons")
            << true << int(TimeChooser::FromEditing) << false << at(2026, 12, 16, 10, 23)
            << wednesday + QStringList{"10h"} << "Dec 16 10h" << at(2026, 12, 16, 10, 23) << before;
        // 23:59 is also the end that a tap on a whole day gives. Put in from outside it is shown
        // as hour 23, and the minute stays in the stored end.
        QTest::newRow("end at 23:59") << true << int(TimeChooser::ToEditing) << false << at(2026, 12, 16, 23, 59)
                                      << wednesday + QStringList{"23h"} << "Dec 16 23h" << before
                                      << at(2026, 12, 16, 23, 59);
        QTest::newRow("end between buttons")
            << true << int(TimeChooser::ToEditing) << false << at(2026, 12, 16, 10, 23)
            << wednesday + QStringList{"10h"} << "Dec 16 10h" << before << at(2026, 12, 16, 10, 23);
        // With a single date to edit, both ends follow the selection, so neither of them keeps the
        // value from before.
        QTest::newRow("one date") << true << int(TimeChooser::OnlyFromEditing) << false << at(2026, 12, 16, 10, 30)
                                  << wednesday + QStringList{"10h", "30m"} << "Dec 16 10:30"
                                  << at(2026, 12, 16, 10, 30) << at(2026, 12, 16, 10, 30);
        // The start loses its clock time, while dateTime() must still give back the 10:30 that was
        // put in, as the last check of the test demands.
        QTest::newRow("date only") << true << int(TimeChooser::FromEditing) << true << at(2026, 12, 16, 10, 30)
                                   << wednesday << "Dec 16" << at(2026, 12, 16) << before;
        // A past month shows all its days, so the given one is checked too; the week row
        // begins with this month's weeks.
        QTest::newRow("past month") << true << int(TimeChooser::FromEditing) << false << at(2026, 11, 10, 10, 30)
                                    << QStringList{"2026/11", "2026/11/10", "10h", "30m"}
                                    << "Nov 10 10:30" << at(2026, 11, 10, 10, 30) << before;
        // 30 December 2026 lies in ISO week 53, which runs from 28 December to 3 January. With
        // Sunday weeks the button takes year and month from that last Sunday, so the week row says
        // 2027/1 while the month row says 2026/12.
        QTest::newRow("Sunday weeks over the year")
            << false << int(TimeChooser::FromEditing) << false << at(2026, 12, 30, 10, 30)
            << QStringList{"2026/12", "2027/1/w53", "2026/12/30", "10h", "30m"} << "Dec 30 10:30"
            << at(2026, 12, 30, 10, 30) << before;
        // The week of 31 March 2027 ends on Sunday 4 April, hence 2027/4/w13 under the month
        // 2027/3. Minute 0 has a button of its own, so the text is "8:00" and not "8h".
        QTest::newRow("Sunday weeks over a month")
            << false << int(TimeChooser::FromEditing) << false << at(2027, 3, 31, 8, 0)
            << QStringList{"2027/3", "2027/4/w13", "2027/3/31", "8h", "0m"} << "Mar 31 8:00"
            << at(2027, 3, 31, 8, 0) << before;
    }

    void shouldShowAGivenDateInEveryRow()
    {
        QFETCH(bool, mondayWeeks);
        QFETCH(int, state);
        QFETCH(bool, dateOnly);
        QFETCH(QDateTime, given);
        QFETCH(QStringList, checked);
        QFETCH(QString, text);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // Replaces the host from init(), which was built for Monday weeks.
        makeHost(mondayWeeks);
        host->chooser->setDateOnly(dateOnly);
        QVERIFY(host->showExposed());
        // Both ends get a value different from the given date, so a selection that writes to the
        // wrong end shows up in the last checks.
        host->chooser->setStartDateTime(at(2026, 12, 1, 9));
        host->chooser->setEndDateTime(at(2026, 12, 1, 9));
        host->chooser->setState(TimeChooser::State(state));
        // The spies are attached after the setup calls, so what they count comes from
        // selectDateTime() alone.
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        QSignalSpy times(host->chooser, &TimeChooser::timeChanged);
        host->chooser->selectDateTime(given);
        QCOMPARE(host->checkedNames(), checked);
        QCOMPARE(strings.count(), 1);
        QCOMPARE(strings.at(0).at(0).toString(), text);
        // Showing a date sends its text but reports no change. A tap sends both signals, and an
        // owner that stores on timeChanged would otherwise write back a date that it had just put
        // in itself.
        QCOMPARE(times.count(), 0);
        QCOMPARE(host->chooser->startDateTime(), start);
        QCOMPARE(host->chooser->endDateTime(), end);
        QCOMPARE(host->chooser->dateTime(), given);
    }

    // No row has a button for 1990. The date is still stored as the start, but nothing gets
    // checked and no text is sent.
    void shouldKeepADateBeyondTheRows()
    {
        QVERIFY(host->showExposed());
        host->chooser->setState(TimeChooser::FromEditing);
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        host->chooser->selectDateTime(at(1990, 1, 1));
        QCOMPARE(host->chooser->startDateTime(), at(1990, 1, 1));
        QVERIFY(host->checkedNames().isEmpty());
        QCOMPARE(strings.count(), 0);
    }

    void shouldBringEachRowToTheGivenDate()
    {
        QVERIFY(host->showExposed());
        host->chooser->setState(TimeChooser::FromEditing);
        host->chooser->selectDateTime(at(2027, 1, 20, 10, 30));
        // The rows scroll from queued calls, so the bars would still hold their old values without
        // this.
        Host::runQueued();
        // A bar value equal to the button's x puts that button at the left edge of its row. The
        // date is chosen early enough in each row that the end of the bar does not get in the way.
        QCOMPARE(host->row("monthArea")->horizontalScrollBar()->value(), host->button("2027/1")->x());
        QCOMPARE(host->row("weekArea")->horizontalScrollBar()->value(), host->button("2027/1/w3")->x());
        QCOMPARE(host->row("dayArea")->horizontalScrollBar()->value(), host->button("2027/1/20")->x());
    }

    // While the end is edited, the month and week rows begin at the start's own: 10 March 2027
    // lies in week 10, so nothing before 2027/3 and w10 is offered.
    void shouldOfferTheEndFromTheStartOn()
    {
        QVERIFY(host->showExposed());
        host->chooser->setStartDateTime(at(2027, 3, 10, 9));
        host->chooser->setState(TimeChooser::ToEditing);
        host->chooser->selectDateTime(at(2027, 3, 12, 18));
        QCOMPARE(host->shownNames("monthContents").first(), QStringLiteral("2027/3"));
        QCOMPARE(host->shownNames("weekContents").first(), QStringLiteral("2027/3/w10"));
        QCOMPARE(host->chooser->endDateTime(), at(2027, 3, 12, 18));
        // The limit belongs to editing the end. Back at the start and with the selection cleared,
        // the rows begin again at the previous month and at this month's first week, the one of 30
        // November.
        host->chooser->setState(TimeChooser::FromEditing);
        host->chooser->clearSelection();
        QCOMPARE(host->shownNames("monthContents").first(), QStringLiteral("2026/11"));
        QCOMPARE(host->shownNames("weekContents").first(), QStringLiteral("2026/11/w49"));
    }

    void shouldScrollTheRowsToNowForATaskWithoutADate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("week");
        QTest::newRow("16 December") << QDate(2026, 12, 16) << "2026/12/w51";
        // The week of 2 December started on 30 November, in the month before.
        QTest::newRow("2 December") << QDate(2026, 12, 2) << "2026/11/w49";
    }

    void shouldScrollTheRowsToNowForATaskWithoutADate()
    {
        QFETCH(QDate, today);
        QFETCH(QString, week);
        setToday(today, QTime(14, 20));
        // 1 January 1990 as the start stands for a task without a date. The rows then go to the
        // present day and hour, but nothing is checked and no text is sent.
        host->chooser->setStartDateTime(at(1990, 1, 1));
        QSignalSpy showed(host->chooser, &TimeChooser::showed);
        QSignalSpy strings(host->chooser, &TimeChooser::timeStringChanged);
        QVERIFY(host->showExposed());
        Host::runQueued();
        QCOMPARE(showed.count(), 1);
        QCOMPARE(strings.count(), 0);
        QVERIFY(host->checkedNames().isEmpty());
        QScrollBar* weeks = host->row("weekArea")->horizontalScrollBar();
        // A bar cannot go past its maximum, so a button near the end of the row stays right of the
        // left edge. The smaller of the two values is where the row can really stand.
        QCOMPARE(weeks->value(), qMin(host->button(week)->x(), weeks->maximum()));
        QScrollBar* hours = host->row("hourArea")->horizontalScrollBar();
        QCOMPARE(hours->value(), qMin(host->button("14h")->x(), hours->maximum()));
        // Guards the comparison above: in a row that was not laid out yet, x and maximum could
        // both be 0 and would match without any scroll.
        QVERIFY(hours->value() > 0);
        QScrollBar* days = host->row("dayArea")->horizontalScrollBar();
        // Button names carry no leading zeros, so 2 December is "2026/12/2".
        const QString day = QStringLiteral("%1/%2/%3").arg(today.year()).arg(today.month()).arg(today.day());
        QCOMPARE(days->value(), qMin(host->button(day)->x(), days->maximum()));
    }

    // A start that was not set at all is different from the 1990 one: the rows stay at their
    // beginning instead of going to the present hour and week.
    void shouldNotScrollForAStartNeverSet()
    {
        QVERIFY(host->showExposed());
        Host::runQueued();
        QCOMPARE(host->row("hourArea")->horizontalScrollBar()->value(), 0);
        QCOMPARE(host->row("weekArea")->horizontalScrollBar()->value(), 0);
    }

    void shouldStartEachShowFromToday()
    {
        QVERIFY(host->showExposed());
        host->button("2027/2")->click();
        host->hide();
        // Hiding drops the checks but leaves the tapped month's first day as the date. It is the
        // next show that goes back to today and gives the day row December's weeks, from Monday 30
        // November on.
        QCOMPARE(host->chooser->dateTime().date(), QDate(2027, 2, 1));
        QVERIFY(host->checkedNames().isEmpty());
        host->show();
        QCOMPARE(host->chooser->dateTime().date(), QDate(2026, 12, 16));
        QCOMPARE(host->shownNames("dayContents").first(), QStringLiteral("2026/11/30"));
    }

    // Each opening shows the selected day and hour (now, for a task without a date) at the
    // left of their rows, whatever the rows showed before: never shown, shown again after
    // a scroll or a tap, after the window was resized. The same tap picks the same value.
    void shouldOpenTheRowsAtTheSamePlaceEachTime_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("hour");
        QTest::newRow("selected date") << at(2026, 12, 17, 1, 55) << "2026/12/17" << "1h";
        // Chosen near the end of both rows, where the row may run out before the button can reach
        // the left edge.
        QTest::newRow("selected late in the row") << at(2026, 12, 30, 21, 0) << "2026/12/30" << "21h";
        QTest::newRow("no date: now") << at(1990, 1, 1) << "2026/12/16" << "14h";
    }

    void shouldOpenTheRowsAtTheSamePlaceEachTime()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, day);
        QFETCH(QString, hour);
        const bool noDate = start.date().year() == 1990;
        QMap<QString, int> firstPlace;
        // Opening 0 sets the reference. Opening 2 follows bars that were moved by hand, opening 3
        // a taller window as well, and opening 4 moved bars and the return to the first height.
        // The width stays 800, so places across the row must not change.
        for (int opening = 0; opening < 5; ++opening) {
            if (opening == 3)
                host->resize(800, 300);
            if (opening == 4)
                host->resize(800, 253);
            // The order is the owner's: both dates before the show, then the reset of the editing,
            // then the selection if there is a date.
            host->chooser->setStartDateTime(start);
            host->chooser->setEndDateTime(start);
            QVERIFY(host->showExposed());
            host->chooser->resetEditing(noDate);
            if (!noDate)
                host->chooser->selectDateTime(start);
            // Runs the queued scrolls and layout updates; the short wait gives a late one the
            // chance to move the rows before they are measured.
            QCoreApplication::processEvents();
            QTest::qWait(20);

            for (const char* rowName : {"dayArea", "hourArea"}) {
                TavixScrollArea_TimeChooser* row = host->row(rowName);
                TavixButton* wanted = host->button(rowName == QByteArray("dayArea") ? day : hour);
                QVERIFY(wanted);
                // The button stands where the scroll bar says, and at the row's left
                // unless the row ends before it.
                QCOMPARE(row->widget()->x(), -row->horizontalScrollBar()->value());
                const int place = wanted->mapTo(row->viewport(), QPoint(0, 0)).x();
                const int contentsRight = row->widget()->width() - row->horizontalScrollBar()->value();
                // The wanted place is 0 unless the contents end first. Say the viewport is 700
                // wide and the contents 2000. A button at 400 reaches place 0. One at 1800 stops
                // at bar value 1300, so its place is 500, and 700 - (700 - 500) gives the same
                // 500.
                QCOMPARE(place, qMax(0, row->viewport()->width() - (contentsRight - place)));
                if (opening == 0)
                    firstPlace.insert(rowName, place);
                QCOMPARE(place, firstPlace.value(rowName));
            }

            // The same taps: the middle of the selected day and hour as they stood at
            // the first opening.
            QScrollBar* outer = host->outer()->verticalScrollBar();
            // Sends a real mouse click to the window at the place noted in the first opening, so a
            // row that stands elsewhere this time gets the wrong button hit. The outer area is
            // first scrolled down to the row, which may lie below the visible part.
            auto tapRow = [&](const char* rowName) {
                TavixScrollArea_TimeChooser* row = host->row(rowName);
                outer->setValue(row->y());
                QCoreApplication::processEvents();
                const QPoint inRow(firstPlace.value(rowName) + 20, row->viewport()->height() / 2);
                QTest::mouseClick(host->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  row->viewport()->mapTo(host, inRow));
                QTRY_VERIFY(host->checkedNames().contains(rowName == QByteArray("dayArea") ? day : hour));
                // Let the outer area's scroll to the tapped row end.
                QTest::qWait(250);
            };
            tapRow("dayArea");
            tapRow("hourArea");
            QCOMPARE(host->chooser->dateTime().date(), QDate::fromString(day, "yyyy/M/d"));
            // Cuts the "h" off the button name, so "14h" gives 14.
            QCOMPARE(host->chooser->dateTime().time().hour(), hour.chopped(1).toInt());
            // A sideways scroll left behind must not move the next opening either.
            if (opening % 2 == 1) {
                host->row("hourArea")->horizontalScrollBar()->setValue(137);
                host->row("dayArea")->horizontalScrollBar()->setValue(61);
            }
            // Without hiding, the next round would not be an opening.
            host->hide();
        }
    }

    // The state is set before the first show, and the places are compared without waiting, so the
    // chooser has to stand there at once. It covers 47 to 800, and the switcher at -47 with a
    // width of 95 shows its last 48 pixels.
    void shouldStandAtTheEndWhenShownForIt()
    {
        host->chooser->setState(TimeChooser::ToEditing);
        QVERIFY(host->showExposed());
        QCOMPARE(host->chooser->geometry(), QRect(47, 0, 753, 253));
        QCOMPARE(host->switcher()->state(), StateSwitcherButton::LeftSide);
        QCOMPARE(host->switcher()->geometry(), QRect(-47, 0, 95, 252));
    }
};

// Supplies main() with an application object and runs the private slots. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TimeChooserOutsideTest)
#include "timechooseroutsidetest.moc"
