// The time chooser under the finger, through its window: kinetic rows that take sideways
// drags, an outer area that takes upright ones, and rows locked while help demonstrates.
#include "TimeChooserFixture.h"

#include "GuideModule.h"
#include "HelpOverlay.h"
#include "NativeWindow.h"

#include <QScroller>

using namespace TimeChooserFixture;

namespace {

// A screen that holds the chooser the way the task editor does, with a help page.
class Screen : public Host
{
public:
    Screen()
    {
        // The page is attached as a property looked up by its string name, so a misspelt name
        // would still compile.
        setProperty("HelpOverlayQmlFile", QUrl(GuideModule::pageUrl(QStringLiteral("new_form.qml"))));
    }
};

// A finger drag through the window: press, a few moves, release.
void drag(QWidget* top, const QPoint& from, const QPoint& to)
{
    // A widget has a window handle only once its native window exists, so callers show the host
    // first.
    QWindow* window = top->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps rounding from adding up: from x 600 to 200 the first
        // move lands on 567 and the twelfth exactly on 200. The 16 ms before each move spread the
        // drag over time, which gives the scroller a speed to work with.
        QTest::mouseMove(window, from + (to - from) * i / steps, 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to, 16);
}

QPoint centreIn(QWidget* top, QWidget* widget)
{
    // The widget must be a descendant of top; the result is in the coordinates that drag expects.
    return widget->mapTo(top, widget->rect().center());
}

QVariant metric(QWidget* viewport, QScrollerProperties::ScrollMetric which)
{
    // QScroller::scroller creates a scroller where none exists, so this cannot show that a
    // viewport has one; hasScroller must be asked first.
    return QScroller::scroller(viewport)->scrollerProperties().scrollMetric(which);
}

} // namespace

// Each test builds its own chooser, so scroll positions do not carry over. The date and the
// HelpOverlay instance are shared by all of them, which is why help that was shown is hidden
// again.
class TimeChooserInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        setToday(QDate(2026, 12, 16));
    }

    void shouldScrollKineticallyWithoutOvershoot_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("policy");
        // Each row names the overshoot policy across the area's own direction: horizontal for the
        // upright outer area, vertical for the sideways rows. The enum travels as an int and is
        // cast back in the test.
        QTest::newRow("outer") << "scrollArea" << int(QScrollerProperties::HorizontalOvershootPolicy);
        QTest::newRow("days") << "dayArea" << int(QScrollerProperties::VerticalOvershootPolicy);
        QTest::newRow("quick buttons") << "buttonWidget" << int(QScrollerProperties::VerticalOvershootPolicy);
    }

    void shouldScrollKineticallyWithoutOvershoot()
    {
        QFETCH(QString, area);
        QFETCH(int, policy);
        Host host;
        QWidget* viewport = host.chooser->findChild<QScrollArea*>(area)->viewport();
        QVERIFY(QScroller::hasScroller(viewport));
        const QVariant overshoot = metric(viewport, QScrollerProperties::ScrollMetric(policy));
        QCOMPARE(overshoot.value<QScrollerProperties::OvershootPolicy>(), QScrollerProperties::OvershootAlwaysOff);
        // A threshold of 0 turns off the scroller's locking of a slanted drag to one axis.
        QCOMPARE(metric(viewport, QScrollerProperties::AxisLockThreshold).toReal(), 0.0);
    }

    void shouldScrollTheDayRowSideways()
    {
        Host host;
        QVERIFY(host.showExposed());
        QWidget* row = host.row("dayArea");
        QScrollBar* outer = host.outer()->verticalScrollBar();
        // Brings the day row into view before its position is mapped. The scroll bar clamps the
        // value to its range, so the value reached is read back for the later comparison.
        outer->setValue(row->y());
        const int outerValue = outer->value();
        const int rowY = row->mapTo(&host, row->rect().center()).y();
        QVERIFY(rowY > 0 && rowY < 253);
        QScrollBar* bar = host.row("dayArea")->horizontalScrollBar();
        QCOMPARE(bar->value(), 0);
        // Dragging 400 pixels to the left raises the bar's value; the check asks for just over
        // 100, not an exact distance.
        drag(&host, QPoint(600, rowY), QPoint(200, rowY));
        QTRY_VERIFY(bar->value() > 100);
        // The row may glide on after the release, so the outer area is compared only once the
        // scroller rests. The viewport is found by the object name Qt gives it.
        QTRY_COMPARE(QScroller::scroller(row->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport")))->state(),
                     QScroller::Inactive);
        QCOMPARE(outer->value(), outerValue);
    }

    void shouldScrollTheOuterAreaFromARow()
    {
        Host host;
        QVERIFY(host.showExposed());
        QWidget* row = host.row("monthArea");
        const QPoint start = centreIn(&host, row);
        QScrollBar* outer = host.outer()->verticalScrollBar();
        QCOMPARE(outer->value(), 0);
        // The press lands on a row that itself scrolls sideways, yet the upward drag has to move
        // the outer area.
        drag(&host, start, start - QPoint(0, 120));
        QTRY_VERIFY(outer->value() > 40);
    }

    void shouldLockTheRowsWhileHelpDemonstrates()
    {
        auto* screen = new Screen;
        NativeWindow<Screen> window(screen, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        const QList<TavixButton*> rows = screen->chooser->findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents"))
                                             ->findChildren<TavixButton*>();
        // Guards the loops below, which would pass without checking anything on an empty list.
        QVERIFY(rows.size() > 100);

        HelpOverlay::instance()->show();
        QVERIFY(HelpOverlay::view());
        for (TavixButton* button : rows) {
            // Buttons whose object name ends in "Button" stay enabled during help, while others,
            // such as "8h", are locked. The comparison checks both directions.
            const bool quick = button->objectName().endsWith(QLatin1String("Button"));
            QVERIFY2(button->isEnabled() == quick, qPrintable(button->objectName()));
        }
        QVERIFY(screen->switcher()->isEnabled());

        HelpOverlay::instance()->hide();
        // The guide's view goes at the next pass of the event loop; its end unlocks the rows.
        QTRY_VERIFY(screen->button(QStringLiteral("8h"))->isEnabled());
        // The wait above watches "8h" alone, so the rest are checked here.
        for (TavixButton* button : rows)
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    }

    void shouldIgnoreHelpWhileHidden()
    {
        Host host;
        QVERIFY(host.showExposed());
        host.hide();
        // The signal is emitted directly, without opening the overlay, so the hidden chooser is
        // the only condition under test.
        emit HelpOverlay::instance()->beginAnimation();
        QVERIFY(host.button(QStringLiteral("8h"))->isEnabled());
    }
};

QTEST_MAIN(TimeChooserInputTest)
#include "timechooserinputtest.moc"
