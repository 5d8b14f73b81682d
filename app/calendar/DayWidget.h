#ifndef TAVIX_DAYWIDGET_H
#define TAVIX_DAYWIDGET_H

#include "CalendarItemInterface.h"
#include "TaskSpan.h"

#include <QPoint>

#include <memory>

class TodoWidget;
struct DayWidgetPrivate;

// One day of the calendar, or one cell of the scale at its left: a day or week column
// with the hour grid and a block per timed task, a month cell with the day number and up
// to four task bars, the hour scale, or a week-number cell. It owns the mapping between
// times of day and pixels and turns a tap into dayClicked().
class DayWidget : public CalendarItemInterface
{
    Q_OBJECT
    Q_INTERFACES(CalendarItemInterface)

public:
    enum Kind : unsigned {
        DayColumn = 0,
        WeekColumn = 1,
        MonthCell = 2,
        HourScale = 3,
        WeekNumberCell = 5
    };

    DayWidget(QWidget* parent, QList<QDate> days, DayWidget::Kind kind, int hoursShown, int firstHour, QDate date);
    ~DayWidget() override;

    Kind kind() const;
    QDate date() const;
    QList<QDate> days() const;
    QList<Tavix::Todo*> todos() const;
    // The task blocks, which the widget owns and paints; valid until the next placing.
    QList<TodoWidget*> blocks() const;
    // The block at a point of the widget, or null.
    TodoWidget* blockAt(const QPoint& point) const;
    QList<QColor> colors() const;

    double pixelsPerHour() const;
    int yForTime(const QDateTime& t) const;
    QDateTime dateTimeAt(const QPoint& p) const;

    QDateTime dateTime() const override;
    void setDateTime(const QDateTime& dateTime) override;
    // The day shown (all a day keeps of a date-time).
    void setDate(const QDate& date);
    void setTodoList(QList<Tavix::Todo*>* list) override;
    void next(int n) override;
    void previous(int n) override;
    void setDays(QList<QDate> days) override;

    // The tasks of a list already worked out by the owner of several days; onlyDay as
    // TaskSpan::of() tells it, where known.
    void setTodoSpans(const QVector<TaskSpan>& spans, qint64 onlyDay = TaskSpan::NoTime);

    // The ISO week a week-number cell shows for its date: that of the week's Monday.
    static int shownWeekNumber(const QDate& date, bool weekStartsOnMonday);

signals:
    void dayClicked(DayWidget* widget, QPoint pos);
    void addNewTodo(Tavix::Todo* todo);

public slots:
    void newTodo(Tavix::Todo* todo);
    void placingTodos();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintGrid(QPainter& painter, const QPixmap& grid, const QRect& area);
    void paintColumn(QPainter& painter, const QRect& area);
    // The grid picture of a day or week column, for the day it shows.
    const QPixmap& columnImage() const;
    void paintMonthCell(QPainter& painter);
    void paintHourScale(QPainter& painter, const QRect& area);
    void paintWeekNumber(QPainter& painter);
    void placeBlocks();
    int yForTimeOfDay(const QTime& time) const;

    std::unique_ptr<DayWidgetPrivate> d;
};

Q_DECLARE_METATYPE(DayWidget*)

#endif
