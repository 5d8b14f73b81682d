// The time chooser as built: its rows, its states and its side switch, and the moves
// that follow a switch or a reset.
#include "TimeChooserFixture.h"

#include <QSignalSpy>

using namespace TimeChooserFixture;

namespace {

// Every place a widget was moved to.
class MoveRecorder : public QObject
{
public:
    // Watches the widget through an event filter, which Qt drops by itself when the recorder is
    // destroyed, so a recorder on the stack may go before the widget does.
    explicit MoveRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<QPoint> positions;

    // Returning false passes each event on to the widget, so recording does not change how it
    // moves.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends the move event after the position has changed, so pos() is already the new
        // place.
        if (event->type() == QEvent::Move)
            positions << static_cast<QWidget*>(watched)->pos();
        return false;
    }
};

} // namespace

class TimeChooserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareProgram(); }

    // Runs before each test function and each data row. The week start and the fixed day are
    // shared by the whole program, and some tests change them, so both are put back here and no
    // test depends on the one before it.
    void init()
    {
        Config::instance()->weekStartsWith = true;
        Tavix::Clock::setFixed(buildDay());
    }

    void shouldBuildTheRowsFromTheLoadMonth()
    {
        Host host;
        // The months run from 2026/11 to 2028/11 although the chooser starts on 1 December 2026:
        // the day row opens on Monday 30 November, so November needs a button too.
        const QStringList months = host.shownNames("monthContents");
        QCOMPARE(months.first(), QStringLiteral("2026/11"));
        QCOMPARE(months.last(), QStringLiteral("2028/11"));
        QVERIFY(!host.button(QStringLiteral("2028/12")));
        // January carries the year above its name, while December shows the name alone. Object
        // names hold the full year and month in either case, so tests look buttons up by name and
        // not by text.
        QCOMPARE(host.button(QStringLiteral("2027/1"))->text(), QStringLiteral("2027\nJan"));
        QCOMPARE(host.button(QStringLiteral("2026/12"))->text(), QStringLiteral("Dec"));

        const QList<TavixButton*> weeks = host.rowButtons("weekContents");
        // 30 November 2026 is a Monday in ISO week 49. The name joins the month in which the week
        // starts with the week's number.
        QCOMPARE(weeks.first()->objectName(), QStringLiteral("2026/11/w49"));
        QCOMPARE(weeks.first()->text(), QStringLiteral("w49"));
        // The last week offered starts on the last Monday of the reachable month.
        QCOMPARE(weeks.last()->objectName(), QStringLiteral("2028/12/w52"));

        const QList<TavixButton*> days = host.rowButtons("dayContents");
        // One day of November, 31 of December and 11 of January make 43 days, from one Monday to
        // the Monday six weeks later.
        QCOMPARE(days.size(), 43);
        QCOMPARE(days.first()->objectName(), QStringLiteral("2026/11/30"));
        QCOMPARE(days.first()->text(), QStringLiteral("30\nMon"));
        QCOMPARE(days.last()->objectName(), QStringLiteral("2027/1/11"));

        QStringList hours;
        for (int hour = 0; hour < 24; ++hour)
            hours << QStringLiteral("%1h").arg(hour);
        QCOMPARE(host.shownNames("hourContents"), hours);
        QStringList minutes;
        for (int minute = 0; minute < 60; minute += 5)
            minutes << QStringLiteral("%1m").arg(minute);
        QCOMPARE(host.shownNames("minContents"), minutes);
        // The object name has the unit and the text does not, so the minute 5 cannot be mistaken
        // for another row's button when looked up by name.
        QCOMPARE(host.button(QStringLiteral("5m"))->text(), QStringLiteral("5"));
    }

    void shouldStartWithTheConstructionValues()
    {
        Host host;
        QCOMPARE(host.chooser->state(), TimeChooser::OnlyFromEditing);
        // Start and end hold 1 January 1980 until they are set, while dateTime() already gives a
        // time in the reachable range. Code that reads the start has to expect this early date.
        QCOMPARE(host.chooser->startDateTime(), at(1980, 1, 1));
        QCOMPARE(host.chooser->endDateTime(), at(1980, 1, 1));
        QCOMPARE(host.chooser->dateTime(), at(2026, 12, 1, 8));
        QCOMPARE(host.chooser->geometry(), QRect(0, 0, 753, 253));
        // The switch begins where the chooser ends, at x = 753. It is 95 wide, and the slide test
        // expects it at x = -47 on the other side.
        QCOMPARE(host.switcher()->geometry(), QRect(753, 0, 95, 252));
        QCOMPARE(host.switcher()->state(), StateSwitcherButton::RightSide);
        // Transparent without the style-sheet engine.
        QVERIFY(host.chooser->styleSheet().isEmpty());
        QVERIFY(host.button(QStringLiteral("8h"))->styleSheet().isEmpty());
    }

    void shouldAnchorSundayWeeksOnTheSundayBefore()
    {
        // Set before the Host is built, since the rows are compared just as construction leaves
        // them.
        Config::instance()->weekStartsWith = false;
        Host host;
        QCOMPARE(host.rowButtons("dayContents").first()->objectName(), QStringLiteral("2026/11/29"));
        // Sunday 29 November still belongs to ISO week 48, which ends that day. In the same way
        // the week that starts on Sunday 3 January 2027 has number 53, though its name says
        // January.
        QCOMPARE(host.rowButtons("weekContents").first()->objectName(), QStringLiteral("2026/11/w48"));
        QVERIFY(host.button(QStringLiteral("2027/1/w53")));
    }

    void shouldSlideToTheEndAndBack()
    {
        Host host;
        host.chooser->setStartDateTime(at(2026, 12, 16, 10, 30));
        // The click below goes to the native window, so the window must be on screen first.
        QVERIFY(host.showExposed());
        // A spy counts from the moment it is made, so all three are in place before the click.
        QSignalSpy end(host.chooser, &TimeChooser::endDateEditing);
        QSignalSpy start(host.chooser, &TimeChooser::startDateEditing);
        QSignalSpy switched(host.switcher(), &StateSwitcherButton::switched);

        // A tap through the window, as a finger gives it.
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(780, 120));
        // The state, the signal and the disabled switch are there as soon as the click returns,
        // but switched comes at the end of the slide. Its count of 0 therefore has to be checked
        // before anything waits.
        QCOMPARE(end.count(), 1);
        QCOMPARE(host.chooser->state(), TimeChooser::ToEditing);
        QVERIFY(!host.switcher()->isEnabled());
        QCOMPARE(switched.count(), 0);
        QTRY_COMPARE(switched.count(), 1);
        QVERIFY(host.switcher()->isEnabled());
        QCOMPARE(host.switcher()->geometry(), QRect(-47, 0, 95, 252));
        QCOMPARE(host.switcher()->state(), StateSwitcherButton::LeftSide);
        // Waited for separately, as the chooser may still be moving when switched arrives. At x =
        // 47 its right edge is at 800.
        QTRY_COMPARE(host.chooser->geometry(), QRect(47, 0, 753, 253));

        // Called directly instead of by a tap, this takes the same way back: one signal, the new
        // state at once, then the slide.
        host.chooser->switchEditing();
        QCOMPARE(start.count(), 1);
        QCOMPARE(host.chooser->state(), TimeChooser::FromEditing);
        QTRY_COMPARE(switched.count(), 2);
        QCOMPARE(host.switcher()->geometry(), QRect(753, 0, 95, 252));
        QTRY_COMPARE(host.chooser->geometry(), QRect(0, 0, 753, 253));
    }

    void shouldLetALaterSlideReplaceARunningOne()
    {
        Host host;
        host.chooser->setStartDateTime(at(2026, 12, 16));
        QVERIFY(host.showExposed());
        MoveRecorder moves(host.chooser);
        // No event loop runs between the two calls, so the second meets a slide that has only just
        // begun. Clearing the list in between drops the positions from the first start. Had the
        // first slide run on, it would have taken the chooser towards x = 47 and failed the check
        // below.
        host.chooser->switchState();
        moves.positions.clear();
        host.chooser->switchState();
        QCOMPARE(host.chooser->state(), TimeChooser::FromEditing);
        QTRY_COMPARE(host.chooser->geometry(), QRect(0, 0, 753, 253));
        // Only the slide in from the left ran on: the chooser never went right of its place.
        for (const QPoint& position : qAsConst(moves.positions))
            QVERIFY2(position.x() <= 0, qPrintable(QString::number(position.x())));
    }

    void shouldDisableTheSwitchOnlyWithoutADate()
    {
        Host host;
        host.chooser->stateSwitched();
        QVERIFY(host.switcher()->isEnabled());
        host.chooser->setStartDateTime(at(1990, 1, 1));
        host.chooser->stateSwitched();
        QVERIFY(!host.switcher()->isEnabled());
        // resetEditing(false) enables the switch again and leaves FromEditing, whereas
        // resetEditing(true) in the next test leads to OnlyFromEditing.
        host.chooser->resetEditing(false);
        QVERIFY(host.switcher()->isEnabled());
        QCOMPARE(host.chooser->state(), TimeChooser::FromEditing);
    }

    void shouldAlignTheSwitchAtTheNextShowAfterAHiddenReset()
    {
        Host host;
        host.chooser->setStartDateTime(at(2026, 12, 16));
        QVERIFY(host.showExposed());
        host.chooser->switchEditing();
        // The reset must meet a switch that has reached the left, or there would be nothing to
        // align later.
        QTRY_COMPARE(host.switcher()->state(), StateSwitcherButton::LeftSide);
        host.chooser->hide();
        host.chooser->resetEditing(true);
        // The reset of a hidden chooser changes its own state at once but leaves the switch on the
        // left. The next show moves both into place without a slide, which is why the last two
        // checks do not wait.
        QCOMPARE(host.switcher()->state(), StateSwitcherButton::LeftSide);
        QCOMPARE(host.chooser->state(), TimeChooser::OnlyFromEditing);
        host.chooser->show();
        QCOMPARE(host.switcher()->geometry(), QRect(753, 0, 95, 252));
        QCOMPARE(host.chooser->geometry(), QRect(0, 0, 753, 253));
    }

    void shouldKeepTheSwitchOnItsSideWhenShownAgain()
    {
        Host host;
        host.switcher()->setState(StateSwitcherButton::LeftSide);
        // Puts the switch out of place on purpose, so that switcherVisible() has to move it: to
        // -47, which belongs to the left side, and not to 753.
        host.switcher()->move(0, 0);
        host.chooser->switcherVisible(true);
        QCOMPARE(host.switcher()->geometry(), QRect(-47, 0, 95, 252));
    }

    void shouldOfferOnlyTimesFromTheStart_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("firstHour");
        QTest::addColumn<QString>("firstMinute");
        // The hours are cut only when both dates are the same, the minutes only when the hour is
        // the same too. Here 10:20 to 10:40 leaves hours from 10 and minutes from 20.
        QTest::newRow("same day") << at(2027, 3, 5, 10, 20) << at(2027, 3, 5, 10, 40) << "10h" << "20m";
        QTest::newRow("other day") << at(2027, 3, 5, 10, 20) << at(2027, 3, 6, 10, 40) << "0h" << "0m";
        // At 12 o'clock any minute is after 10:20, so the minutes start at 0 again while the hours
        // still start at 10.
        QTest::newRow("other hour") << at(2027, 3, 5, 10, 20) << at(2027, 3, 5, 12, 0) << "10h" << "0m";
        // 02:30 does not exist in Berlin that night; it is still the start's wall time.
        QTest::newRow("clocks go forward")
            << at(2027, 3, 28, 2, 30) << at(2027, 3, 28, 2, 45) << "2h" << "30m";
    }

    void shouldOfferOnlyTimesFromTheStart()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, firstHour);
        QFETCH(QString, firstMinute);
        Host host;
        QVERIFY(host.showExposed());
        host.chooser->setStartDateTime(start);
        // The state decides which end selectDateTime() changes, so it is set after the start and
        // before the selection. The last check shows that the start kept its time.
        host.chooser->setState(TimeChooser::ToEditing);
        host.chooser->selectDateTime(end);
        QCOMPARE(host.shownNames("hourContents").first(), firstHour);
        QCOMPARE(host.shownNames("hourContents").last(), QStringLiteral("23h"));
        QCOMPARE(host.shownNames("minContents").first(), firstMinute);
        QCOMPARE(host.shownNames("minContents").last(), QStringLiteral("55m"));
        QCOMPARE(host.chooser->endDateTime().time(), end.time());
        QCOMPARE(host.chooser->startDateTime().time(), start.time());
    }

    void shouldLeaveTheTimeRowsOfADateOnlyChooser()
    {
        Host host;
        host.chooser->setDateOnly(true);
        QVERIFY(host.showExposed());
        QVERIFY(host.row("hourArea")->isHidden());
        QVERIFY(host.chooser->findChild<QWidget*>(QStringLiteral("minContents"))->isHidden());
        host.chooser->setStartDateTime(at(2027, 3, 5, 10, 20));
        host.chooser->setState(TimeChooser::ToEditing);
        host.chooser->selectDateTime(at(2027, 3, 5, 10, 40));
        // The same start and end as in the "same day" row above, but the hours stay whole: a
        // date-only chooser does not cut its time rows.
        QCOMPARE(host.shownNames("hourContents").first(), QStringLiteral("0h"));
    }

    void shouldHideQuickButtonsThatEndBeforeTheStart_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QStringList>("hidden");
        // From Wednesday 16 December this week ends on Sunday the 20th, so a start on Monday the
        // 21st rules it out, while next week is still open.
        QTest::newRow("next Monday") << QDate(2026, 12, 21)
                                     << QStringList{"todayButton", "tomorrowButton", "thisWeekButton"};
        // By 6 January next week is over as well, and the widget around the buttons goes with
        // them.
        QTest::newRow("three weeks ahead")
            << QDate(2027, 1, 6)
            << QStringList{"todayButton", "tomorrowButton", "thisWeekButton", "nextWeekButton", "buttonWidget"};
        QTest::newRow("today") << QDate(2026, 12, 16) << QStringList();
    }

    void shouldHideQuickButtonsThatEndBeforeTheStart()
    {
        QFETCH(QDate, start);
        QFETCH(QStringList, hidden);
        setToday(QDate(2026, 12, 16)); // a Wednesday
        Host host;
        QVERIFY(host.showExposed());
        host.chooser->setStartDateTime(QDateTime(start, QTime(9, 0)));
        host.chooser->setState(TimeChooser::ToEditing);
        host.chooser->selectDateTime(QDateTime(start, QTime(18, 0)));
        QStringList actual;
        // isHidden() tells whether the widget itself was hidden, not whether a parent was. The
        // names are in the order of the expected lists, because the comparison depends on order.
        for (const char* name : {"todayButton", "tomorrowButton", "thisWeekButton", "nextWeekButton", "buttonWidget"})
            if (host.chooser->findChild<QWidget*>(QLatin1String(name))->isHidden())
                actual << QLatin1String(name);
        QCOMPARE(actual, hidden);
        // Showing the full rows again brings them back.
        host.chooser->clearSelection();
        // Unlike isHidden(), isVisible() also needs every parent to be shown.
        QVERIFY(host.quick("todayButton")->isVisible());
    }

    void shouldScrollBackToTheTop()
    {
        Host host;
        QVERIFY(host.showExposed());
        QScrollBar* bar = host.outer()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Makes sure there was something to scroll; otherwise the check for 0 would pass without
        // any scrolling.
        QVERIFY(bar->value() > 0);
        host.chooser->scrollToTop();
        QTRY_COMPARE(bar->value(), 0);
        bar->setValue(bar->maximum());
        host.chooser->setState(TimeChooser::FromEditing);
        // setState() jumps to the top at once, so this is compared without waiting, unlike
        // scrollToTop() above.
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(TimeChooserTest)
#include "timechoosertest.moc"
