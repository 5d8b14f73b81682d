#ifndef TAVIX_ALLDAYBAND_H
#define TAVIX_ALLDAYBAND_H

#include "TaskSpan.h"

#include <QDate>
#include <QPoint>
#include <QWidget>

// The band above the hours of the week and day views: one bar per task of a whole day or
// more, across the days it covers. Bars take the first free lane. A band may show a
// limited number of lanes (the week's and the day's): a day whose tasks need more ends
// its last lane with a "+N" bar, which names the tasks it stands for (in the week a tap
// there opens that day, in the day the tasks are offered in a menu). A tap on a bar, like
// a tap on a block, goes to the calendar window (bandTapped), through the event queue.
class AllDayBand : public QWidget
{
    Q_OBJECT

public:
    struct Bar {
        Tavix::Todo* todo = nullptr; // null for a "+N" bar
        QString title; // the task's words and the days it spans (BandTitle)
        QString words; // the task's words alone
        int firstDay = 0; // columns, counted from 0
        int lastDay = 0;
        int lane = 0;
        int hiddenCount = 0;
        QList<Tavix::Todo*> hidden; // the tasks of a "+N" bar, in list order
    };

    // The lanes the week's and the day's bands show.
    static constexpr int ShownLanes = 3;

    // lanesShown 0: every lane the tasks need.
    AllDayBand(QWidget* parent, int dayCount, int lanesShown = 0);

    void setFirstDay(const QDate& first);
    QDate firstDay() const;
    void setSpans(const QVector<TaskSpan>& spans);
    QList<Bar> bars() const;
    int lanes() const;
    QRect barRect(const Bar& bar) const;
    // What a bar of a task shows in its rectangle: its words and days when they fit, else
    // its words, cut to fit (the bar stands over its days anyway).
    static QString shownText(const Bar& bar, int width);
    // The bar at a point, or null; the day of the column at the point.
    const Bar* barAt(const QPoint& point) const;
    QDate dayAt(const QPoint& point) const;
    static int laneHeight();

signals:
    // todo is null on a "+N" bar and between bars; hidden names the tasks of a "+N" bar.
    void tapped(Tavix::Todo* todo, QDate day, QList<Tavix::Todo*> hidden);
    void heightChanged(int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeBars();

    int m_dayCount;
    int m_lanesShown;
    QDate m_first;
    QVector<TaskSpan> m_spans;
    QList<Bar> m_bars;
    int m_lanes = 0;
    QPoint m_pressPoint;
    bool m_tapPending = false;
};

#endif
