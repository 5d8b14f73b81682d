#ifndef TAVIX_CALENDARLEFTSIDE_H
#define TAVIX_CALENDARLEFTSIDE_H

#include "CalendarMode.h"

#include <QDateTime>
#include <QPoint>
#include <QVariant>
#include <QWidget>

class DayWidget;
class QVBoxLayout;

// The column left of the calendar's content: the hour scale that scrolls with the day and
// week views, or one week-number cell per week row of the month view.
class CalendarLeftSide : public QWidget
{
    Q_OBJECT

public:
    // How far the hour scale stands below the content's position.
    static constexpr int ScaleOffset = 18;

    explicit CalendarLeftSide(QWidget* parent);

    void setMode(CalendarMode mode);
    CalendarMode mode() const { return m_mode; }
    QList<DayWidget*> weekCells() const { return m_weekCells; }
    DayWidget* hourScale() const { return m_hourScale; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void positionChanged(int y);

public slots:
    void setDateTime(QDateTime dateTime);
    void moveDay(int y);
    void snapValueChanged(QVariant);

private:
    void clear();

    QVBoxLayout* m_layout;
    QList<DayWidget*> m_weekCells;
    QDateTime m_monthStart;
    CalendarMode m_mode = MonthMode;
    DayWidget* m_hourScale = nullptr;
    QPoint m_pressOffset;
    QPoint m_scalePosAtPress;
};

#endif
