#ifndef TAVIX_CALENDARCONTENT_H
#define TAVIX_CALENDARCONTENT_H

#include "CalendarMode.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QWidget>

class CalendarItemInterface;

namespace Tavix {
class Query;
class Todo;
}

// One page of the calendar's pager: the view of one period (month, week or day) with the
// tasks of that period, loaded from the task store. A page keeps the query whose tasks
// its view shows and frees the earlier ones once nothing shows their tasks any more.
class CalendarContent : public QWidget
{
    Q_OBJECT

public:
    CalendarContent(QWidget* parent, const QDateTime& dateTime);
    ~CalendarContent() override;

    void setMode(CalendarMode mode);
    CalendarMode mode() const;
    void setDateTime(const QDateTime& dateTime);
    QDateTime dateTime() const;
    // The scroll position of the week or day view; -1 in month mode.
    int position() const;
    // The height of the band of whole-day tasks above the hours; 0 where there is none.
    int bandHeight() const;
    void refresh();
    void updateDays();
    void updateTitle();

    CalendarItemInterface* view() const;
    void setTodoList(QList<Tavix::Todo*>* list);
    // The query whose tasks the view shows (null before the first load).
    Tavix::Query* currentQuery() const;
    // The bounds of the period that loadTodos() asks for.
    static QPair<QDateTime, QDateTime> periodBounds(CalendarMode mode, const QDateTime& dateTime,
                                                    bool weekStartsOnMonday);

signals:
    void positionChanged(int y);
    // A load of the page's tasks began: its query runs and the view places what it finds.
    void loading();

public slots:
    void next();
    void previous();
    void next(int n);
    void previous(int n);
    void loadTodos();
    void queryFinished();
    void changePos(int y);
    void posChange(int y);

private slots:
    void releaseRetiredQueries();

private:
    // Whether the page shows one of the tasks (in a day or in the task popup).
    bool showsAnyOf(const QList<Tavix::Todo*>& tasks) const;

    class Private;
    Private* const d;
};

#endif
