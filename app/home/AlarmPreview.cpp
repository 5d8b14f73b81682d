#include "AlarmPreview.h"

#include "AlarmPreviewItem.h"
#include "LabelWithBackground.h"
#include "RecurrencePreviewItem.h"
#include "ThemeEngine.h"

#include <QVBoxLayout>

struct AlarmPreviewPrivate {
    QList<Todo*> todos;
    QVBoxLayout* rowsLayout = nullptr;
    bool alarmHeaderPending = true;
    bool recurrenceHeaderPending = true;
};

namespace {

const int RowsMargin = 4;
const int RowsSpacing = 8;
const int HeaderWidth = 188;
const int HeaderHeight = 25;

} // namespace

AlarmPreview::AlarmPreview(QWidget* parent) : QWidget(parent), d(new AlarmPreviewPrivate)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    d->rowsLayout = new QVBoxLayout;
    d->rowsLayout->setContentsMargins(RowsMargin, RowsMargin, RowsMargin, RowsMargin);
    d->rowsLayout->setSpacing(RowsSpacing);
    d->rowsLayout->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addLayout(d->rowsLayout);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
    setStyleSheet(QStringLiteral("AlarmPreview {background-color: transparent;}"));
}

AlarmPreview::~AlarmPreview() = default;

void AlarmPreview::clear()
{
    if (d->rowsLayout->count() > 0) {
        const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* child : children) {
            d->rowsLayout->removeWidget(child);
            delete child;
        }
    }
    d->alarmHeaderPending = true;
    d->recurrenceHeaderPending = true;
    d->todos.clear();
    // An emptied strip must not scroll through the room its old rows needed.
    setMinimumHeight(MinimumHeight);
    resize(width(), MinimumHeight);
}

void AlarmPreview::addAlarm(Todo* task)
{
    if (d->alarmHeaderPending) {
        addHeader(QStringLiteral("ALARMS"));
        d->alarmHeaderPending = false;
    }
    d->todos.append(task);
    makeRoomForRows();
    auto* row = new AlarmPreviewItem(this);
    row->setTodo(task);
    connect(row, &AlarmPreviewItem::alarmPreviewClicked, this, &AlarmPreview::alarmPreviewClicked,
            Qt::UniqueConnection);
    d->rowsLayout->addWidget(row);
    row->show();
}

void AlarmPreview::addRecurrence(Todo* task)
{
    if (d->recurrenceHeaderPending) {
        addHeader(QStringLiteral("RECURRENCES"));
        d->recurrenceHeaderPending = false;
    }
    d->todos.append(task);
    makeRoomForRows();
    auto* row = new RecurrencePreviewItem(this);
    row->setTodo(task);
    connect(row, &RecurrencePreviewItem::recurrencePreviewClicked, this,
            &AlarmPreview::recurrencePreviewClicked, Qt::UniqueConnection);
    d->rowsLayout->addWidget(row);
    row->show();
}

QList<Todo*> AlarmPreview::todos() const
{
    return d->todos;
}

QVBoxLayout* AlarmPreview::rowsLayout() const
{
    return d->rowsLayout;
}

void AlarmPreview::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void AlarmPreview::addHeader(const QString& text)
{
    auto* header = new LabelWithBackground(this);
    header->setBackground(ThemeEngine::instance()->pixmap(QStringLiteral("ButtonBg")));
    header->setFixedHeight(HeaderHeight);
    header->setFixedWidth(HeaderWidth);
    header->setAlignment(Qt::AlignCenter);
    header->setText(text);
    d->rowsLayout->addWidget(header);
    header->show();
}

void AlarmPreview::makeRoomForRows()
{
    // Every row keeps its room below the others: growing the strip resizes it at once,
    // so the room is measured against the height the rows need, not the rows alone.
    const int needed = d->todos.size() * RowRoom + ExtraRoom;
    if (height() < needed)
        setMinimumHeight(needed);
}
