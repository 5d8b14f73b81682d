#ifndef TAVIX_TIMECHOOSERPRIVATE_H
#define TAVIX_TIMECHOOSERPRIVATE_H

#include "Clock.h"
#include "TimeChooser.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHash>
#include <QLayout>
#include <QPropertyAnimation>
#include <QRect>

class StateSwitcherButton;
class TavixButton;
class TempWidget;

// The date arithmetic of the chooser, on wall times, and its private state.

namespace TimeChooserDates {

// Wall times travel as UTC-tagged values: plain date and time fields that no zone rule
// can skip or move.
inline QDateTime wall(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

inline QDateTime wallOf(const QDateTime& local)
{
    return wall(local.date(), local.time());
}

inline QDateTime localOf(const QDateTime& wallTime)
{
    return QDateTime(wallTime.date(), wallTime.time(), Qt::LocalTime);
}

inline QDateTime withDate(const QDateTime& dateTime, const QDate& date)
{
    return wall(date, dateTime.isValid() ? dateTime.time() : QTime(0, 0));
}

inline QDateTime withTime(const QDateTime& dateTime, const QTime& time)
{
    return wall(dateTime.date(), time);
}

inline const QDateTime& noDate()
{
    static const QDateTime value = wall(QDate(1990, 1, 1), QTime(0, 0));
    return value;
}

inline QDate mondayOf(const QDate& date)
{
    return date.addDays(1 - date.dayOfWeek());
}

inline QDate sundayOf(const QDate& date)
{
    return date.addDays(7 - date.dayOfWeek());
}

inline QDate firstOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

inline QDate lastOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

inline QString monthName(const QDate& date)
{
    return QStringLiteral("%1/%2").arg(date.year()).arg(date.month());
}

inline QString weekName(const QDate& date)
{
    return QStringLiteral("%1/%2/w%3").arg(date.year()).arg(date.month()).arg(date.weekNumber());
}

inline QString dayName(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

inline QString minuteText(int minute)
{
    return minute < 10 ? QStringLiteral("0%1").arg(minute) : QString::number(minute);
}

// The number in an hour or minute button's name ("8h", "05m" is never made).
inline int numberOf(const QAbstractButton* button)
{
    return button->objectName().chopped(1).toInt();
}

inline void emptyLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}

} // namespace TimeChooserDates



class TimeChooser::Private
{
public:
    TimeChooser::State state = TimeChooser::OnlyFromEditing;
    StateSwitcherButton* switcher = nullptr;
    TempWidget* snapshotWidget = nullptr;
    QRect startRect = QRect(0, 0, 753, 253);
    QRect endRect = QRect(47, 0, 753, 253);
    QRect offRightRect = QRect(847, 0, 753, 253);
    QRect offLeftRect = QRect(-800, 0, 753, 253);
    int year = 0;
    int month = 0;
    int week = 0;
    int day = 1;
    int hour = 8;
    int minute = 0;
    QList<TavixButton*> monthButtons;
    QList<TavixButton*> weekButtons;
    QList<TavixButton*> dayButtons;
    QList<TavixButton*> hourButtons;
    QList<TavixButton*> minuteButtons;
    QList<TavixButton*> checkedButtons;
    QDateTime selected;
    QDateTime cursor;
    QDateTime anchor;
    QDateTime rangeEnd;
    QDateTime start = TimeChooserDates::wall(QDate(1980, 1, 1), QTime(0, 0));
    QDateTime end = start;
    QHash<QString, TavixButton*> buttonsByName;
    bool monthChangedByDay = false;
    bool scrollDayRow = false;
    bool dateOnly = false;
    QString timeText;

    // The week start the rows were built with, and the Monday each week button picks.
    bool mondayWeeks = true;
    QHash<const TavixButton*, QDate> weekMondays;
    QMetaObject::Connection helpView;

    TavixButton* button(const QString& name) const { return buttonsByName.value(name); }

    // The week button that picks the ISO week of the date: named after that week's
    // Monday with Monday weeks, after the Sunday that ends it with Sunday weeks.
    TavixButton* weekButtonOf(const QDate& date) const
    {
        const QDate monday = TimeChooserDates::mondayOf(date);
        return button(TimeChooserDates::weekName(mondayWeeks ? monday : monday.addDays(6)));
    }

    QDate lastReachableDay() const { return TimeChooserDates::lastOfMonth(rangeEnd.date()); }

    // A new animation of the object's property, without a parent; the caller starts it
    // (it then replaces the one still running on that property).
    QPropertyAnimation* animation(QObject* target, const QByteArray& property, int duration,
                                  QEasingCurve::Type easing);

    void write(const QDateTime& value)
    {
        switch (state) {
        case TimeChooser::ToEditing:
            end = value;
            break;
        case TimeChooser::FromEditing:
            start = value;
            break;
        case TimeChooser::OnlyFromEditing:
            start = value;
            end = start;
            break;
        }
    }
};

#endif
