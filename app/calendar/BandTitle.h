#ifndef TAVIX_BANDTITLE_H
#define TAVIX_BANDTITLE_H

#include <QDate>
#include <QString>

// The words of a bar in the calendar's all-day band, read as a sentence: the task's title
// without its date text, then the days the task spans as the pool's short dates
// ("Conference, May 14 – May 15"). The bar stands over those days, so a relative date
// text ("Tomorrow  - 15.") would only repeat them, and cut, it leaves a stray " .".
class BandTitle
{
public:
    // title: the task's display title; dateText: its readable date text, which the title
    // may hold once or more; first and last: the days it spans (invalid for a task without
    // dates, which shows its words alone); today: the day a year is left out for.
    static QString of(const QString& title, const QString& dateText, const QDate& first, const QDate& last,
                      const QDate& today);

    // The title's words without the date text and the blanks and stops it leaves.
    static QString words(QString title, const QString& dateText);

private:
    static QString day(const QDate& date, const QDate& today);
};

#endif
