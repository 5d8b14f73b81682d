#include "CalendarContent.h"

#include "AllDayBand.h"
#include "CalendarDayView.h"
#include "CalendarMonthView.h"
#include "CalendarWeekView.h"
#include "Clock.h"
#include "Config.h"
#include "ContainerDrag.h"
#include "DayWidget.h"
#include "Entity.h"
#include "Pool.h"
#include "Query.h"
#include "TodoPopupWindow.h"
#include "WeekStart.h"

#include <QGridLayout>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// The day's title in the pool's date words, as the rest of the program writes dates.
QString dayTitle(const QDate& date)
{
    return Tavix::Pool::localizedShortWeekDay(date.dayOfWeek()) + QStringLiteral(", ")
        + Tavix::Pool::localizedLongDate(date);
}

} // namespace

class CalendarContent::Private
{
public:
    QList<Tavix::Todo*>* ownList = new QList<Tavix::Todo*>;
    QList<Tavix::Todo*>* todoList = ownList;
    CalendarMode mode = MonthMode;
    CalendarItemInterface* view = nullptr;
    // The view of each mode once made (by CalendarMode), kept hidden and empty while
    // another mode shows.
    CalendarItemInterface* views[3] = {nullptr, nullptr, nullptr};
    QGridLayout* layout = nullptr;
    // The pool frees its queries when it goes or loads again: a page never keeps one past that.
    QPointer<Tavix::Query> current;
    QList<QPointer<Tavix::Query>> retired;
    // The period's bounds as last worked out, and what they were worked out for: making
    // a local midnight costs a look at the zone rules, and a page reloads the same period.
    struct Bounds {
        CalendarMode mode = MonthMode;
        QDate date;
        bool monday = true;
        QString zone;
        QPair<QDateTime, QDateTime> value;
    } bounds;

    const QPair<QDateTime, QDateTime>& boundsOf(CalendarMode mode, const QDateTime& shown, bool monday)
    {
        const QString zone = Tavix::Entity::currentZoneText();
        if (!bounds.date.isValid() || bounds.mode != mode || bounds.date != shown.date() || bounds.monday != monday
            || bounds.zone != zone) {
            bounds.value = CalendarContent::periodBounds(mode, shown, monday);
            bounds.mode = mode;
            bounds.date = shown.date();
            bounds.monday = monday;
            bounds.zone = zone;
        }
        return bounds.value;
    }
};

CalendarContent::CalendarContent(QWidget* parent, const QDateTime& dateTime)
    : QWidget(parent)
    , d(new Private)
{
    d->layout = new QGridLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->setSpacing(0);
    d->view = new CalendarMonthView(this, dateTime);
    d->views[MonthMode] = d->view;
    d->layout->addWidget(d->view, 0, 0);
    updateDays();
}

CalendarContent::~CalendarContent()
{
    // The queries stay with the pool, which frees them when it goes.
    for (CalendarItemInterface*& view : d->views) {
        delete view;
        view = nullptr;
    }
    d->view = nullptr;
    delete d->ownList;
    delete d;
}

CalendarMode CalendarContent::mode() const
{
    return d->mode;
}

CalendarItemInterface* CalendarContent::view() const
{
    return d->view;
}

Tavix::Query* CalendarContent::currentQuery() const
{
    return d->current;
}

void CalendarContent::setMode(CalendarMode mode)
{
    // The view of the mode shown already stays, with its widgets and where it was scrolled
    // to: a reload gives it its tasks again.
    if (d->view && mode == d->mode)
        return;
    d->mode = mode;
    QDateTime shown = Tavix::Clock::currentDateTime();
    CalendarItemInterface* left = d->view;
    if (left)
        shown = left->dateTime();
    // A view made once is kept for the next time its mode comes back: it takes the date and
    // shows its first hours as a new one would, and no task until the page loads.
    CalendarItemInterface* view = d->views[mode];
    if (!view) {
        if (mode == MonthMode) {
            view = new CalendarMonthView(this, shown);
        } else if (mode == WeekMode) {
            auto* week = new CalendarWeekView(this, WeekMode);
            connect(week, &CalendarWeekView::positionChanged, this, &CalendarContent::posChange);
            view = week;
        } else {
            auto* day = new CalendarDayView(this, DayMode);
            connect(day, &CalendarDayView::positionChanged, this, &CalendarContent::posChange);
            view = day;
        }
        d->views[mode] = view;
        d->layout->addWidget(view, 0, 0);
    } else if (mode == MonthMode) {
        view->setDateTime(shown);
    }
    d->view = view;
    if (mode != MonthMode) {
        view->setDateTime(shown);
        changePos(ContainerDrag::StartY);
    }
    view->setTodoList(d->todoList);
    if (left) {
        // The view left behind lets go of its tasks: they belong to queries this page
        // frees, and a view out of sight shows none.
        left->hide();
        static QList<Tavix::Todo*> none;
        left->setTodoList(&none);
    }
    view->show();
    updateDays();
}

void CalendarContent::setDateTime(const QDateTime& dateTime)
{
    d->view->setDateTime(dateTime);
    updateDays();
}

QDateTime CalendarContent::dateTime() const
{
    return d->view->dateTime();
}

int CalendarContent::position() const
{
    if (auto* week = qobject_cast<CalendarWeekView*>(d->view); week && d->mode == WeekMode)
        return week->containerY();
    if (auto* day = qobject_cast<CalendarDayView*>(d->view); day && d->mode == DayMode)
        return day->containerY();
    return -1;
}

int CalendarContent::bandHeight() const
{
    const AllDayBand* band = nullptr;
    if (auto* week = qobject_cast<CalendarWeekView*>(d->view); week && d->mode == WeekMode)
        band = week->band();
    else if (auto* day = qobject_cast<CalendarDayView*>(d->view); day && d->mode == DayMode)
        band = day->band();
    return band ? band->height() : 0;
}

void CalendarContent::refresh()
{
    if (auto* month = qobject_cast<CalendarMonthView*>(d->view))
        month->refresh();
    else if (auto* week = qobject_cast<CalendarWeekView*>(d->view))
        week->setDateTime(week->dateTime());
}

void CalendarContent::updateDays()
{
    const QDate date = d->view->dateTime().date();
    QList<QDate> days;
    if (d->mode == MonthMode) {
        for (int k = 1; k <= date.daysInMonth(); ++k)
            days.append(QDate(date.year(), date.month(), k));
    } else if (d->mode == WeekMode) {
        const QDate monday = Tavix::WeekStart::firstDayOfWeek(date, true);
        for (int k = 0; k < 7; ++k)
            days.append(monday.addDays(k));
    } else {
        days.append(date);
    }
    d->view->setDays(days);
}

void CalendarContent::updateTitle()
{
    const QDate date = d->view->dateTime().date();
    QString title;
    if (d->mode == MonthMode)
        title = date.toString(QStringLiteral("yyyy")) + QLatin1Char(' ')
                + Tavix::Pool::localizedLongMonthName(date.month());
    else if (d->mode == WeekMode)
        // The ISO week of the shown week's Monday, as the week-number cells name it.
        title = tr("Week %1").arg(DayWidget::shownWeekNumber(date, Config::instance()->weekStartsWith));
    else
        title = dayTitle(date);
    window()->setWindowTitle(title);
}

void CalendarContent::setTodoList(QList<Tavix::Todo*>* list)
{
    d->todoList = list;
    d->view->setTodoList(list);
}

void CalendarContent::next()
{
    next(1);
}

void CalendarContent::previous()
{
    previous(1);
}

void CalendarContent::next(int n)
{
    d->view->next(n);
    updateDays();
}

void CalendarContent::previous(int n)
{
    d->view->previous(n);
    updateDays();
}

QPair<QDateTime, QDateTime> CalendarContent::periodBounds(CalendarMode mode, const QDateTime& dateTime,
                                                          bool weekStartsOnMonday)
{
    const QDate date = dateTime.date();
    QDate first = date;
    QDate end = date.addDays(1);
    if (mode == MonthMode) {
        first = QDate(date.year(), date.month(), 1);
        end = first.addMonths(1);
    } else if (mode == WeekMode) {
        // The week the header and the columns show, also for a Sunday when weeks start
        // on Sunday.
        first = Tavix::WeekStart::firstDayOfWeek(date, weekStartsOnMonday);
        end = first.addDays(7);
    }
    return qMakePair(QDateTime(first, QTime(0, 0), Qt::LocalTime), QDateTime(end, QTime(0, 0), Qt::LocalTime));
}

void CalendarContent::loadTodos()
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool || !d->view)
        return;
    emit loading();
    Tavix::Query* query = pool->newQuery();
    connect(query, &Tavix::Query::queryFinished, this, &CalendarContent::queryFinished);
    if (d->current)
        d->retired.append(d->current);
    d->current = query;
    const auto& bounds = d->boundsOf(d->mode, d->view->dateTime(), Config::instance()->weekStartsWith);
    query->active_from = bounds.first;
    query->active_to = bounds.second;
    query->with_recurring = true;
    query->sort_order = 3;
    query->execute();
}

void CalendarContent::queryFinished()
{
    auto* query = qobject_cast<Tavix::Query*>(sender());
    if (!query || query != d->current)
        return;
    d->view->setTodoList(query->results);
    // The old task blocks are deleted through the event loop: a marker deleted after them
    // frees their query once they are gone.
    if (!d->retired.isEmpty()) {
        auto* marker = new QObject;
        connect(marker, &QObject::destroyed, this, &CalendarContent::releaseRetiredQueries);
        marker->deleteLater();
    }
}

bool CalendarContent::showsAnyOf(const QList<Tavix::Todo*>& tasks) const
{
    if (tasks.isEmpty())
        return false;
    // A popup never made shows nothing: it is not made to be asked.
    TodoPopupWindow* popup = TodoPopupWindow::existing();
    if (popup && popup->isVisible() && tasks.contains(popup->todo()))
        return true;
    QList<Tavix::Todo*> shown;
    const QList<DayWidget*> days = findChildren<DayWidget*>();
    for (DayWidget* day : days)
        shown.append(day->todos());
    // The smaller side goes into the set (a month shows few tasks, a week may show many).
    const QList<Tavix::Todo*>& small = shown.size() < tasks.size() ? shown : tasks;
    const QList<Tavix::Todo*>& large = shown.size() < tasks.size() ? tasks : shown;
    const QSet<Tavix::Todo*> kept(small.cbegin(), small.cend());
    return std::any_of(large.cbegin(), large.cend(), [&kept](Tavix::Todo* todo) { return kept.contains(todo); });
}

void CalendarContent::releaseRetiredQueries()
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool || d->retired.isEmpty())
        return;
    for (int k = d->retired.size() - 1; k >= 0; --k) {
        Tavix::Query* query = d->retired.at(k);
        if (!query) {
            d->retired.removeAt(k);
            continue;
        }
        // Only the occurrences die with the query; the stored tasks are the pool's and
        // are shown by the newer queries as well.
        if (showsAnyOf(*query->occurrences))
            continue;
        d->retired.removeAt(k);
        pool->deleteQuery(query);
    }
}

void CalendarContent::changePos(int y)
{
    if (auto* week = qobject_cast<CalendarWeekView*>(d->view); week && d->mode == WeekMode)
        week->changePos(y);
    else if (auto* day = qobject_cast<CalendarDayView*>(d->view); day && d->mode == DayMode)
        day->changePos(y);
}

void CalendarContent::posChange(int y)
{
    // A view out of sight (its tasks let go) moves no page.
    if (sender() && sender() != d->view)
        return;
    emit positionChanged(y);
}
