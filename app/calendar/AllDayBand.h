#ifndef TAVIX_ALLDAYBAND_H
#define TAVIX_ALLDAYBAND_H

#include "TaskSpan.h"

#include <QDate>
#include <QPoint>
#include <QWidget>

// The band above the hours of the week and day views: one bar per task of a whole day or
// more, across the days it covers. Bars take the first free lane; a day whose tasks need
// more lanes than the band shows ends its last lane with a "+N" bar. A tap on a bar, like
// a tap on a block, goes to the calendar window (bandTapped), through the event queue.
class AllDayBand : public QWidget
{
    Q_OBJECT

public:
    struct Bar {
        Tavix::Todo* todo = nullptr; // null for a "+N" bar
        QString title;
        int firstDay = 0; // columns, counted from 0
        int lastDay = 0;
        int lane = 0;
        int hiddenCount = 0;
    };

    static constexpr int LanesShown = 2;

    AllDayBand(QWidget* parent, int dayCount);

    void setFirstDay(const QDate& first);
    QDate firstDay() const;
    void setSpans(const QVector<TaskSpan>& spans);
    QList<Bar> bars() const;
    int lanes() const;
    QRect barRect(const Bar& bar) const;
    // The bar at a point, or null; the day of the column at the point.
    const Bar* barAt(const QPoint& point) const;
    QDate dayAt(const QPoint& point) const;
    static int laneHeight();

signals:
    void tapped(Tavix::Todo* todo, QDate day);
    void heightChanged(int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeBars();

    int m_dayCount;
    QDate m_first;
    QVector<TaskSpan> m_spans;
    QList<Bar> m_bars;
    int m_lanes = 0;
    QPoint m_pressPoint;
    bool m_tapPending = false;
};

#endif
