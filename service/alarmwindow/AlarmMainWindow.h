#ifndef TAVIX_ALARMMAINWINDOW_H
#define TAVIX_ALARMMAINWINDOW_H

#include "Alarm.h"
#include "Todo.h"

#include <QMainWindow>

class AlarmWidget;
class EarlyTapGuard;

// The service's alarm window, above every other window, titled "Tavix Alarm". Hidden
// until an alarm arrives; when the dialog is done with an alarm it hides and asks for the
// next one. Closing it snoozes the alarm on show. A tap that began before an alarm showed,
// or in its first moment, does nothing in it (EarlyTapGuard).
class AlarmMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit AlarmMainWindow(QWidget* parent = nullptr);
    ~AlarmMainWindow() override;

    AlarmWidget* alarmWidget() const { return widget; }

signals:
    void updateRequired(Tavix::Todo* todo, Tavix::Alarm* alarm);
    void nextAlarm(bool dropHead);

public slots:
    void alarmSignalReceived(Tavix::Todo* todo, Tavix::Alarm* alarm, bool last);
    void alarmWidgetClosing();
    // How many alarms wait behind the one shown.
    void waitingChanged(int waiting);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AlarmWidget* widget;
    EarlyTapGuard* tapGuard;
};

#endif
