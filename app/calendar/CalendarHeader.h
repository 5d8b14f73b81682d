#ifndef TAVIX_CALENDARHEADER_H
#define TAVIX_CALENDARHEADER_H

#include "CalendarMode.h"
#include "TextPicture.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

// The strip above the calendar's content: the weekday names of the columns, or in day
// mode the shown date. The week-start setting is read again at every show and at every
// change to week or month mode.
class CalendarHeader : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarHeader(QWidget* parent);

    void setMode(CalendarMode mode);
    CalendarMode mode() const { return m_mode; }
    bool weekStartsMonday() const { return m_weekStartsMonday; }
    // The weekday (Monday 1 … Sunday 7) of column k.
    int weekdayOfColumn(int k) const;
    // What the header shows over its seven columns: the weekdays, in week mode with the
    // days' dates ("Wed 13").
    QStringList columnNames() const;

public slots:
    void setDateTime(QDateTime dateTime);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:

    QDateTime m_dateTime;
    CalendarMode m_mode = MonthMode;
    bool m_weekStartsMonday = true;
    // The column names the type size was last fitted to, and the size found.
    QStringList m_fittedNames;
    int m_fittedWidth = -1;
    QString m_fittedFamily;
    int m_fittedPointSize = 0;
    // The names or the date as last drawn, of each mode.
    TextPicture m_picture{3};

public:
    // How often the header drew its texts anew (not at a paint that shows the same).
    int textsDrawn() const { return m_picture.drawn(); }
};

#endif
