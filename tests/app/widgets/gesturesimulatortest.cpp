/*
 * Checks when, where and in what form GestureSimulator delivers taps, long taps and drags. A
 * recording widget stores the mouse events it gets; a test starts a gesture, runs the event loop
 * until enough of them have come, and then examines the record. Gestures are asynchronous, so
 * nothing can be checked straight after starting one. Times are mostly tested against lower
 * bounds, because a busy machine may deliver late. Only the tests for mouse grabbing and for
 * graphics scenes show their target.
 */
#include "GestureSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

// A copy of the details, because the QMouseEvent itself is gone once its handler has returned.
struct Received
{
    QEvent::Type type;
    // In the coordinates of the widget that received the event, not of the simulator's target.
    QPoint pos;
    Qt::MouseButton button;
    // The buttons still held after the event: a left release has LeftButton as its button but
    // NoButton here.
    Qt::MouseButtons buttons;
    // Milliseconds on the recorder's own clock.
    qint64 at;
    bool simulated;
};

// Records every mouse event it receives, with the time since the clock started.
class Recorder : public QWidget
{
public:
    explicit Recorder(QWidget* parent = nullptr, bool grabOnPress = false)
        : QWidget(parent)
        , grabOnPress(grabOnPress)
    {
        clock.start();
    }

    QList<Received> events;
    QElapsedTimer clock;
    // Makes the widget hold the mouse from press to release, so that events can be expected here
    // even when the point has left it.
    bool grabOnPress;

protected:
    void record(QMouseEvent* e)
    {
        // The simulated mark must be read inside the handler, since it holds only while the event
        // is being delivered.
        events.append({e->type(), e->pos(), e->button(), e->buttons(), clock.elapsed(),
                       GestureSimulator::isSimulatedEvent(e)});
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        record(e);
        if (grabOnPress)
            grabMouse();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        record(e);
        if (grabOnPress)
            releaseMouse();
    }
    void mouseMoveEvent(QMouseEvent* e) override { record(e); }
};

// Returns as soon as the count is reached, so it says nothing about surplus events; tests that
// must rule those out go on waiting for a while.
bool waitForEvents(const Recorder& recorder, int count, int timeout = 3000)
{
    return QTest::qWaitFor([&] { return recorder.events.size() >= count; }, timeout);
}

// Cancels the simulator's gesture as its press reaches the target, wherever the event
// loop of a busy machine is in the gesture then.
class CancelOnPress : public QObject
{
public:
    explicit CancelOnPress(GestureSimulator& simulator)
        : simulator(simulator)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // An event filter runs before the target's own handler. The gesture is cancelled first,
        // and the press is then still recorded because the filter returns false.
        if (event->type() == QEvent::MouseButtonPress)
            simulator.cancel();
        return false;
    }

private:
    // Not owned; the simulator must outlive this filter, so declare the filter after it.
    GestureSimulator& simulator;
};

// A recording target with a simulator aimed at it.
struct Rig
{
    explicit Rig(int size = 200)
    {
        target.resize(size, size);
        simulator.setTarget(&target);
        // Times then count from the end of the setup and not from the construction of the
        // recorder.
        target.clock.restart();
    }
    // Declared before the simulator and therefore destroyed after it, so the simulator never
    // outlives its target here.
    Recorder target;
    GestureSimulator simulator;
};

} // namespace

class GestureSimulatorTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldTapWithPressAndDelayedRelease();
    // Qt Test calls this first and runs the slot of the same name without the suffix once for each
    // row.
    void shouldFollowTheDragSchedule_data();
    void shouldFollowTheDragSchedule();
    void shouldSendToTheGrabbingWidgetOutsideIt();
    void shouldSendToTheTargetWhenNoChildIsUnderThePoint();
    void shouldWorkAWidgetInsideAGraphicsScene();
    void shouldMarkOnlyMouseEventsDuringDelivery();
    void shouldClearTheTargetForANonWidget();
    void shouldDropPendingEventsOnCancel();
    void shouldQueueNothingWithoutTarget();
};

void GestureSimulatorTest::shouldTapWithPressAndDelayedRelease()
{
    Rig rig(200);
    Recorder& target = rig.target;
    GestureSimulator& simulator = rig.simulator;
    // Taken before the tap, so the measured interval cannot come out shorter than the simulator's
    // own delay.
    const qint64 tappedAt = target.clock.elapsed();
    simulator.tap(30, 40);
    QVERIFY(waitForEvents(target, 2));
    // Leaves time for any surplus event to arrive before the exact count is checked.
    QTest::qWait(150);
    QCOMPARE(target.events.size(), 2);
    const Received press = target.events.at(0);
    const Received release = target.events.at(1);
    QCOMPARE(press.type, QEvent::MouseButtonPress);
    QCOMPARE(press.pos, QPoint(30, 40));
    QCOMPARE(press.button, Qt::LeftButton);
    QCOMPARE(press.buttons, Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(release.type, QEvent::MouseButtonRelease);
    QCOMPARE(release.pos, QPoint(30, 40));
    QCOMPARE(release.button, Qt::LeftButton);
    QCOMPARE(release.buttons, Qt::MouseButtons(Qt::NoButton));
    // The release is due 100 ms after the tap; coarse timers may fire up to 5 % early. A busy
    // machine may deliver the press late, so the gap is measured from the tap, not the press.
    QVERIFY2(release.at - tappedAt >= 95, qPrintable(QString::number(release.at - tappedAt)));
    QVERIFY(release.at > press.at);
}

void GestureSimulatorTest::shouldFollowTheDragSchedule_data()
{
    QTest::addColumn<int>("toX");
    QTest::addColumn<int>("duration");
    // Expected events after the press, as "type x due" with M move and R release.
    QTest::addColumn<QStringList>("expected");

    QStringList tenMoves;
    // A drag of 100 pixels in 500 ms takes ten steps of 50 ms and 10 pixels; for i = 3 the entry
    // is "M 30 150".
    for (int i = 1; i <= 10; ++i)
        tenMoves << QStringLiteral("M %1 %2").arg(10 * i).arg(50 * i);
    // The last step lands on the end point exactly when the time is up, so the release follows
    // without a further move.
    QTest::newRow("whole steps") << 100 << 500 << (tenMoves + QStringList{"R 100 500"});
    // Ten whole steps fit into 520 ms and reach x = 100 at 500 ms; the remaining 20 ms bring one
    // more move to the end point before the release.
    QTest::newRow("remainder") << 100 << 520 << (tenMoves + QStringList{"M 100 520", "R 100 520"});
    // No whole step of 50 ms fits into 30 ms, so a single move to the end point comes just before
    // the release.
    QTest::newRow("shorter than a step") << 100 << 30 << QStringList{"M 100 30", "R 100 30"};
    QStringList standing;
    for (int i = 1; i <= 20; ++i)
        standing << QStringLiteral("M 0 %1").arg(50 * i);
    // Sharing 10 pixels among 20 steps gives half a pixel each, which is dropped: the moves stay
    // at 0 and only the release is at 10.
    QTest::newRow("step rounds to zero") << 10 << 1000 << (standing + QStringList{"R 10 1000"});
}

void GestureSimulatorTest::shouldFollowTheDragSchedule()
{
    QFETCH(int, toX);
    QFETCH(int, duration);
    QFETCH(QStringList, expected);

    Rig rig(200);
    Recorder& target = rig.target;
    GestureSimulator& simulator = rig.simulator;
    simulator.drag(0, 0, toX, 0, duration);
    // The rows leave out the press, hence one more; "whole steps" lists 11 entries and needs 12
    // events.
    QVERIFY(waitForEvents(target, expected.size() + 1));
    QCOMPARE(target.events.size(), expected.size() + 1);

    QCOMPARE(target.events.first().type, QEvent::MouseButtonPress);
    QCOMPARE(target.events.first().pos, QPoint(0, 0));
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList want = expected.at(i).split(' ');
        const Received& got = target.events.at(i + 1);
        QCOMPARE(got.type, want.at(0) == "M" ? QEvent::MouseMove : QEvent::MouseButtonRelease);
        QCOMPARE(got.pos, QPoint(want.at(1).toInt(), 0));
        // Allows timers to be 5 % early: an event due at 50 ms may come from 47 ms on, as the
        // integer division rounds 47.5 down. There is no upper limit.
        QVERIFY2(got.at >= want.at(2).toInt() * 95 / 100,
                 qPrintable(QStringLiteral("%1 came at %2").arg(expected.at(i)).arg(got.at)));
        if (got.type == QEvent::MouseMove)
            QCOMPARE(got.buttons, Qt::MouseButtons(Qt::LeftButton));
    }
}

void GestureSimulatorTest::shouldSendToTheGrabbingWidgetOutsideIt()
{
    QWidget target;
    target.resize(300, 100);
    Recorder* grabber = new Recorder(&target, true);
    grabber->setGeometry(0, 0, 100, 100);
    Recorder* other = new Recorder(&target);
    other->setGeometry(200, 0, 100, 100);
    // A widget can grab the mouse only while it is visible.
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));

    GestureSimulator simulator;
    simulator.setTarget(&target);
    // Starts inside the grabber and ends at x = 250, over the other child, which covers 200 to
    // 299. At 50 ms a step, 100 ms give a press, two moves and a release: the four events awaited
    // below.
    simulator.drag(50, 50, 250, 50, 100);
    QVERIFY(waitForEvents(*grabber, 4));
    QTest::qWait(50);
    QVERIFY(other->events.isEmpty());
    QCOMPARE(grabber->events.last().type, QEvent::MouseButtonRelease);
    // The point is mapped into the grabbing widget, outside its own rectangle.
    QCOMPARE(grabber->events.last().pos, QPoint(250, 50));
}

void GestureSimulatorTest::shouldSendToTheTargetWhenNoChildIsUnderThePoint()
{
    Recorder target;
    target.resize(300, 100);
    Recorder* child = new Recorder(&target);
    child->setGeometry(0, 0, 50, 50);
    GestureSimulator simulator;
    simulator.setTarget(&target);
    // Outside the child, which covers only 50 by 50 pixels, so the target itself must get both
    // events.
    simulator.tap(150, 80);
    QVERIFY(waitForEvents(target, 2));
    QVERIFY(child->events.isEmpty());

    simulator.tap(10, 20);
    QVERIFY(waitForEvents(*child, 2));
    QCOMPARE(child->events.first().pos, QPoint(10, 20));
}

void GestureSimulatorTest::shouldWorkAWidgetInsideAGraphicsScene()
{
    // A page of a graphics window: the button lives in a scene shown by a view inside
    // the target, moved away from the scene's origin.
    QWidget target;
    target.resize(400, 300);
    auto* view = new QGraphicsView(&target);
    view->setGeometry(0, 0, 400, 300);
    // Without a frame or scroll bars, and with a scene as large as the view, scene coordinates
    // equal target coordinates.
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* scene = new QGraphicsScene(0, 0, 400, 300, view);
    view->setScene(scene);
    // Created without a parent because the scene accepts only top-level widgets; the proxy then
    // owns it.
    auto* button = new QPushButton(QStringLiteral("Add"));
    button->resize(100, 40);
    QGraphicsProxyWidget* proxy = scene->addWidget(button);
    proxy->setPos(150, 120);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));

    QSignalSpy clicked(button, &QPushButton::clicked);
    GestureSimulator simulator;
    simulator.setTarget(&target);
    // The middle of the button, which spans 150 to 249 across and 120 to 159 down.
    simulator.tap(200, 140);
    QTRY_COMPARE(clicked.count(), 1);
    // An empty spot of the scene. The wait outlasts the 100 ms until the release, so a wrong click
    // would be counted.
    simulator.tap(20, 20);
    QTest::qWait(150);
    QCOMPARE(clicked.count(), 1);
}

void GestureSimulatorTest::shouldMarkOnlyMouseEventsDuringDelivery()
{
    Rig rig(100);
    Recorder& target = rig.target;
    GestureSimulator& simulator = rig.simulator;

    simulator.drag(10, 10, 60, 10, 100);
    QVERIFY(waitForEvents(target, 4));
    for (const Received& e : qAsConst(target.events))
        QVERIFY(e.simulated);

    // Outside a delivery nothing counts as simulated.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QVERIFY(!GestureSimulator::isSimulatedEvent(&press));

    // During a delivery, other event types do not count.
    class KeyProbe : public QObject
    {
    public:
        // Never sent; it only serves as a question to put to the simulator while a mouse press is
        // being delivered.
        QKeyEvent key{QEvent::KeyPress, Qt::Key_A, Qt::NoModifier};
        // Starts as true so that the test cannot pass unless the filter really asked and got
        // false.
        bool keySimulated = true;
        bool sawPress = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress) {
                sawPress = true;
                keySimulated = GestureSimulator::isSimulatedEvent(&key);
            }
            return false;
        }
    } probe;
    target.installEventFilter(&probe);
    simulator.tap(5, 5);
    QVERIFY(QTest::qWaitFor([&] { return probe.sawPress; }));
    QVERIFY(!probe.keySimulated);
}

void GestureSimulatorTest::shouldClearTheTargetForANonWidget()
{
    GestureSimulator simulator;
    QSignalSpy changed(&simulator, &GestureSimulator::targetChanged);
    QObject notAWidget;
    // The target is null already, so clearing it changes nothing and must emit nothing.
    simulator.setTarget(&notAWidget);
    QCOMPARE(changed.count(), 0);

    QWidget widget;
    simulator.setTarget(&widget);
    // Setting the same target again is no change either, so both calls together give one signal.
    simulator.setTarget(&widget);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(simulator.target(), &widget);

    simulator.setTarget(&notAWidget);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().value<QObject*>(), nullptr);
    QCOMPARE(simulator.target(), nullptr);
}

void GestureSimulatorTest::shouldDropPendingEventsOnCancel()
{
    Rig rig(100);
    Recorder& target = rig.target;
    GestureSimulator& simulator = rig.simulator;
    CancelOnPress canceller(simulator);
    target.installEventFilter(&canceller);
    // With 50 ms steps this would send six moves and a release after the press. The wait of 400 ms
    // outlasts the whole drag, so anything left uncancelled would show.
    simulator.drag(0, 0, 50, 0, 300);
    QVERIFY(waitForEvents(target, 1));
    QTest::qWait(400);
    QCOMPARE(target.events.size(), 1);
    QCOMPARE(target.events.first().type, QEvent::MouseButtonPress);
}

void GestureSimulatorTest::shouldQueueNothingWithoutTarget()
{
    Recorder widget;
    widget.resize(100, 100);
    {
        GestureSimulator simulator;
        // Without a target the tap must be discarded, not kept for the widget set on the next
        // line.
        simulator.tap(10, 10);
        simulator.setTarget(&widget);
        QTest::qWait(150);
    }
    QVERIFY(widget.events.isEmpty());

    // A target deleted with events pending: nothing is sent, nothing crashes.
    GestureSimulator simulator;
    Recorder* doomed = new Recorder;
    simulator.setTarget(doomed);
    simulator.longTap(10, 10);
    // Waiting for the press makes sure that the gesture has begun and its release is pending when
    // the target is deleted.
    QVERIFY(waitForEvents(*doomed, 1));
    delete doomed;
    QTest::qWait(950);
    // The simulator notices the deletion and does not keep a dangling pointer.
    QCOMPARE(simulator.target(), nullptr);
}

QTEST_MAIN(GestureSimulatorTest)
#include "gesturesimulatortest.moc"
