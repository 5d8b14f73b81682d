/*
 * Shows one day as an hour column in a container that can be dragged, with a band of whole-day
 * tasks above it. The view filters its own events and hands them to the drag, then reports the
 * resulting position through positionChanged. The shown date is held by the view, the column and
 * the band, so setDateTime() and next() change all three together.
 */
#include "CalendarDayView.h"

#include "AllDayBand.h"
#include "Clock.h"
#include "ContainerDrag.h"
#include "DayWidget.h"
#include "TaskSpan.h"

#include <QEvent>
#include <QHBoxLayout>

struct CalendarDayViewPrivate
{
    QDateTime shownDateTime;
    QWidget* container = nullptr;
    std::unique_ptr<ContainerDrag> drag;
    DayWidget* day = nullptr;
    AllDayBand* band = nullptr;
};

CalendarDayView::CalendarDayView(QWidget* parent, int)
    : CalendarItemInterface(parent)
    , d(new CalendarDayViewPrivate)
{
    installEventFilter(this);
    d->container = new QWidget(this);
    d->container->setObjectName(QStringLiteral("[container widget for dayview]"));
    d->container->setFixedSize(700, ContainerDrag::ContainerHeight);
    d->container->move(0, ContainerDrag::StartY);
    d->drag.reset(new ContainerDrag(d->container));
    d->shownDateTime = Tavix::Clock::currentDateTime();
    auto* layout = new QHBoxLayout(d->container);
    layout->setContentsMargins(1, 3, 2, 3);
    layout->setSpacing(3);
    const QDate today = d->shownDateTime.date();
    d->day = new DayWidget(d->container, {today}, DayWidget::DayColumn, 24, 0, today);
    layout->addWidget(d->day);
    // A string-based connection is matched at run time, so renaming the signal or the slot still
    // compiles and only breaks the tap.
    connect(d->day, SIGNAL(dayClicked(DayWidget*,QPoint)), this, SLOT(dayTapped()));
    d->container->show();
    // Whole days lie in a band above the hours, as many lanes as the week's.
    d->band = new AllDayBand(this, 1, AllDayBand::ShownLanes);
    // The width of 700 - 3 = 697 and the x of 1 match the layout's side margins of 1 and 2, which
    // keeps the band over the column.
    d->band->setGeometry(1, 0, d->container->width() - 3, 0);
    d->band->setFirstDay(today);
    // A new band height reaches the drag first, so the position reported next is read after the
    // drag knows of it.
    connect(d->band, &AllDayBand::heightChanged, this, [this](int height) {
        d->drag->setBand(height);
        emit positionChanged(d->drag->y());
    });
}

CalendarDayView::~CalendarDayView() = default;

bool CalendarDayView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the view's own construction too, before the drag is made.
    if (watched == this && d->drag) {
        if (d->drag->handle(event))
            emit positionChanged(d->drag->y());
        if (event->type() == QEvent::Show)
            d->container->update();
    }
    // The filter doesn't consume the event, so the view still handles it as usual after the drag
    // has seen it.
    return CalendarItemInterface::eventFilter(watched, event);
}

void CalendarDayView::dayTapped()
{
    // The tapped day took the release; report the position as any release does.
    d->drag->endPress();
    emit positionChanged(d->drag->y());
}

QDateTime CalendarDayView::dateTime() const
{
    return d->shownDateTime;
}

void CalendarDayView::setDateTime(const QDateTime& dateTime)
{
    d->shownDateTime = dateTime;
    d->day->setDateTime(dateTime);
    d->band->setFirstDay(dateTime.date());
}

// Moves by whole days and keeps the time of day: from 31 January, n = 1 shows 1 February, and a
// negative n goes back.
void CalendarDayView::next(int n)
{
    d->day->setDate(d->day->date().addDays(n));
    d->shownDateTime = d->shownDateTime.addDays(n);
    d->band->setFirstDay(d->day->date());
}

void CalendarDayView::previous(int n)
{
    next(-n);
}

void CalendarDayView::setTodoList(QList<Tavix::Todo*>* list)
{
    // Stays NoTime unless TaskSpan::of() reports that the list holds blocks of a single day; the
    // column and the band then share one reading of the list.
    qint64 onlyDay = TaskSpan::NoTime;
    const QVector<TaskSpan> spans = TaskSpan::of(list, &onlyDay);
    d->day->setTodoSpans(spans, onlyDay);
    // Blocks of one day alone have no bar in the band.
    d->band->setSpans(onlyDay == TaskSpan::NoTime ? spans : QVector<TaskSpan>());
}

void CalendarDayView::setDays(QList<QDate> days)
{
    d->day->setDays(days);
}

int CalendarDayView::containerY() const
{
    return d->container->y();
}

DayWidget* CalendarDayView::dayWidget() const
{
    return d->day;
}

AllDayBand* CalendarDayView::band() const
{
    return d->band;
}

// Emits nothing itself, so a position that came from a listener is not reported back from here.
void CalendarDayView::changePos(int y)
{
    d->drag->moveTo(y);
}

void CalendarDayView::snapValueChanged(QVariant)
{
    emit positionChanged(d->drag->y());
}
