#include "TodoItemWidget.h"

#include "ui_TodoItemWidget.h"

#include "Alarm.h"
#include "MenuPreview.h"
#include "Query.h"
#include "Recurrence.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "Todo.h"
#include "ThemeFont.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmapCache>

namespace {

const int EditButtonSize = 55;
const int EditButtonRightRoom = 65;
const int EditButtonHalfHeight = 30;
const int TitlePointSize = 20;

// The status icon for alarm (A), attachments (B) and recurrence (C), indexed A*4 + B*2 + C.
const char* const StatusIcons[] = {
    "ListAllDisabled",  "ListRecurrent",      "ListAttachment", "ListRecurrentAttachment",
    "ListAlarm",        "ListAlarmRecurrent", "ListAlarmAttachment", "ListAllEnabled",
};

// Indexed portrait * 2 + pressed.
const char* const Backgrounds[] = {
    "ListBackgroundNormal", "ListBackgroundPressed",
    "ListBackgroundNormalPortrait", "ListBackgroundPressedPortrait",
};

const char* const DoneMark = "ListIsDone";

// The row's title in the room: a long title gives way in the words before the task's
// date text, so the time stays whole; a title without a date is cut at its end.
QString fitTitle(const Tavix::Todo* task, int maxLength, const QFontMetrics& metrics, int room)
{
    const QString title = todoDisplayText(task, maxLength);
    const QString full = task->readableFormatString();
    const QString date = task->readableDate();
    const int at = date.isEmpty() ? -1 : full.lastIndexOf(date);
    if (at > 0 && (full.size() > maxLength || metrics.horizontalAdvance(full) > room)) {
        const QString tail = QLatin1Char(' ') + full.mid(at).trimmed();
        QString words = full.left(at).trimmed();
        const int wordsLength = qMax(2, maxLength - tail.size());
        if (words.size() > wordsLength)
            words = words.left(wordsLength - 1) + QStringLiteral(" ...");
        const int left = room - metrics.horizontalAdvance(tail);
        if (left > metrics.horizontalAdvance(QStringLiteral("W\u2026")))
            return metrics.elidedText(words, Qt::ElideRight, left) + tail;
    }
    return room > 0 ? metrics.elidedText(title, Qt::ElideRight, room) : title;
}

// Shows the pixmap on the label unless it shows it already; true when it changed.
bool showPixmap(QLabel* label, const QPixmap& pixmap)
{
    if (label->pixmap(Qt::ReturnByValue).cacheKey() == pixmap.cacheKey())
        return false;
    label->setPixmap(pixmap);
    return true;
}

// The image stretched over the size, made once per image and size for every row.
QPixmap stretched(const QPixmap& source, const QSize& size)
{
    if (source.isNull() || source.size() == size)
        return source;
    const QString key = QStringLiteral("TodoItemWidget/%1/%2x%3").arg(source.cacheKey()).arg(size.width()).arg(size.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPixmapCache::insert(key, scaled);
    }
    return scaled;
}

} // namespace

struct TodoItemWidgetPrivate {
    Ui::TodoItemWidget ui;
    Tavix::Todo* todo = nullptr;
    bool pressed = false;
    bool portrait = false;
    bool dirty = false;
    QPixmap backgrounds[4];
    QString statusIcon = QStringLiteral("ListAllDisabled");
    QString doneMark;
    TextureButton* editButton = nullptr;

    int backgroundIndex() const { return (portrait ? 2 : 0) + (pressed ? 1 : 0); }
};

TodoItemWidget::TodoItemWidget(QWidget* parent) : QWidget(parent), d(new TodoItemWidgetPrivate)
{
    setObjectName(QStringLiteral("editor"));
    d->ui.setupUi(this);
    ThemeEngine* theme = ThemeEngine::instance();
    for (int i = 0; i < 4; ++i)
        d->backgrounds[i] = theme->pixmap(QLatin1String(Backgrounds[i]));

    d->editButton = new TextureButton(this);
    d->editButton->setObjectName(QStringLiteral("editButton"));
    d->editButton->setNormalPixmap(theme->pixmap(QStringLiteral("EditNormal")));
    d->editButton->setPressedPixmap(theme->pixmap(QStringLiteral("EditPressed")));
    d->editButton->raise();
    // Placed once from the form's size; it stays there whatever width the row takes.
    d->editButton->setGeometry(width() - EditButtonRightRoom, height() / 2 - EditButtonHalfHeight, EditButtonSize,
                               EditButtonSize);

    d->ui.label->setFont(ThemeFont::font(TitlePointSize));
    // The title ends where the edit button begins.
    d->ui.gridLayout_2->setContentsMargins(0, 0, width() - d->editButton->x(), 0);
    d->dirty = true;
}

TodoItemWidget::~TodoItemWidget() = default;

void TodoItemWidget::setTodo(Tavix::Todo* task)
{
    if (!task || task->is_deleted)
        return;
    d->todo = task;
    // A title wider than its room (the font in use may run wider than the one the row was
    // drawn for) ends in an ellipsis instead of under the edit button.
    // The done mark's column takes room only in the row of a done task: a row of an open
    // task starts its title right after the status icon.
    d->ui.ProjectIcons->setVisible(task->is_done);
    layout()->activate();
    d->ui.gridLayout_2->activate();
    const int room = d->ui.label->contentsRect().width() - 2 * d->ui.label->margin();
    const QString shown = fitTitle(task, d->portrait ? PortraitTitleLength : LandscapeTitleLength,
                                   d->ui.label->fontMetrics(), room);
    // Only a change of look asks for a new picture: a list that reads its tasks again
    // keeps the pictures of the rows that stayed the same.
    bool changed = false;
    if (d->ui.label->text() != shown) {
        d->ui.label->setText(shown);
        changed = true;
    }

    const bool alarm = !task->alarms->isEmpty() && task->alarms->first()->is_active;
    const bool attachments = !task->binaries->isEmpty();
    const bool recurrent = task->recurrence && task->recurrence->is_active;
    ThemeEngine* theme = ThemeEngine::instance();
    const QString statusIcon =
        QLatin1String(StatusIcons[(alarm ? 4 : 0) + (attachments ? 2 : 0) + (recurrent ? 1 : 0)]);
    changed |= showPixmap(d->ui.TodoIcons, theme->pixmap(statusIcon));
    d->statusIcon = statusIcon;

    // The mark follows the task both ways: a task done again later loses it.
    if (task->is_done) {
        d->doneMark = QLatin1String(DoneMark);
        changed |= showPixmap(d->ui.ProjectIcons, theme->pixmap(d->doneMark));
    } else if (!d->doneMark.isEmpty()) {
        d->doneMark.clear();
        changed |= showPixmap(d->ui.ProjectIcons, QPixmap());
    }
    if (changed)
        d->dirty = true;
}

Tavix::Todo* TodoItemWidget::todo() const
{
    return d->todo;
}

void TodoItemWidget::setPressed(bool pressed)
{
    if (d->pressed == pressed)
        return;
    d->pressed = pressed;
    d->dirty = true;
}

bool TodoItemWidget::isPressed() const
{
    return d->pressed;
}

void TodoItemWidget::setPortrait(bool portrait)
{
    d->portrait = portrait;
    const QSize size(portrait ? PortraitWidth : LandscapeWidth, RowHeight);
    setMinimumSize(size);
    setMaximumSize(size);
}

bool TodoItemWidget::isDirty() const
{
    return d->dirty;
}

void TodoItemWidget::clearDirty()
{
    d->dirty = false;
}

QString TodoItemWidget::backgroundName() const
{
    return QLatin1String(Backgrounds[d->backgroundIndex()]);
}

QString TodoItemWidget::statusIconName() const
{
    return d->statusIcon;
}

QString TodoItemWidget::doneMarkName() const
{
    return d->doneMark;
}

QLabel* TodoItemWidget::titleLabel() const
{
    return d->ui.label;
}

TextureButton* TodoItemWidget::editButton() const
{
    return d->editButton;
}

void TodoItemWidget::projectQueryFinished()
{
    auto* query = qobject_cast<Tavix::Query*>(sender());
    if (!query)
        return;
    d->ui.label->setText(d->ui.label->text() + QStringLiteral(" ( %1 )").arg(query->results->size()));
    d->dirty = true;
    emit refresh();
}

void TodoItemWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, stretched(d->backgrounds[d->backgroundIndex()], size()));
}

void TodoItemWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->dirty = true;
}

void TodoItemWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        d->ui.retranslateUi(this);
        d->dirty = true;
    }
}
