#include "AlarmPreview.h"

#include "AlarmPreviewItem.h"
#include "LabelWithBackground.h"
#include "RecurrencePreviewItem.h"
#include "ThemeEngine.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QVector>

// Consecutive rows of one kind: the tasks of todos from first up to the next run's first,
// with the kind's header above them where this run is the kind's first.
struct RowRun {
    int rowKind;
    int first;
    bool header;
};

struct AlarmPreviewPrivate {
    QList<Todo*> todos;
    QVBoxLayout* rowsLayout = nullptr;
    bool missedHeaderPending = true;
    bool alarmHeaderPending = true;
    bool recurrenceHeaderPending = true;
    // The headers and rows in order, as runs over todos: a strip may hold tens of
    // thousands of rows, and only the few on screen are built. The first run whose start
    // is not built yet, the first row not built, and the bottom of the built ones.
    QVector<RowRun> runs;
    int nextRun = 0;
    int nextRow = 0;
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
    d->runs.clear();
    d->nextRun = 0;
    d->nextRow = 0;
    d->builtBottom = RowsMargin;
    // An emptied strip must not scroll through the room its old rows needed.
    setMinimumHeight(MinimumHeight);
    resize(width(), MinimumHeight);
}

void AlarmPreview::addMissedAlarm(Todo* task)
{
    addRow(MissedRow, task, d->missedHeaderPending);
}

void AlarmPreview::addAlarm(Todo* task)
{
    addRow(AlarmRow, task, d->alarmHeaderPending);
}

void AlarmPreview::addRecurrence(Todo* task)
{
    addRow(RecurrenceRow, task, d->recurrenceHeaderPending);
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

void AlarmPreview::addRow(EntryKind kind, Todo* task, bool& headerPending)
{
    if (headerPending || d->runs.isEmpty() || d->runs.constLast().rowKind != kind)
        d->runs.append({kind, d->todos.size(), headerPending});
    headerPending = false;
    d->todos.append(task);
    if (d->held)
        return;
    makeRoomForRows();
    buildVisibleRows();
}

bool AlarmPreview::hasPending() const
{
    return d->nextRun < d->runs.size() || d->nextRow < d->todos.size();
}

QWidget* AlarmPreview::buildNext()
{
    // A run's header comes before its first row.
    while (d->nextRun < d->runs.size() && d->runs.at(d->nextRun).first <= d->nextRow) {
        const RowRun& run = d->runs.at(d->nextRun++);
        if (run.header)
            return build(headerOf(EntryKind(run.rowKind)), nullptr);
    }
    Todo* task = d->todos.at(d->nextRow++);
    return build(EntryKind(d->runs.at(d->nextRun - 1).rowKind), task);
}

AlarmPreview::EntryKind AlarmPreview::headerOf(EntryKind rowKind)
{
    switch (rowKind) {
    case MissedRow: return MissedHeader;
    case AlarmRow: return AlarmHeader;
    default: return RecurrenceHeader;
    }
}

void AlarmPreview::buildVisibleRows()
{
    d->buildScheduled = false;
    // What the scroll area shows and, once the strip is on screen, one screen more below it.
    const QWidget* view = parentWidget();
    const int shown = view ? view->height() : height();
    const int screens = d->painted ? 2 : 1;
    const int wanted = -y() + screens * qMax(shown, int(MinimumHeight));
    while (hasPending() && d->builtBottom < wanted) {
        QWidget* widget = buildNext();
        d->rowsLayout->addWidget(widget);
        widget->show();
        d->builtBottom += widget->minimumHeight() + RowsSpacing;
    }
}

void AlarmPreview::scheduleBuild()
{
    if (!hasPending() || d->buildScheduled || d->held)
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
