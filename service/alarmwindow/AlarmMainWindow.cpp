/*
 * Frames the alarm dialog: an alarm comes in through alarmSignalReceived(), the widget's answer
 * goes out as updateRequired(), and its hiding signal then leads to the request for the next
 * alarm.
 */
#include "AlarmMainWindow.h"

#include "AlarmWidget.h"
#include "EarlyTapGuard.h"

#include <QCloseEvent>
#include <QDebug>

AlarmMainWindow::AlarmMainWindow(QWidget* parent)
    : QMainWindow(parent)
    , tapGuard(new EarlyTapGuard(this))
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("Tavix Alarm"));
    widget = new AlarmWidget(this);
    connect(widget, &AlarmWidget::updateRequired, this, &AlarmMainWindow::updateRequired);
    connect(widget, &AlarmWidget::hiding, this, &AlarmMainWindow::alarmWidgetClosing);
    setContentsMargins(0, 0, 0, 0);
    widget->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(widget);
    setFixedSize(widget->size());
}

AlarmMainWindow::~AlarmMainWindow() = default;

void AlarmMainWindow::alarmSignalReceived(Tavix::Todo* todo, Tavix::Alarm* alarm, bool last)
{
    if (!todo) {
        qWarning() << "Todo is NULL";
        return;
    }
    widget->doAlarm(todo, alarm, last);
    // Also when the window stays up: a new alarm under the finger.
    tapGuard->restart();
    show();
    raise();
    activateWindow();
}

void AlarmMainWindow::alarmWidgetClosing()
{
    hide();
    // Sent after hide(), so that an alarm shown in direct reply is not hidden again.
    emit nextAlarm(true);
}

void AlarmMainWindow::waitingChanged(int waiting)
{
    widget->setWaiting(waiting);
}

void AlarmMainWindow::closeEvent(QCloseEvent* event)
{
    // The close is refused and the window kept for later alarms; the snooze takes the same path as
    // the Snooze button.
    event->ignore();
    hide();
    widget->snoozeAlarm();
}

void AlarmMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // windowHandle() is null until the native window has been created, which is so by the time of
    // a show event.
    tapGuard->watch(windowHandle());
}
