#ifndef TAVIX_TYPEDDATE_H
#define TAVIX_TYPEDDATE_H

#include <QDateTime>
#include <QLocale>
#include <QString>

// A date the user typed into the task editor's date field: a date and time in the
// locale's short form or in ISO 8601, or a date alone, which stands for that whole day.
// Other text reads as no date.
class TypedDate
{
public:
    explicit TypedDate(const QString& text, const QLocale& locale = QLocale());

    bool isValid() const { return m_value.isValid(); }
    // A date without a time of day.
    bool isWholeDay() const { return m_wholeDay; }
    // The typed date and time: a wall time (local time) unless the text named an offset
    // from UTC, in which case it is that instant; a whole day starts at 00:00.
    QDateTime value() const { return m_value; }
    bool hasOffset() const { return m_value.isValid() && m_value.timeSpec() != Qt::LocalTime; }

private:
    QDateTime m_value;
    bool m_wholeDay = false;
};

#endif
