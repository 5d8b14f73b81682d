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
//
// A page loads its tasks once per change the user made: whatever a tap changes in turn
// (the mode, the date, a reload after a popup) inside one Batch is loaded when the batch
// ends, the page in sight at once and its neighbours after the next paint (or at the
// first touch, before they can come into sight).
class CalendarContentPager : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE changePosition)

public:
    // Holds back the loads of the pages while it lives; the outermost one loads what was
    // asked for meanwhile.
    class Batch
    {
    public:
        explicit Batch(CalendarContentPager* pager);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        CalendarContentPager* m_pager;
    };

    explicit CalendarContentPager(QWidget* parent);
    ~CalendarContentPager() override;

    QDateTime dateTime() const;
    int position() const;
    // The height of the band of whole-day tasks over the hours of the page in sight.
    int bandHeight() const;
    CalendarMode mode() const;
    void refreshPages();
    QList<CalendarContent*> pages() const;
    QWidget* container() const;

    // Whether a page waits for its load (a neighbour until the page in sight is painted).
    bool isLoadPending() const;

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
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutPages(int orientation);
    void setNeighbours();
    void dateNeighbours();
    // The date of the page left (0) or right (2) of the page in sight.
    QDateTime neighbourDate(int index) const;
    // A page loaded after a change of mode makes its view of the mode first.
    void takeMode(CalendarContent* page);
    // Every page is to load again.
    void loadAll();
    // Loads the page in sight now when it waits, and lets the neighbours follow its paint.
    void loadPending();
    // Loads the neighbours that still wait.
    void loadNeighbours();
    // Scrolls the neighbours to the hours of the page in sight.
    void placeNeighbours();
    // Lets the neighbours load once the event loop is back: the page in sight has painted.
    void postNeighbours();
    void snap();

    class Private;
    Private* const d;
};

#endif
