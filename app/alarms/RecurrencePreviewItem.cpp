/*
 * Shows one task's title as a clickable row and reports clicks together with that task. setTodo()
 * stores the pointer and fits the label; clickedSlot() turns the button's plain click into a
 * signal carrying the pointer. The background is rescaled on resize and drawn on paint.
 */
#include "RecurrencePreviewItem.h"

#include "ui_RecurrencePreviewItem.h"

#include "PreviewRow.h"
#include "ScaledPixmap.h"
#include "Todo.h"

namespace {

// The form's label font size.
const int SamplePointSize = 14;

} // namespace

struct RecurrencePreviewItemPrivate {
    // Not owned, and null until setTodo() is called; a click then emits a null task.
    Todo* todo = nullptr;
    ScaledPixmap background;
};

RecurrencePreviewItem::RecurrencePreviewItem(QWidget* parent)
    : QAbstractButton(parent)
    , ui(new Ui::RecurrencePreviewItem)
    , d(new RecurrencePreviewItemPrivate)
{
    ui->setupUi(this);
    PreviewRow::setUp(this, d->background);
    connect(this, &QAbstractButton::clicked, this, &RecurrencePreviewItem::clickedSlot);
}

RecurrencePreviewItem::~RecurrencePreviewItem() = default;

void RecurrencePreviewItem::setTodo(Todo* task)
{
    d->todo = task;
    // A null task clears the label.
    PreviewRow::fitText(ui->SampleLabel, task ? PreviewRow::titleText(task->readableFormatString(), TitleLength) : QString(),
                        SamplePointSize);
    update();
}

Todo* RecurrencePreviewItem::todo() const
{
    return d->todo;
}

void RecurrencePreviewItem::clickedSlot()
{
    emit recurrencePreviewClicked(d->todo);
}

void RecurrencePreviewItem::paintEvent(QPaintEvent*)
{
    PreviewRow::paintBackground(this, d->background);
}

void RecurrencePreviewItem::resizeEvent(QResizeEvent*)
{
    d->background.rescale(size());
}
