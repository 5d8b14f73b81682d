#ifndef TAVIX_RECURRENCEPREVIEWITEM_H
#define TAVIX_RECURRENCEPREVIEWITEM_H

#include <QAbstractButton>

#include <memory>

struct RecurrencePreviewItemPrivate;

namespace Ui {
class RecurrencePreviewItem;
}

#include "Todo.h"

using Tavix::Todo;

// One recurrence of the home screen's strip: a repeat sign and the title of the rule's
// sample task. A click emits recurrencePreviewClicked() with the sample.
class RecurrencePreviewItem : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int TitleLength = 30;

    explicit RecurrencePreviewItem(QWidget* parent = nullptr);
    ~RecurrencePreviewItem() override;

    void setTodo(Todo* task);
    Todo* todo() const;

signals:
    void recurrencePreviewClicked(Todo* task);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void clickedSlot();

private:
    std::unique_ptr<Ui::RecurrencePreviewItem> ui;
    std::unique_ptr<RecurrencePreviewItemPrivate> d;
};

#endif
