#include "AlarmPreview.h"

#include "AlarmPreviewItem.h"
#include "LabelWithBackground.h"
#include "RecurrencePreviewItem.h"
#include "ThemeEngine.h"

#include <QTimer>
#include <QVBoxLayout>

#include <deque>

struct PendingEntry {
    int kind;
    Todo* task;
};

struct AlarmPreviewPrivate {
    QList<Todo*> todos;
    QVBoxLayout* rowsLayout = nullptr;
    bool missedHeaderPending = true;
    bool alarmHeaderPending = true;
    bool recurrenceHeaderPending = true;
    // Headers and rows not built yet, in order, and the bottom of the built ones. A strip
    // may hold tens of thousands; only the few on screen are taken off the front.
    std::deque<PendingEntry> pending;
    int builtBottom = 0;
    bool buildScheduled = false;
    bool held = false;
    // Whether the strip has painted once: until then only the rows in view are built, so
    // that the home reaches the screen sooner.
    bool painted = false;
};

namespace {

const int RowsMargin = 4;
const int RowsSpacing = 8;
const int HeaderWidth = 188;
const int HeaderHeight = 25;

} // namespace

AlarmPreview::AlarmPreview(QWidget* parent) : QWidget(parent), d(new AlarmPreviewPrivate)
{
    d->builtBottom = RowsMargin;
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
    d->missedHeaderPending = true;
    d->alarmHeaderPending = true;
    d->recurrenceHeaderPending = true;
    d->todos.clear();
    d->pending.clear();
    d->builtBottom = RowsMargin;
    // An emptied strip must not scroll through the room its old rows needed.
    setMinimumHeight(MinimumHeight);
    resize(width(), MinimumHeight);
}

void AlarmPreview::addMissedAlarm(Todo* task)
{
    if (d->missedHeaderPending) {
        addEntry(MissedHeader, nullptr);
        d->missedHeaderPending = false;
    }
    addEntry(MissedRow, task);
}

void AlarmPreview::addAlarm(Todo* task)
{
    if (d->alarmHeaderPending) {
        addEntry(AlarmHeader, nullptr);
        d->alarmHeaderPending = false;
    }
    addEntry(AlarmRow, task);
}

void AlarmPreview::addRecurrence(Todo* task)
{
    if (d->recurrenceHeaderPending) {
        addEntry(RecurrenceHeader, nullptr);
        d->recurrenceHeaderPending = false;
    }
    addEntry(RecurrenceRow, task);
}

void AlarmPreview::holdLayout()
{
    d->held = true;
}

void AlarmPreview::releaseLayout()
{
    d->held = false;
    makeRoomForRows();
    buildVisibleRows();
}

void AlarmPreview::addEntry(EntryKind kind, Todo* task)
{
    if (task) {
        d->todos.append(task);
        if (!d->held)
            makeRoomForRows();
    }
    d->pending.push_back({kind, task});
    if (!d->held)
        buildVisibleRows();
}

void AlarmPreview::buildVisibleRows()
{
    d->buildScheduled = false;
    // What the scroll area shows and, once the strip is on screen, one screen more below it.
    const QWidget* view = parentWidget();
    const int shown = view ? view->height() : height();
    const int screens = d->painted ? 2 : 1;
    const int wanted = -y() + screens * qMax(shown, int(MinimumHeight));
    while (!d->pending.empty() && d->builtBottom < wanted) {
        const PendingEntry entry = d->pending.front();
        d->pending.pop_front();
        QWidget* widget = build(EntryKind(entry.kind), entry.task);
        d->rowsLayout->addWidget(widget);
        widget->show();
        d->builtBottom += widget->minimumHeight() + RowsSpacing;
    }
}

void AlarmPreview::scheduleBuild()
{
    if (d->pending.empty() || d->buildScheduled || d->held)
        return;
    d->buildScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        if (d->buildScheduled)
            buildVisibleRows();
    });
}

QWidget* AlarmPreview::build(EntryKind kind, Todo* task)
{
    switch (kind) {
    case MissedHeader:
        return makeHeader(QStringLiteral("MISSED"));
    case AlarmHeader:
        return makeHeader(QStringLiteral("ALARMS"));
    case RecurrenceHeader:
        return makeHeader(QStringLiteral("RECURRENCES"));
    case MissedRow:
        return makeAlarmRow(task, true);
    case AlarmRow:
        return makeAlarmRow(task, false);
    case RecurrenceRow:
        break;
    }
    auto* row = new RecurrencePreviewItem(this);
    row->setTodo(task);
    connect(row, &RecurrencePreviewItem::recurrencePreviewClicked, this,
            &AlarmPreview::recurrencePreviewClicked, Qt::UniqueConnection);
    return row;
}

QWidget* AlarmPreview::makeAlarmRow(Todo* task, bool missed)
{
    auto* row = new AlarmPreviewItem(this);
    row->setMissed(missed);
    row->setTodo(task);
    connect(row, &AlarmPreviewItem::alarmPreviewClicked, this, &AlarmPreview::alarmPreviewClicked,
            Qt::UniqueConnection);
    return row;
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
    if (!d->painted) {
        d->painted = true;
        scheduleBuild();
    }
}

void AlarmPreview::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleBuild();
}

void AlarmPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleBuild();
}

QWidget* AlarmPreview::makeHeader(const QString& text)
{
    auto* header = new LabelWithBackground(this);
    header->setBackground(ThemeEngine::instance()->pixmap(QStringLiteral("ButtonBg")));
    header->setFixedHeight(HeaderHeight);
    header->setFixedWidth(HeaderWidth);
    header->setAlignment(Qt::AlignCenter);
    header->setText(text);
    return header;
}

void AlarmPreview::makeRoomForRows()
{
    // Every row keeps its room below the others: growing the strip resizes it at once,
    // so the room is measured against the height the rows need, not the rows alone.
    const int needed = d->todos.size() * RowRoom + ExtraRoom;
    if (height() < needed)
        setMinimumHeight(needed);
}
