#ifndef TAVIX_ALARMPOPUP_H
#define TAVIX_ALARMPOPUP_H

#include "PopupLook.h"
#include "UnifiedPluginManager.h"

#include <QWidget>

#include <memory>

namespace Tavix {
class Todo;
}

namespace Ui {
class AlarmPopup;
}

struct AlarmPopupPrivate;

// The actions on a task of the home screen's alarm strip: Execute (when its action can
// run), Disable Alarm, Edit Task, Edit Alarm and Done. Every change ends, directly or
// when the opened editor hides, in updateMainWindow(). One popup per process.
class AlarmPopup : public QWidget
{
    Q_OBJECT

public:
    // The popup, made without a parent on the first call and never destroyed.
    static AlarmPopup* instance();
    ~AlarmPopup() override;

    // The task the actions work on; not owned, it must live while the popup is open.
    void setTodo(Tavix::Todo* task);

signals:
    void updateMainWindow();

public slots:
    // Writes the alarm editor's alarm; runs when the alarm editor's window hides.
    void saveTodosAlarm();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void buttonClicked();

private:
    explicit AlarmPopup(QWidget* parent = nullptr);
    QList<PopupLook::Column> columns() const;
    void layOut();
    void fitTitle();
    void editAlarm();
    void editTask();
    void setDone();
    void execute();
    // Ends an execution of the task with this id, once its outcome has come.
    void finishExecution(int taskId, const Tavix::UnifiedPluginManager::Outcome& outcome);
    void disableAlarm();
    // Switches the task's first alarm off; false, logged, when the task has none.
    void disableFirstAlarm();
    void finish();

    std::unique_ptr<Ui::AlarmPopup> ui;
    std::unique_ptr<AlarmPopupPrivate> d;
};

#endif
