/*
 * Runs Qt Test cases against relativeTimeText, SlotAnimation, the direct and recursive event
 * senders and waitForSignal. Small helper classes do the observing: one counts slot calls, one
 * counts events that arrive at a widget, and one filter stops events on their way. Each case
 * builds its own objects, so the cases share no state and do not depend on their order.
 */
#include "SlotAnimation.h"
#include "UiUtilities.h"

#include <QDialog>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QTest>

namespace {

// SlotAnimation is given the slot as the string "hit", so the class needs Q_OBJECT and a slots
// section for that name to exist in its meta-object.
class Counter : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void hit() { ++calls; }
};

// Counts the events of one type that reach it through event().
class EventCountingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    int seen = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            ++seen;
        return QWidget::event(e);
    }
};

// Returning true from the filter ends normal delivery, so the watched widget's event() never runs.
class SwallowAll : public QObject
{
public:
    bool eventFilter(QObject*, QEvent*) override { return true; }
};

} // namespace

class UiUtilitiesTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin rounding to the nearest unit: 89 s is 1.48 minutes and gives 1, while 90 s is
    // 1.5 and gives 2. 3570 s is 59.5 minutes, which rounds up to 60 and must read as 1 hour. 45
    // days is 1.5 months of 30 days, hence 2.
    void shouldDescribeTheDistanceInWords_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        const qint64 day = 86400;
        QTest::newRow("now") << qint64(0) << "right now";
        QTest::newRow("1 s") << qint64(1) << "1 second from now";
        QTest::newRow("-1 s") << qint64(-1) << "1 second ago";
        QTest::newRow("-45 s") << qint64(-45) << "45 seconds ago";
        QTest::newRow("89 s") << qint64(89) << "1 minute from now";
        QTest::newRow("90 s") << qint64(90) << "2 minutes from now";
        QTest::newRow("3570 s") << qint64(3570) << "1 hour from now";
        QTest::newRow("-5 h") << qint64(-5 * 3600) << "5 hours ago";
        QTest::newRow("3 days") << 3 * day << "3 days from now";
        QTest::newRow("10 days") << 10 * day << "1 week from now";
        QTest::newRow("20 days") << 20 * day << "3 weeks from now";
        QTest::newRow("45 days") << 45 * day << "2 months from now";
        QTest::newRow("400 days") << 400 * day << "1 year from now";
        QTest::newRow("-1000 days") << -1000 * day << "3 years ago";
    }

    void shouldDescribeTheDistanceInWords()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // A fixed UTC reference keeps the result independent of the clock and of daylight saving
        // changes.
        const QDateTime reference(QDate(2011, 6, 23), QTime(15, 2, 53), Qt::UTC);
        QCOMPARE(relativeTimeText(reference.addSecs(seconds), reference), text);
    }

    void shouldCallTheSlotEachTimeTheGroupReachesTheStep()
    {
        Counter counter;
        QSequentialAnimationGroup group;
        auto* step = new SlotAnimation(&counter, "hit", &group);
        group.addAnimation(step);
        group.addPause(10);
        QCOMPARE(step->duration(), 0);
        QCOMPARE(group.duration(), 10);

        group.start();
        // The step has zero length, so the call happens inside start(), before any event loop
        // runs.
        QCOMPARE(counter.calls, 1);
        QCOMPARE(group.currentAnimation(), group.animationAt(1)); // moved on at once
        QTRY_COMPARE(group.state(), QAbstractAnimation::Stopped);
        group.start();
        QCOMPARE(counter.calls, 2);
        group.stop();
        QCOMPARE(counter.calls, 2);
    }

    void shouldSkipADeletedReceiver()
    {
        auto* counter = new Counter;
        SlotAnimation step(counter, "hit");
        delete counter;
        // Starting must neither call through the dead pointer nor leave the step running.
        step.start();
        QCOMPARE(step.state(), QAbstractAnimation::Stopped);
    }

    void shouldBypassEventFiltersWhenSendingDirectly()
    {
        EventCountingWidget widget;
        SwallowAll filter;
        widget.installEventFilter(&filter);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&widget, &event);
        QCOMPARE(widget.seen, 0);
        sendEventDirectly(&widget, &event);
        QCOMPARE(widget.seen, 1);
    }

    void shouldSendDownTheTreeButNotIntoChildWindows()
    {
        EventCountingWidget window;
        auto* child = new EventCountingWidget(&window);
        auto* grandChild = new EventCountingWidget(child);
        auto* dialog = new QDialog(&window);
        auto* inDialog = new EventCountingWidget(dialog);
        QEvent event(QEvent::User);
        sendEventRecursively(&window, &event);
        QCOMPARE(window.seen, 1);
        QCOMPARE(child->seen, 1);
        QCOMPARE(grandChild->seen, 1);
        // The dialog is a child of the window but also a window itself, so the widget form stops
        // there and its contents see nothing.
        QCOMPARE(inDialog->seen, 0);

        // The object form visits every child.
        sendEventRecursively(static_cast<QObject*>(&window), &event);
        QCOMPARE(inDialog->seen, 1);
        QCOMPARE(grandChild->seen, 2);
    }

    void shouldReturnOnceTheSignalWasDelivered()
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setInterval(0);
        QSignalSpy spy(&timer, &QTimer::timeout);
        timer.start();
        // A zero timer fires only from an event loop, so the signal cannot be missed between
        // start() and this wait.
        waitForSignal(&timer, SIGNAL(timeout()));
        QCOMPARE(spy.count(), 1);
    }
};

// The Q_OBJECT classes live in this source file, so the moc output has to be included after them.
QTEST_MAIN(UiUtilitiesTest)
#include "uiutilitiestest.moc"
