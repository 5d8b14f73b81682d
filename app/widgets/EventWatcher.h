#ifndef TAVIX_EVENTWATCHER_H
#define TAVIX_EVENTWATCHER_H

#include <QObject>

// One application-wide event filter with two duties:
//  - input blocking: presses of mouse and keys are swallowed while screens and popups
//    open. Blocks nest: each blockInputEvents() needs its unblockInputEvents(). A block
//    that is never released ends by itself after blockingTimeout() ms, with a warning.
//  - event logging ("-logevents", "-loginputevents"): every event or the input events
//    are written to the debug log; while logging a Control-click is swallowed.
// The filter is installed on the application only while one duty is on.
class EventWatcher : public QObject
{
    Q_OBJECT
public:
    enum EventTypes { InputEvents = 0, AllEvents = 1 };
    Q_ENUM(EventTypes)

    static EventWatcher* instance();

    static bool isBlocking();
    static bool isLogging();
    static int blockingTimeout();
    static void setBlockingTimeout(int milliseconds);

    bool eventFilter(QObject* receiver, QEvent* event) override;

public slots:
    static void startLogging(EventTypes types = AllEvents);
    static void stopLogging();
    static void blockInputEvents();
    static void unblockInputEvents();
    static void unblockInputEventsLater();

private:
    explicit EventWatcher(QObject* parent);
    static void install();
    static void uninstall();
    static void releaseAfterTimeout();
    bool logEvent(QObject* receiver, QEvent* event);
    static bool blockEvent(QObject* receiver, QEvent* event);
};

#endif
