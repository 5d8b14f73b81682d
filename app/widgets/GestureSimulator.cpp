/*
 * Plays mouse gestures on a target widget by queuing events and delivering them one by one. The
 * gesture methods only fill the queue, which is ordered by due time, and start one single-shot
 * timer per entry. Each timer runs sendNextEvent(), which takes whatever is at the front, moves
 * the real cursor and sends the event synchronously. The first event picks the receiver, which is
 * kept until the queue runs empty. A pointer to the event in delivery tells simulated input from
 * the window system's own.
 */
#include "GestureSimulator.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <list>

namespace {

struct ScheduledEvent
{
    // Milliseconds on the simulator's clock; it orders the queue, while the timers decide when
    // entries are sent.
    qint64 due;
    QEvent::Type type;
    int x;
    int y;
};

// The event being delivered at this moment; null between deliveries.
QEvent* currentSimulatedEvent = nullptr;

// Moving the cursor makes the window system report a move of its own, without buttons.
// Arriving between a simulated press and its release it would end the drag (a graphics
// scene drops its mouse grabber), so such echoes of our own cursor moves are swallowed.
class CursorEchoFilter : public QObject
{
public:
    // Global position of the latest cursor move made by sendNextEvent().
    QPoint lastWarp;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // During a delivery nothing is filtered, so the simulated moves themselves get through.
        if (event->type() != QEvent::MouseMove || currentSimulatedEvent)
            return false;
        auto* move = static_cast<QMouseEvent*>(event);
        return move->buttons() == Qt::NoButton && move->globalPos() == lastWarp;
    }
};

// Maps a point of the target into the widget that receives the event. When the
// receiver lives in a graphics scene that is shown inside the target (a page of a
// graphics window), the point goes target -> view -> scene -> proxy -> widget.
QPoint mapToReceiver(QWidget* target, QWidget* widget, const QPoint& point)
{
    QWidget* top = widget->window();
    QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
    // Skipped when target and receiver sit in the same proxy, or both in none, as global positions
    // are then enough.
    if (proxy && proxy != target->window()->graphicsProxyWidget() && proxy->scene()
        && !proxy->scene()->views().isEmpty()) {
        QGraphicsView* view = proxy->scene()->views().first();
        const QPoint inView = view->mapFromGlobal(target->mapToGlobal(point));
        const QPointF inScene = view->mapToScene(inView);
        const QPointF inProxy = proxy->mapFromScene(inScene);
        const QPoint inTop(qRound(inProxy.x()), qRound(inProxy.y()));
        return widget->mapFrom(top, inTop);
    }
    // Through the global position, so that a grabbing widget outside the target works too.
    return widget->mapFromGlobal(target->mapToGlobal(point));
}

} // namespace

class GestureSimulator::Private
{
public:
    QPointer<QWidget> target;
    std::list<ScheduledEvent> queue;
    QElapsedTimer clock;
    // Kept for the whole run, so moves and the release reach the widget that got the press, even
    // when the point has left it.
    QPointer<QWidget> receiver;
    // The button held between events, which the moves of a drag have to report.
    Qt::MouseButtons buttons = Qt::NoButton;
    CursorEchoFilter echoFilter;
};

GestureSimulator::GestureSimulator(QObject* parent)
    : QObject(parent)
    , d(new Private)
{
    d->clock.start();
}

GestureSimulator::~GestureSimulator()
{
    delete d;
}

QObject* GestureSimulator::target() const
{
    return d->target.data();
}

void GestureSimulator::setTarget(QObject* target)
{
    // An object that is not a widget becomes null and so clears the target.
    QWidget* widget = qobject_cast<QWidget*>(target);
    if (widget == d->target.data())
        return;
    d->target = widget;
    emit targetChanged(widget);
}

void GestureSimulator::scheduleMouseEvent(int delay, QEvent::Type type, int x, int y)
{
    if (!d->target)
        return;
    const qint64 due = d->clock.elapsed() + delay;
    // Goes behind entries with the same due time, which keeps the order of calls: a drag's last
    // move and its release can both be due at 500 ms, and the move must come first.
    auto later = d->queue.begin();
    while (later != d->queue.end() && later->due <= due)
        ++later;
    d->queue.insert(later, ScheduledEvent{due, type, x, y});
    QTimer::singleShot(delay, this, SLOT(sendNextEvent()));
}

void GestureSimulator::tap(int x, int y)
{
    scheduleMouseEvent(0, QEvent::MouseButtonPress, x, y);
    scheduleMouseEvent(100, QEvent::MouseButtonRelease, x, y);
}

void GestureSimulator::longTap(int x, int y)
{
    scheduleMouseEvent(0, QEvent::MouseButtonPress, x, y);
    scheduleMouseEvent(900, QEvent::MouseButtonRelease, x, y);
}

void GestureSimulator::drag(int x1, int y1, int x2, int y2, int duration)
{
    scheduleMouseEvent(0, QEvent::MouseButtonPress, x1, y1);
    // One move every 50 ms. From x 0 to 105 in 500 ms there are 10 steps of 10, since the division
    // drops the remainder; the last step reaches 100 and the release lands on 105.
    const int steps = duration / 50;
    if (steps > 0) {
        const int dx = (x2 - x1) / steps;
        const int dy = (y2 - y1) / steps;
        for (int i = 1; i <= steps; ++i)
            scheduleMouseEvent(50 * i, QEvent::MouseMove, x1 + i * dx, y1 + i * dy);
    }
    // Covers a duration that is no multiple of 50: at 520 ms the steps end at 500 and this move
    // reaches the end point. Under 50 ms it is the only move.
    if (duration > steps * 50)
        scheduleMouseEvent(duration, QEvent::MouseMove, x2, y2);
    scheduleMouseEvent(duration, QEvent::MouseButtonRelease, x2, y2);
}

void GestureSimulator::drag(int x1, int y1, int x2, int y2)
{
    drag(x1, y1, x2, y2, 500);
}

void GestureSimulator::cancel()
{
    d->queue.clear();
    // The delivery that would have emptied the queue and removed the filter no longer comes.
    QCoreApplication::instance()->removeEventFilter(&d->echoFilter);
}

void GestureSimulator::sendNextEvent()
{
    if (!d->target || d->queue.empty())
        return;
    const ScheduledEvent next = d->queue.front();
    d->queue.pop_front();
    const QPoint point(next.x, next.y);

    if (!d->receiver) {
        // childAt() finds nothing where the target has no child, and then the target itself
        // receives the event.
        d->receiver = d->target->childAt(point);
        if (!d->receiver)
            d->receiver = d->target;
    }
    // A widget that holds the mouse grab takes precedence, as it does for real input.
    QWidget* widget = QWidget::mouseGrabber();
    if (!widget)
        widget = d->receiver;

    // Follows Qt's convention: a press reports the left button as cause and as held, a move only
    // as held, a release only as cause.
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons = d->buttons;
    if (next.type == QEvent::MouseButtonPress) {
        button = Qt::LeftButton;
        buttons = Qt::LeftButton;
        d->buttons = Qt::LeftButton;
    } else if (next.type == QEvent::MouseButtonRelease) {
        button = Qt::LeftButton;
        buttons = Qt::NoButton;
        d->buttons = Qt::NoButton;
    }

    const QPoint global = d->target->mapToGlobal(point);
    QMouseEvent event(next.type, mapToReceiver(d->target, widget, point), global, button, buttons,
                      Qt::NoModifier);
    if (next.type == QEvent::MouseButtonPress)
        QCoreApplication::instance()->installEventFilter(&d->echoFilter);
    // Set before the cursor moves, because the echo is recognised by this position.
    d->echoFilter.lastWarp = global;
    QCursor::setPos(global);
    currentSimulatedEvent = &event;
    QCoreApplication::sendEvent(widget, &event);
    // The event lives on the stack, so the pointer must not outlast the delivery.
    currentSimulatedEvent = nullptr;

    if (d->queue.empty()) {
        // Lets the next gesture choose its receiver from its own first point.
        d->receiver = nullptr;
        QCoreApplication::instance()->removeEventFilter(&d->echoFilter);
    }
}

bool GestureSimulator::isSimulatedEvent(QEvent* event)
{
    if (!currentSimulatedEvent || !event)
        return false;
    // Only the type is compared, not the pointer, so a new mouse event that Qt makes while passing
    // the simulated one on to a widget embedded in a scene counts too.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

