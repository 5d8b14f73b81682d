/*
 * Puts a single day behind the interface that the calendar's views share, and adds what scrolling
 * needs: the container's position, a signal that reports it and a slot that sets it.
 */
#ifndef TAVIX_CALENDARDAYVIEW_H
#define TAVIX_CALENDARDAYVIEW_H

#include "CalendarItemInterface.h"

#include <QVariant>

#include <memory>

class AllDayBand;
class DayWidget;
struct CalendarDayViewPrivate;

// One day column with its hours, in a container that the user drags up and down.
class CalendarDayView : public CalendarItemInterface
{
    Q_OBJECT
    Q_INTERFACES(CalendarItemInterface)

public:
    CalendarDayView(QWidget* parent, int);
    // Defined in the source file because the unique_ptr below can only delete the private struct
    // where its type is complete.
    ~CalendarDayView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    QDateTime dateTime() const override;
    void setDateTime(const QDateTime& dateTime) override;
    void setTodoList(QList<Tavix::Todo*>* list) override;
    void next(int n) override;
    void previous(int n) override;
    void setDays(QList<QDate> days) override;

    int containerY() const;
    DayWidget* dayWidget() const;
    // The band is a child widget of the view, which deletes it.
    AllDayBand* band() const;

signals:
    void positionChanged(int y);
    void todoClicked(Tavix::Todo* todo);

public slots:
    void changePos(int y);
    void snapValueChanged(QVariant);

private slots:
    void dayTapped();

private:
    std::unique_ptr<CalendarDayViewPrivate> d;
};

#endif
