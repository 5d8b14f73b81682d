/*
 * Swallows or logs events for the whole application through one filter, with its settings and
 * counters in a single static State. Blocking and logging share that filter: whichever starts
 * first installs it, and it goes when neither is on. An event that reaches eventFilter() is
 * offered to the log first and to the block second, and the first to answer true ends its
 * delivery. A safety timer ends a block that lasts too long. The State has no lock, so calls
 * belong on the application's thread.
 */
#include "EventWatcher.h"

#include "DebugString.h"
#include "TavixLog.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

const int UnblockDelay = 300;
const int DefaultBlockingTimeout = 3000;

struct State
{
    // Number of blocks still open; the filter swallows input while it is above zero.
    int blockDepth = 0;
    bool logging = false;
    // Set by a swallowed widget press or double click, and cleared by the next release seen while
    // blocking or by a new outermost block.
    bool pressSwallowed = false;
    EventWatcher::EventTypes eventTypes = EventWatcher::AllEvents;
    int blockingTimeout = DefaultBlockingTimeout;
    // Made at the first block, owned by the watcher and reused afterwards.
    QTimer* safetyTimer = nullptr;
};

State& state()
{
    static State s;
    return s;
}

using TypeList = std::vector<int>;

// Joins the groups and sorts the result, because inGroup() searches it by halves.
TypeList sorted(std::initializer_list<const TypeList*> groups)
{
    TypeList all;
    for (const TypeList* group : groups)
        all.insert(all.end(), group->begin(), group->end());
    std::sort(all.begin(), all.end());
    return all;
}

const TypeList& mouseEvents()
{
    // Kept in ascending enum order, since logEvent() passes this list to inGroup() without sorting
    // it.
    static const TypeList types{QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                QEvent::MouseMove};
    return types;
}

const TypeList& keyEvents()
{
    static const TypeList types{QEvent::KeyPress, QEvent::KeyRelease};
    return types;
}

const TypeList& sceneMouseEvents()
{
    // Ascending enum order matters here too; the key, grab and other lists are only searched after
    // sorted() has merged them.
    static const TypeList types{QEvent::GraphicsSceneMouseMove, QEvent::GraphicsSceneMousePress,
                                QEvent::GraphicsSceneMouseRelease, QEvent::GraphicsSceneMouseDoubleClick};
    return types;
}

const TypeList& otherInputEvents()
{
    static const TypeList types{QEvent::Wheel,
                                QEvent::NonClientAreaMouseMove,
                                QEvent::NonClientAreaMouseButtonPress,
                                QEvent::NonClientAreaMouseButtonRelease,
                                QEvent::NonClientAreaMouseButtonDblClick,
                                QEvent::TouchBegin,
                                QEvent::TouchUpdate,
                                QEvent::TouchEnd,
                                QEvent::Gesture,
                                QEvent::GestureOverride};
    return types;
}

const TypeList& grabEvents()
{
    static const TypeList types{QEvent::GrabMouse, QEvent::UngrabMouse, QEvent::GrabKeyboard,
                                QEvent::UngrabKeyboard};
    return types;
}

const TypeList& loggedInputEvents()
{
    static const TypeList types =
        sorted({&mouseEvents(), &sceneMouseEvents(), &keyEvents(), &otherInputEvents(), &grabEvents()});
    return types;
}

bool inGroup(const TypeList& group, int type)
{
    return std::binary_search(group.begin(), group.end(), type);
}

QByteArray hexAddress(const void* pointer)
{
    // Pads to eight digits without cutting longer addresses: 0x1234 becomes 0x00001234.
    return "0x" + QByteArray::number(quintptr(pointer), 16).rightJustified(8, '0');
}

QByteArray eventTag(QEvent* event, QObject* receiver)
{
    QByteArray tag = "EVENT QEvent(\033[1;35m" + hexAddress(event) + "\033[1;37m) \033[1;35m->\033[1;37m QObject(\033[1;35m"
        + hexAddress(receiver) + "\033[1;37m)";
    return Tavix::levelTag(tag.constData(), Tavix::LogColour::Magenta);
}

// Copies of a QDebug share one stream, so the line is written when the caller's statement ends and
// the last copy goes, after the caller's value has been added.
QDebug logLine(const QByteArray& tag, const char* label)
{
    QDebug stream = qDebug();
    stream << DebugString(tag);
    stream.space();
    stream << label;
    return stream;
}

} // namespace

EventWatcher::EventWatcher(QObject* parent) : QObject(parent)
{
}

EventWatcher* EventWatcher::instance()
{
    // The application object becomes the parent at the first call, so it has to exist by then.
    static EventWatcher* watcher = new EventWatcher(QCoreApplication::instance());
    return watcher;
}

bool EventWatcher::isBlocking()
{
    return state().blockDepth > 0;
}

bool EventWatcher::isLogging()
{
    return state().logging;
}

int EventWatcher::blockingTimeout()
{
    return state().blockingTimeout;
}

void EventWatcher::setBlockingTimeout(int milliseconds)
{
    state().blockingTimeout = milliseconds;
}

void EventWatcher::install()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(instance());
}

void EventWatcher::uninstall()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(instance());
}

void EventWatcher::startLogging(EventTypes types)
{
    State& s = state();
    // Tested before the flag is set: a filter installed by an open block, or by earlier logging,
    // stays as it is and only the event types change.
    if (!s.logging && !s.blockDepth)
        install();
    s.logging = true;
    s.eventTypes = types;
}

void EventWatcher::stopLogging()
{
    State& s = state();
    s.logging = false;
    // An open block still needs the filter; unblockInputEvents() then removes it.
    if (!s.blockDepth)
        uninstall();
}

void EventWatcher::blockInputEvents()
{
    State& s = state();
    if (!s.blockDepth) {
        if (!s.logging)
            install();
        // A press swallowed in an earlier block must not affect a release in this one.
        s.pressSwallowed = false;
    }
    ++s.blockDepth;
    if (!s.safetyTimer) {
        s.safetyTimer = new QTimer(instance());
        s.safetyTimer->setSingleShot(true);
        QObject::connect(s.safetyTimer, &QTimer::timeout, &EventWatcher::releaseAfterTimeout);
    }
    // Every nested call restarts the wait. With a timeout of 3000 ms, blocks at 0 and 2000 ms are
    // released at 5000 ms, not at 3000.
    s.safetyTimer->start(s.blockingTimeout);
}

void EventWatcher::unblockInputEvents()
{
    State& s = state();
    // A surplus call does nothing, so the depth cannot go below zero, for instance when a caller
    // unblocks after the timeout has already released everything.
    if (!s.blockDepth)
        return;
    if (--s.blockDepth)
        return;
    if (s.safetyTimer)
        s.safetyTimer->stop();
    if (!s.logging)
        uninstall();
}

void EventWatcher::releaseAfterTimeout()
{
    State& s = state();
    if (!s.blockDepth)
        return;
    tWarning() << "Input stayed blocked for" << s.blockingTimeout << "ms; releasing it";
    // Drops all nested levels at once: from a depth of 3, a plain unblock would only reach 2 and
    // input would stay blocked.
    s.blockDepth = 1;
    unblockInputEvents();
}

void EventWatcher::unblockInputEventsLater()
{
    // Releases one level after 300 ms. The watcher is the timer's context, so nothing runs once it
    // is destroyed.
    QTimer::singleShot(UnblockDelay, instance(), [] { unblockInputEvents(); });
}

bool EventWatcher::logEvent(QObject* receiver, QEvent* event)
{
    const int type = event->type();
    // With InputEvents chosen, everything outside the merged input list passes unlogged.
    if (state().eventTypes != AllEvents && !inGroup(loggedInputEvents(), type))
        return false;
    const QByteArray tag = eventTag(event, receiver);
    logLine(tag, "event =") << event;
    logLine(tag, "    receiver  =") << receiver;
    if (receiver)
        logLine(tag, "    parent    =") << receiver->parent();
    if (inGroup(mouseEvents(), type)) {
        // The type test above is what makes this cast valid.
        auto* mouse = static_cast<QMouseEvent*>(event);
        logLine(tag, "    pos       =") << mouse->pos();
        logLine(tag, "    globalPos =") << mouse->globalPos();
        // Holding Control makes the filter swallow the event, after it has been logged; this
        // covers moves and releases as well as presses.
        return mouse->modifiers() & Qt::ControlModifier;
    }
    if (inGroup(sceneMouseEvents(), type)) {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        logLine(tag, "    pos       =") << mouse->pos();
        logLine(tag, "    scenePos  =") << mouse->scenePos();
        logLine(tag, "    screenPos =") << mouse->screenPos();
        return mouse->modifiers() & Qt::ControlModifier;
    }
    return false;
}

bool EventWatcher::blockEvent(QObject* receiver, QEvent* event)
{
    State& s = state();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (event->type() != QEvent::MouseButtonRelease) {
            s.pressSwallowed = true;
            return true;
        } else {
            // A release is swallowed only if a press was swallowed before it and the receiver is
            // the viewport of a scroll area. Other widgets still get theirs.
            bool swallow = false;
            if (s.pressSwallowed && receiver && receiver->isWidgetType()) {
                auto* area = qobject_cast<QAbstractScrollArea*>(receiver->parent());
                swallow = area && area->viewport() == receiver;
            }
            // One swallowed press accounts for one release at most, even if that release was let
            // through.
            s.pressSwallowed = false;
            return swallow;
        }
    // These are swallowed without setting pressSwallowed, which tracks widget mouse events alone.
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::KeyPress:
        return true;
    // Moves, wheel events and key releases pass during a block.
    default:
        return false;
    }
}

bool EventWatcher::eventFilter(QObject* receiver, QEvent* event)
{
    // Qt hands each input event to the native window first and then passes it on to the
    // widget. Both duties act on it once, at the widget, where the scroll-area rule of the
    // block can see the viewport and the log names the widget that gets it.
    if (receiver && receiver->isWindowType() && inGroup(loggedInputEvents(), event->type()))
        return QObject::eventFilter(receiver, event);
    // Logging comes first, so events that the block then swallows still appear in the log.
    if (state().logging && logEvent(receiver, event))
        return true;
    if (state().blockDepth && blockEvent(receiver, event))
        return true;
    return QObject::eventFilter(receiver, event);
}
