#include "CalendarWeekView.h"

#include "AllDayBand.h"
#include "Clock.h"
#include "Config.h"
#include "ContainerDrag.h"
#include "DayWidget.h"
#include "WeekStart.h"

#include <QHBoxLayout>

namespace {

const int DaysInWeek = 7;

bool weeksFromMonday()
{
    return Config::instance()->weekStartsWith;
}

} // namespace

struct CalendarWeekViewPrivate
{
    QDateTime shownDateTime;
    int weekStartShift = 0;
    QWidget* container = nullptr;
    std::unique_ptr<ContainerDrag> drag;
    CalendarMode mode = WeekMode;
    QList<DayWidget*> days;
    AllDayBand* band = nullptr;
};

CalendarWeekView::CalendarWeekView(QWidget* parent, CalendarMode mode)
    : CalendarItemInterface(parent)
    , d(new CalendarWeekViewPrivate)
{
    d->mode = mode;
    d->shownDateTime = Tavix::Clock::currentDateTime();
    d->weekStartShift = weeksFromMonday() ? 0 : 1;
    const QDate today = d->shownDateTime.date();
    const QDate first = Tavix::WeekStart::firstDayOfWeek(today, d->weekStartShift == 0);
    QWidget* holder = this;
    auto* layout = new QHBoxLayout;
    if (mode == WeekMode) {
        installEventFilter(this);
        d->container = new QWidget(this);
        d->container->setObjectName(QStringLiteral("[container widget for weekview]"));
        d->container->setFixedSize(720, ContainerDrag::ContainerHeight);
        d->container->move(0, ContainerDrag::StartY);
        d->drag.reset(new ContainerDrag(d->container));
        layout->setContentsMargins(1, 3, 1, 3);
        holder = d->container;
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->setSpacing(0);
    holder->setLayout(layout);
    const DayWidget::Kind kind = mode == WeekMode ? DayWidget::WeekColumn : DayWidget::MonthCell;
    for (int k = 0; k < DaysInWeek; ++k) {
        auto* day = mode == WeekMode ? new DayWidget(holder, {today}, kind, 24, 0, first.addDays(k))
                                     : new DayWidget(holder, {today}, kind, 12, 8, first.addDays(k));
        layout->addWidget(day);
        d->days.append(day);
        if (d->drag)
            connect(day, SIGNAL(dayClicked(DayWidget*,QPoint)), this, SLOT(dayTapped()));
    }
    if (d->container) {
        d->container->show();
        // Whole days lie in a band above the hours, lined up with the columns.
        d->band = new AllDayBand(this, DaysInWeek, AllDayBand::ShownLanes);
        d->band->setGeometry(1, 0, d->container->width() - 2, 0);
        d->band->setFirstDay(first);
        connect(d->band, &AllDayBand::heightChanged, this, [this](int height) {
            d->drag->setBand(height);
            emit positionChanged(d->drag->y());
        });
    }
}

CalendarWeekView::~CalendarWeekView() = default;

bool CalendarWeekView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && d->drag && d->drag->handle(event))
        emit positionChanged(d->drag->y());
    return CalendarItemInterface::eventFilter(watched, event);
}

void CalendarWeekView::dayTapped()
{
    // The tapped day took the release; report the position as any release does.
    d->drag->endPress();
    emit positionChanged(d->drag->y());
}

QDateTime CalendarWeekView::dateTime() const
{
    return d->shownDateTime;
}

QDate CalendarWeekView::firstDay() const
{
    return Tavix::WeekStart::firstDayOfWeek(d->shownDateTime.date(), weeksFromMonday());
}

void CalendarWeekView::setDateTime(const QDateTime& dateTime)
{
    d->shownDateTime = dateTime;
    // The days keep dates alone: no local time is worked out for each.
    const QDate first = firstDay();
    for (int k = 0; k < d->days.size(); ++k)
        d->days.at(k)->setDate(first.addDays(k));
    if (d->band)
        d->band->setFirstDay(first);
}

void CalendarWeekView::next(int n)
{
    for (DayWidget* day : qAsConst(d->days))
        day->setDate(day->date().addDays(7 * n));
    d->shownDateTime = d->shownDateTime.addDays(7 * n);
    if (d->band)
        d->band->setFirstDay(firstDay());
}

void CalendarWeekView::previous(int n)
{
    next(-n);
}

void CalendarWeekView::setTodoList(QList<Tavix::Todo*>* list)
{
    qint64 onlyDay = TaskSpan::NoTime;
    const QVector<TaskSpan> spans = TaskSpan::of(list, &onlyDay);
    setTodoSpans(spans, onlyDay);
}

void CalendarWeekView::setTodoSpans(const QVector<TaskSpan>& spans, qint64 onlyDay)
{
    if (d->mode == WeekMode && onlyDay != TaskSpan::NoTime) {
        // Blocks of one day alone: that day takes the list whole, the others and the band
        // none of it.
        for (DayWidget* day : qAsConst(d->days))
            day->setTodoSpans(spans, onlyDay);
        d->band->setSpans(QVector<TaskSpan>());
        return;
    }
    if (d->mode == WeekMode) {
        const QVector<QVector<TaskSpan>> byDay = spansByDay(spans);
        for (int k = 0; k < d->days.size(); ++k)
            d->days.at(k)->setTodoSpans(byDay.at(k));
        d->band->setSpans(spans);
        return;
    }
    // A month row keeps the tasks that touch its week, in list order.
    const QDate first = firstDay();
    QVector<TaskSpan> touching;
    for (const TaskSpan& span : spans) {
        if (span.touches(first, first.addDays(DaysInWeek)))
            touching.append(span);
    }
    for (DayWidget* day : qAsConst(d->days))
        day->setTodoSpans(touching);
}

QVector<QVector<TaskSpan>> CalendarWeekView::spansByDay(const QVector<TaskSpan>& spans) const
{
    // The list is gone through once for the week, not once a day: each day is handed the
    // spans that touch it, in list order, and a list that touches one day alone is handed
    // to that day as it is.
    const int count = d->days.size();
    QVector<QVector<TaskSpan>> byDay(count);
    if (count == 0)
        return byDay;
    const QDate first = d->days.first()->date();
    for (int k = 0; k < count; ++k) {
        if (!first.isValid() || d->days.at(k)->date() != first.addDays(k)) {
            byDay.fill(spans);
            return byDay;
        }
    }
    // The days are told by the spans' times: no date is made for each span.
    const qint64 from = TaskSpan::midnightOf(first);
    const qint64 to = TaskSpan::midnightOf(first.addDays(count));
    const qint64 firstDay = first.toJulianDay();
    const auto daysOf = [&](const TaskSpan& span) {
        // A span that touches the week has an end; a missing start counts from the first day.
        const qint64 start = span.startMs == TaskSpan::NoTime ? firstDay : TaskSpan::julianDayOf(span.startMs);
        return qMakePair(int(qMax<qint64>(0, start - firstDay)),
                         int(qMin<qint64>(count - 1, TaskSpan::julianDayOf(span.endMs) - firstDay)));
    };
    int only = -1;
    // The day that every span so far lies within, as its midnights: most spans of a
    // crowded day are told by two comparisons.
    qint64 onlyFrom = 0;
    qint64 onlyTo = 0;
    for (const TaskSpan& span : spans) {
        if (only >= 0 && span.startMs >= onlyFrom && span.endMs < onlyTo)
            continue;
        if (!span.touches(from, to))
            continue;
        const QPair<int, int> days = daysOf(span);
        if (days.first != days.second || (only >= 0 && only != days.first)) {
            only = -2;
            break;
        }
        only = days.first;
        onlyFrom = TaskSpan::midnightOf(first.addDays(only));
        onlyTo = TaskSpan::midnightOf(first.addDays(only + 1));
    }
    if (only >= 0) {
        byDay[only] = spans;
        return byDay;
    }
    for (const TaskSpan& span : spans) {
        if (!span.touches(from, to))
            continue;
        const QPair<int, int> days = daysOf(span);
        for (int k = days.first; k <= days.second; ++k)
            byDay[k].append(span);
    }
    return byDay;
}

void CalendarWeekView::setDays(QList<QDate> days)
{
    for (DayWidget* day : qAsConst(d->days))
        day->setDays(days);
}

void CalendarWeekView::refresh()
{
    setDateTime(dateTime());
}

int CalendarWeekView::containerY() const
{
    return d->container ? d->container->y() : 0;
}

CalendarMode CalendarWeekView::mode() const
{
    return d->mode;
}

QList<DayWidget*> CalendarWeekView::dayWidgets() const
{
    return d->days;
}

AllDayBand* CalendarWeekView::band() const
{
    return d->band;
}

void CalendarWeekView::changePos(int y)
{
    if (d->drag)
        d->drag->moveTo(y);
}

void CalendarWeekView::snapValueChanged(QVariant)
{
    if (d->drag)
        emit positionChanged(d->drag->y());
}
