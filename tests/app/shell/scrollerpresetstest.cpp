/*
 * Checks the base, standard and start-up scroller settings by value, then that a newly made
 * scroller takes the start-up set. One helper compares both the built set and the live scroller's
 * with the same table. Qt Test runs the cases in the order of declaration, so the first two run
 * before the start-up set is installed.
 */
#include "ScrollerPresets.h"

#include <QEasingCurve>
#include <QScroller>
#include <QWidget>
#include <QTest>

using SP = QScrollerProperties;

namespace {

// The start-up values of metrics 0..16 (the curve at 4 is checked on its own).
const qreal StartupNumbers[17] = {0.05, 0.0025, 0.55, 0, 0, 0.125, 0.0195, 6.84, 0.0684,
                                  0.125, 3.0, 0.25, 1.0, 1.0, 0.3, 0.3, 0.5};

// A failed check returns from this helper only: the test counts as failed, but its caller goes on.
void compareStartupMetrics(const QScrollerProperties& p)
{
    // OvershootScrollTime is 16, the last index of the table; the metrics after it hold enum
    // values and are compared below.
    for (int metric = 0; metric <= SP::OvershootScrollTime; ++metric) {
        if (metric == SP::ScrollingCurve)
            continue;
        const qreal actual = p.scrollMetric(SP::ScrollMetric(metric)).toReal();
        // The absolute tolerance also suits the expected 0 at index 3, where a relative one would
        // accept nothing but an exact zero.
        QVERIFY2(qAbs(actual - StartupNumbers[metric]) < 1e-9,
                 qPrintable(QString("metric %1: %2").arg(metric).arg(actual)));
    }
    QCOMPARE(p.scrollMetric(SP::ScrollingCurve).value<QEasingCurve>().type(), QEasingCurve::OutQuad);
    QCOMPARE(p.scrollMetric(SP::HorizontalOvershootPolicy).value<SP::OvershootPolicy>(),
             SP::OvershootWhenScrollable);
    QCOMPARE(p.scrollMetric(SP::VerticalOvershootPolicy).value<SP::OvershootPolicy>(),
             SP::OvershootWhenScrollable);
    QCOMPARE(p.scrollMetric(SP::FrameRate).value<SP::FrameRates>(), SP::Fps30);
}

} // namespace

class ScrollerPresetsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldBuildTheStartupSetFromTheBaseSet()
    {
        compareStartupMetrics(startupScrollerProperties());
        const QScrollerProperties base = baseScrollerProperties();
        // The start-up set has other values for these three: 0.05, 0.125 and 0.55.
        QCOMPARE(base.scrollMetric(SP::MousePressEventDelay).toReal(), 0.0);
        QCOMPARE(base.scrollMetric(SP::DecelerationFactor).toReal(), 1.0);
        QCOMPARE(base.scrollMetric(SP::DragVelocitySmoothingFactor).toReal(), 0.85);
    }

    void shouldKeepTheLibraryValuesInTheStandardSet()
    {
        const QScrollerProperties standard = standardScrollerProperties();
        QVERIFY(standard == libraryScrollerProperties());
        QCOMPARE(standard.scrollMetric(SP::MousePressEventDelay).toReal(), 0.25);
        QCOMPARE(standard.scrollMetric(SP::MaximumVelocity).toReal(), 0.5);
        QCOMPARE(standard.scrollMetric(SP::OvershootScrollTime).toReal(), 0.7);
        QCOMPARE(standard.scrollMetric(SP::FrameRate).value<SP::FrameRates>(), SP::Standard);
    }

    void shouldGiveNewScrollersTheStartupSet()
    {
        // Must precede the scroller's creation, since a scroller takes the defaults in force when
        // it is made.
        installStartupScrollerProperties();
        QWidget area;
        QScroller* scroller = QScroller::scroller(&area);
        compareStartupMetrics(scroller->scrollerProperties());
        QVERIFY(scroller->scrollerProperties() == startupScrollerProperties());
    }
};

QTEST_MAIN(ScrollerPresetsTest)
#include "scrollerpresetstest.moc"
