#ifndef TAVIX_CALENDARCONTENTPAGER_H
#define TAVIX_CALENDARCONTENTPAGER_H

#include "CalendarMode.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class CalendarContent;

namespace Tavix {
class Todo;
}

// The calendar's content area: three pages (the period before, the shown one and the one
// after) on a container that the finger drags. On release the container glides to the
// nearest page, and the pages rotate so that the shown one is again in the middle.
class CalendarContentPager : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE changePosition)

public:
    explicit CalendarContentPager(QWidget* parent);
    ~CalendarContentPager() override;

    QDateTime dateTime() const;
    int position() const;
    CalendarMode mode() const;
    void refreshPages();
    QList<CalendarContent*> pages() const;
    QWidget* container() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void dateTimeChanged(QDateTime dateTime);
    void modeChanged(CalendarMode mode);
    void positionChanged(int y);
    void moveDay(int y);

public slots:
    void maybeLoadCalendar();
    void setMode(CalendarMode mode);
    void setDateTime(QDateTime dateTime);
    void setTodoList(QList<Tavix::Todo*>* list);
    void changePos(int y);
    void changePosition(int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutPages(int orientation);
    void setNeighbours();
    void loadAll();
    void snap();

    class Private;
    Private* const d;
};

#endif
