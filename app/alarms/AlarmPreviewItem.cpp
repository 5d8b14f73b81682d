/*
 * Draws one clickable alarm row from a task pointer and a missed flag. setTodo() turns the task
 * into label texts once, so a later change to the task shows only after another call. setMissed()
 * swaps the bell and the background pixmap, which resizeEvent() fits to the row and paintEvent()
 * draws.
 */
#include "AlarmPreviewItem.h"

#include "ui_AlarmPreviewItem.h"

#include "Alarm.h"
#include "Pool.h"
#include "PreviewRow.h"
#include "ScaledPixmap.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"
#include "Todo.h"

struct AlarmPreviewItemPrivate {
    // Not owned. While it is null, both labels are empty and a click emits a null task.
    Todo* todo = nullptr;
    bool missed = false;
    ScaledPixmap background;
};

namespace {

const char* const StyleSheetTemplate =
    "QWidget#AlarmPreviewItem {\n"
    "background-color: rgba(255, 255, 255, 0);\n"
    "}\n"
    "QLabel {\n"
    "color: rgb(255, 255, 255);\n"
    "font: %1pt %2;\n"
    "}";
const int LabelPointSize = 16;

} // namespace

AlarmPreviewItem::AlarmPreviewItem(QWidget* parent)
    : QAbstractButton(parent)
    , ui(new Ui::AlarmPreviewItem)
    , d(new AlarmPreviewItemPrivate)
{
    ui->setupUi(this);
    PreviewRow::setUp(this, d->background);
    connect(this, &QAbstractButton::clicked, this, &AlarmPreviewItem::slotClicked);
    setStyleSheet(QString::fromLatin1(StyleSheetTemplate).arg(LabelPointSize).arg(ThemeFont::family()));
}

AlarmPreviewItem::~AlarmPreviewItem() = default;

void AlarmPreviewItem::setTodo(Todo* task)
{
    d->todo = task;
    QString time;
    if (task && !task->alarms->isEmpty()) {
        // The wall time of the task's zone, kept in UTC form: as a local time it would be
        // invalid inside the device's daylight-saving gap.
        const QDateTime utc = task->alarms->first()->alarmTime(Tavix::Utc);
        // The offset is in seconds: 22:30 UTC with an offset of 7200 shows as 00:30 of the next
        // day. An invalid time leaves the label empty.
        if (utc.isValid())
            time = Tavix::Pool::localizedDateTime(utc.toUTC().addSecs(Tavix::Entity::zoneOffset(task->time_zone)));
    }
    PreviewRow::fitText(ui->AlarmTimeLabel, time, LabelPointSize);
    PreviewRow::fitText(ui->TaskLabel, task ? PreviewRow::titleText(task->readableFormatString(), TitleLength) : QString(),
                        LabelPointSize);
    update();
}

Todo* AlarmPreviewItem::todo() const
{
    return d->todo;
}

void AlarmPreviewItem::setMissed(bool missed)
{
    // A new item starts as not missed, so setMissed(false) on it returns here and keeps the look
    // the constructor gave it.
    if (missed == d->missed)
        return;
    d->missed = missed;
    ThemeEngine* theme = ThemeEngine::instance();
    ui->label_3->setPixmap(theme->pixmap(QLatin1String(missed ? "AlarmMissedBell" : "AlarmBell")));
    // Scaled to the present size here, because a change of image alone brings no resize event.
    d->background.set(theme->pixmap(QLatin1String(missed ? "AlarmMissedBackground" : "AlarmWidgetBackground")),
                      size());
    update();
}

bool AlarmPreviewItem::isMissed() const
{
    return d->missed;
}

void AlarmPreviewItem::slotClicked()
{
    emit alarmPreviewClicked(d->todo);
}

void AlarmPreviewItem::paintEvent(QPaintEvent*)
{
    PreviewRow::paintBackground(this, d->background);
}

void AlarmPreviewItem::resizeEvent(QResizeEvent*)
{
    d->background.rescale(size());
}
