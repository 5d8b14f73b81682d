// Saves the home screen as a user sees it, in both orientations, on a realistic store, on a
// device with a network and the banner framework as shipped: no ad server configured.
#include "AlarmPreview.h"
#include "BannerAdControl.h"
#include "BannerAdWidget.h"
#include "DeviceNetwork.h"
#include "OfflineMode.h"
#include "HomeFixture.h"
#include "MenuPreviewLabel.h"
#include "NativeWindow.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TextureButton.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QWindow>

using namespace HomeFixture;

namespace {

// Local time, counted in days from 12 May 2026, the day the clock is fixed to: at(-3, 10) is 9
// May, 10:00, and at(20, 18) is 1 June, 18:00.
QDateTime at(int days, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 5, 12).addDays(days), QTime(hour, minute));
}

} // namespace

// The tests share one window and one store, built in initTestCase(), and Qt Test runs them in the
// order they are declared. The portrait test resizes the home and does not set it back, so it has
// to stay last; a test that scrolls starts by putting the bar to 0 itself.
class HomeScreenshotTest : public QObject
{
    Q_OBJECT

    // Every tile row the tile area shows is whole (on a screen tall enough for all of them),
    // and the banner covers none of it.
    void verifyWholeRows() const
    {
        // Viewport, tiles and banner have different parents, so their rectangles are compared in
        // the home's coordinates.
        auto* area = home->findChild<QScrollArea*>("scrollArea");
        const QRect viewport(area->viewport()->mapTo(home, QPoint(0, 0)), area->viewport()->size());
        int whole = 0;
        for (QWidget* tileButton : area->widget()->findChildren<TextureButton*>()) {
            const QRect shown(tileButton->mapTo(home, QPoint(0, 0)), tileButton->size());
            // A tile scrolled fully out of view is skipped. One that is cut by the edge intersects
            // the viewport without being contained in it, and fails the check below.
            if (!shown.intersects(viewport))
                continue;
            QVERIFY2(viewport.contains(shown), qPrintable(QStringLiteral("%1 at %2+%3 in %4+%5, scrolled %6").arg(tileButton->objectName()).arg(shown.top()).arg(shown.height()).arg(viewport.top()).arg(viewport.height()).arg(area->verticalScrollBar()->value())));
            ++whole;
        }
        // Without a minimum the loop would also pass when no tile is in view at all.
        QVERIFY(whole >= 3);
        auto* banner = home->findChild<QWidget*>(QStringLiteral("BannerAdWidget"));
        QVERIFY(!QRect(banner->mapTo(home, QPoint(0, 0)), banner->size()).intersects(viewport));
        auto* arrow = home->findChild<QLabel*>("scrollDownArrow");
        if (arrow->isVisible())
            QVERIFY(!arrow->geometry().intersects(viewport));
    }

    QScrollArea* tileArea() const
    {
        return home->findChild<QScrollArea*>("scrollArea");
    }

    // The tile area's visible part, in the home's coordinates.
    QRect shownTiles() const
    {
        QWidget* viewport = tileArea()->viewport();
        return QRect(viewport->mapTo(home, QPoint(0, 0)), viewport->size());
    }

    // The rectangle follows the scroll position and is not clipped, so a tile scrolled out of view
    // gets a place outside shownTiles(). The name must belong to a widget inside the home.
    QRect placeOf(const char* name) const
    {
        auto* widget = home->findChild<QWidget*>(name);
        return QRect(widget->mapTo(home, QPoint(0, 0)), widget->size());
    }

    // A finger's tap on a scroll arrow, through the window as the screen delivers it.
    void tapArrow(const char* name) const
    {
        auto* arrow = home->findChild<QLabel*>(name);
        QVERIFY(arrow->isVisible());
        QWidget* top = home->window();
        // The click goes to the native window and not to the label, so a widget lying over the
        // arrow would receive it instead. Its position therefore has to be in the top-level
        // window's coordinates, not the home's.
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          arrow->mapTo(top, arrow->rect().center()));
    }

    // Created in initTestCase() and deleted in cleanupTestCase(). The home is handed to it there
    // and is not deleted separately.
    NativeWindow<SummaryMainWindow>* window = nullptr;
    SummaryMainWindow* home = nullptr;
    std::unique_ptr<QSignalSpy> offlineNews;

private slots:
    void initTestCase()
    {
        Tavix::DeviceNetwork::setOverride(Tavix::DeviceNetwork::Override::Online);
        Startup::prepareApplication();
        // Removing the group drops the keys under it as well, so a host stored by another test,
        // such as the offline start test, does not count as a configured ad server here.
        QSettings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix")).remove(QStringLiteral("BannerAds"));
        // The spy has to exist before the home does, or a signal sent while the home is being
        // built would go uncounted.
        offlineNews = std::make_unique<QSignalSpy>(BannerAdFramework::BannerAdControl::instance(),
                                                   &BannerAdFramework::BannerAdControl::offlineMode);
        resetUserData();
        answerDialogs();
        // Today's and tomorrow's counts depend on the current time, so a fixed clock keeps both
        // the expected numbers and the pictures the same on each run.
        Tavix::Clock::setFixed(at(0, 9, 30));
        fillStore([](Tavix::Pool* pool) {
            addTask(pool, "Renew the car insurance", at(-3, 10), at(20, 18));
            addTask(pool, "Book the dentist");
            addTask(pool, "Plan Mia's birthday party", at(6, 15), at(6, 19));
            addTask(pool, "Pay the electricity bill", at(1, 9));
            addTask(pool, "Team stand-up", at(0, 10), at(0, 10, 15));
            addTask(pool, "Pick up the dry cleaning", at(0, 17), at(0, 18));
            addTask(pool, "Send the quarterly report to Jonas", at(-1, 9), at(0, 12));
            addTask(pool, "Water the plants");
            addTask(pool, "Buy milk, bread and coffee", at(0, 18, 30));
            addAlarm(pool, addTitled(pool, "Call Anna about the weekend trip to the lake house", at(1, 11)),
                     at(1, 10, 45));
            addAlarm(pool, addTitled(pool, "Dentist", at(2, 8, 30)), at(2, 8));
            addSeries(pool, "Morning run", at(1, 7));
            addSeries(pool, "Weekly review", at(4, 17));
        });
        home = new SummaryMainWindow;
        window = new NativeWindow<SummaryMainWindow>(home, nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(home));
        Screenshots::fitUnderFrame(home);
        QVERIFY(waitForCounts(home));
        // The alarm strip is awaited on its own, besides the counts, so that no picture is taken
        // before its four entries are there.
        QTRY_COMPARE(home->alarmPreview()->todos().size(), 4);
        home->launchWarnings();
    }

    void cleanupTestCase()
    {
        // The window goes before the pool, because the home's previews refer to tasks that the
        // pool holds.
        delete window;
        Tavix::Clock::setFixed(QDateTime());
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    // Being quiet is checked from two sides: no "Offline mode" dialog was asked for, and the
    // signal has not been sent since before the home was built.
    void shouldShowTheBuiltInBannerQuietlyWithoutAnAdServer()
    {
        // Longer than the watch's first probe would take to fail.
        QTest::qWait(1500);
        home->launchWarnings();
        for (const Dialogs::Request& request : Dialogs::requests())
            QVERIFY2(request.title != "Offline mode", qPrintable(request.text));
        QCOMPARE(offlineNews->count(), 0);
        BannerAdFramework::OfflineMode* watch = BannerAdFramework::OfflineMode::instance();
        // Not online, although the device network is overridden as online: with no server set
        // there is nothing to reach. The idle timer and the missing socket show that the watch is
        // not even trying.
        QVERIFY(!watch->isOnline());
        QVERIFY(!watch->findChild<QTimer*>(QStringLiteral("watchTimer"))->isActive());
        QVERIFY(!watch->findChild<QTcpSocket*>());
        auto* banner = home->findChild<BannerAdFramework::BannerAdWidget*>(QStringLiteral("BannerAdWidget"));
        QVERIFY(banner && banner->isVisible());
        QCOMPARE(banner->currentBannerId(), 0);
        QVERIFY(home->isVisible());
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, QStringLiteral("SummaryMainWindow-banner-online-default.png")));
    }

    void shouldSaveTheLandscapeHome()
    {
        // Nine plain tasks and the two made for alarms give 11; the two series are not among them.
        QCOMPARE(button(home, "thingsButton")->number(), 11);
        // The stand-up, the dry cleaning, the milk and the report, which ends today at 12:00. The
        // car insurance runs from 9 May to 1 June and only spans today, so it is not counted.
        QCOMPARE(button(home, "todayButton")->number(), 4);
        QVERIFY(home->findChild<QLabel*>("scrollDownArrow")->isVisible());
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, QStringLiteral("SummaryMainWindow.png")));
    }

    void shouldSaveTheFilledTilesAndStrip()
    {
        MenuPreview* calendar = tile(home, "calendarPreview");
        // On 13 May there are the electricity bill at 9:00, the call to Anna at 11:00 and the
        // first morning run at 7:00.
        QCOMPARE(calendar->line(0)->text(), QString("Tasks tomorrow: 3"));
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, QStringLiteral("SummaryMainWindow-tiles.png")));
    }

    void shouldBringTheFourthRowWholeAboveTheBannerByTheDownArrow()
    {
        tileArea()->verticalScrollBar()->setValue(0);
        // Taken once and reused after scrolling, since the banner stands outside the scrolled area
        // and keeps its place while the tiles move.
        const QRect banner = placeOf("BannerAdWidget");
        QVERIFY(!banner.intersects(shownTiles()));
        // The calendar row peeks out under the third one: not yet whole, and the arrow
        // that brings it hangs under the tiles, on no tile.
        QVERIFY(!shownTiles().contains(placeOf("calendarButton")));
        auto* down = home->findChild<QLabel*>("scrollDownArrow");
        QVERIFY(down->isVisible());
        QVERIFY(!down->geometry().intersects(shownTiles()));

        tapArrow("scrollDownArrow");
        QTRY_COMPARE(QScroller::scroller(tileArea()->viewport())->state(), QScroller::Inactive);
        // The scroller is inactive before a movement as well as after it, so the row's place is
        // polled too instead of being read once.
        QTRY_VERIFY2(shownTiles().contains(placeOf("calendarButton")), qPrintable(QStringLiteral("scrolled %1 of %2, calendar at %3, tiles %4+%5").arg(tileArea()->verticalScrollBar()->value()).arg(tileArea()->verticalScrollBar()->maximum()).arg(placeOf("calendarButton").top()).arg(shownTiles().top()).arg(shownTiles().height())));
        QTRY_VERIFY(shownTiles().contains(placeOf("calendarPreview")));
        // The united rectangle also covers the space between the button and its preview, so the
        // banner may not reach into the row there either.
        QVERIFY(!banner.intersects(placeOf("calendarButton") | placeOf("calendarPreview")));
        auto* up = home->findChild<QLabel*>("scrollUpArrow");
        QTRY_VERIFY(up->isVisible());
        // The up arrow keeps its place at the top of the tile area and covers no tile.
        QCOMPARE(up->geometry().top(), tileArea()->mapTo(home, QPoint(0, 0)).y());
        QVERIFY(!up->geometry().intersects(shownTiles()));
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, QStringLiteral("SummaryMainWindow-scrolled.png")));

        // On to the last row, whole at the bottom, and back to the top.
        QScrollBar* bar = tileArea()->verticalScrollBar();
        // A tap that does not move the bar fails the check inside and leaves the test, so the loop
        // cannot run forever. Waiting for the scroller to rest makes the next "before" a settled
        // value.
        while (down->isVisible()) {
            const int before = bar->value();
            tapArrow("scrollDownArrow");
            QTRY_VERIFY(bar->value() > before);
            QTRY_COMPARE(QScroller::scroller(tileArea()->viewport())->state(), QScroller::Inactive);
        }
        // The down arrow has gone, which must mean that the end is reached and not just that a tap
        // went wrong.
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(shownTiles().contains(placeOf("projectsButton")));
        while (bar->value() > 0) {
            const int before = bar->value();
            tapArrow("scrollUpArrow");
            QTRY_VERIFY(bar->value() < before);
            QTRY_COMPARE(QScroller::scroller(tileArea()->viewport())->state(), QScroller::Inactive);
        }
        QTRY_VERIFY(!home->findChild<QLabel*>("scrollUpArrow")->isVisible());
    }

    void shouldStopADragOnWholeRows()
    {
        QScrollBar* bar = tileArea()->verticalScrollBar();
        bar->setValue(0);
        QWidget* top = home->window();
        QWindow* screen = top->windowHandle();
        // A point inside the tile area, mapped to the top-level window because the mouse events
        // below are sent to its native window.
        const QPoint start = tileArea()->viewport()->mapTo(top, QPoint(450, 300));
        // A slow drag that ends still, no flick: the finger lets go between two rows.
        QTest::mousePress(screen, Qt::LeftButton, Qt::NoModifier, start);
        // Eight steps of 20 pixels drag the content up by 160 pixels, with 30 ms between them to
        // keep the speed low.
        for (int step = 1; step <= 8; ++step) {
            QTest::qWait(30);
            QTest::mouseMove(screen, start - QPoint(0, step * 20));
        }
        QTest::qWait(400);
        // The same point as the last step, sent again after the pause: it reports a finger that
        // has not moved, so the release does not carry the drag's speed.
        QTest::mouseMove(screen, start - QPoint(0, 160));
        QTest::mouseRelease(screen, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 160), 300);
        QTRY_VERIFY(bar->value() > 0);
        QTRY_COMPARE(QScroller::scroller(tileArea()->viewport())->state(), QScroller::Inactive);
        // Stopped with a row's top at the area's top, or at the end: three rows whole.
        int whole = 0;
        // At the very end the bar cannot go further to line a row up with the top, so this
        // position is accepted without a row's edge there.
        bool rowOnTop = bar->value() == bar->maximum();
        // One button stands for each row. Three of them must be whole, and unless the bar is at
        // its end, the top of one must match the top of the area exactly.
        for (const char* name : {"thingsButton", "todayButton", "asapButton", "calendarButton",
                                 "nextActionButton", "projectsButton"}) {
            whole += shownTiles().contains(placeOf(name)) ? 1 : 0;
            rowOnTop = rowOnTop || placeOf(name).top() == shownTiles().top();
        }
        QCOMPARE(whole, 3);
        QVERIFY2(rowOnTop, qPrintable(QString::number(bar->value())));
        bar->setValue(0);
    }

    void shouldSaveThePortraitHome()
    {
        // resize() keeps within the minimum and maximum size, so limits left from the landscape
        // setup are lifted first; otherwise the home might not take the portrait size.
        home->setMinimumSize(0, 0);
        home->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize portrait = Screenshots::screenSizes().last();
        home->resize(portrait);
        MenuPreview* things = tile(home, "thingsWidget");
        auto* area = home->findChild<QScrollArea*>("scrollArea");
        // The layout follows the resize through events, so the new widths are awaited before
        // anything is measured or saved.
        QTRY_COMPARE(area->widget()->width(), area->viewport()->width());
        QTRY_VERIFY(things->mapTo(area->viewport(), QPoint(things->width(), 0)).x() <= area->viewport()->width());
        QCoreApplication::processEvents();
        // A content whose minimum width is too large for the narrow screen would show up here as a
        // home bigger than asked for.
        QCOMPARE(home->size(), portrait);
        verifyWholeRows();
        // The banner whole, from edge to edge of the narrow screen.
        auto* banner = home->findChild<BannerAdFramework::BannerAdWidget*>(QStringLiteral("BannerAdWidget"));
        auto* picture = banner->findChild<QLabel*>(QStringLiteral("bannerLabel"));
        QVERIFY(picture->isVisible());
        // A picture wider than the banner would be cut at the sides, even though the label itself
        // is visible.
        QVERIFY(picture->pixmap(Qt::ReturnByValue).width() <= banner->width());
        // Every caption whole beside its count, on two lines where one is too narrow.
        for (TextureButton* tileButton : area->widget()->findChildren<TextureButton*>())
            QVERIFY2(tileButton->shownLabel() == tileButton->text(), qPrintable(QStringLiteral("%1 %2x%3 margin %4 font %5").arg(tileButton->shownLabel()).arg(tileButton->width()).arg(tileButton->height()).arg(tileButton->textMargin()).arg(tileButton->font().toString())));
        VERIFY_SCREEN(home);
        QVERIFY(Screenshots::save(home, QStringLiteral("SummaryMainWindow-portrait.png")));
    }
};

QTEST_MAIN(HomeScreenshotTest)
#include "homescreenshottest.moc"
