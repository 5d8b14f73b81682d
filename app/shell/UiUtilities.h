#ifndef TAVIX_UIUTILITIES_H
#define TAVIX_UIUTILITIES_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QEvent;
class QObject;
class QWidget;

// Calls the receiver's event() directly: no event filters, no application notify.
bool sendEventDirectly(QObject* receiver, QEvent* event);

// Runs a nested event loop until sender emits signal (Qt's string form, as made by
// SIGNAL(...)). There is no time-out: the caller must be sure the signal comes.
void waitForSignal(QObject* sender, const QByteArray& signal);

// Shows a short system note. It asks the system note service on the system bus and
// waits about a second at most; where no service answers the note shows as a banner
// over the active window.
void showInfoprint(const QString& text);

// Delivers one event to a widget and its whole tree, depth first, skipping child
// windows (dialogs and the like) and their trees.
void sendEventRecursively(QWidget* widget, QEvent* event);
void sendEventRecursively(QObject* object, QEvent* event);

// "right now", "5 minutes from now", "2 days ago" and the like.
QString relativeTimeText(const QDateTime& when, const QDateTime& reference);

#endif
