#ifndef TAVIX_ALARMPREVIEWITEM_H
#define TAVIX_ALARMPREVIEWITEM_H

#include <QAbstractButton>

#include <memory>

struct AlarmPreviewItemPrivate;

namespace Ui {
class AlarmPreviewItem;
}

#include "Todo.h"

using Tavix::Todo;

// One alarm of the home screen's strip: a bell, the task's title and the time of its
// first alarm in the task's own zone. A click emits alarmPreviewClicked() with the task.
// An alarm that has passed unanswered shows as missed: its own bell and ground.
class AlarmPreviewItem : public QAbstractButton
{
    Q_OBJECT

public:
    // Longest title shown whole.
    static constexpr int TitleLength = 30;

    explicit AlarmPreviewItem(QWidget* parent = nullptr);
    ~AlarmPreviewItem() override;

    // Shows the task, which has at least one alarm (a task without one shows no time).
    void setTodo(Todo* task);
    Todo* todo() const;

    void setMissed(bool missed);
    bool isMissed() const;

signals:
    void alarmPreviewClicked(Todo* task);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void slotClicked();

private:
    std::unique_ptr<Ui::AlarmPreviewItem> ui;
    std::unique_ptr<AlarmPreviewItemPrivate> d;
};

#endif
