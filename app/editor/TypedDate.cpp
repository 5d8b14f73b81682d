#include "TypedDate.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The locale's short format, and the same without seconds: people type minutes.
QStringList shortFormats(const QString& format)
{
    QStringList formats{format};
    QString minutes = format;
    minutes.remove(QRegularExpression(QStringLiteral("[:.]ss")));
    if (minutes != format)
        formats.append(minutes);
    return formats;
}

// A two-digit year of the locale's short form means this century, not the 1900s that Qt
// reads it as.
QDate withCentury(const QDate& date, const QString& format)
{
    if (!date.isValid() || format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy")))
        return date;
    return date.addYears(100);
}

QDateTime typedIso(const QString& text)
{
    // ISO 8601 puts a T between the date and the time; a blank is as clear.
    static const QRegularExpression blank(QStringLiteral("^([0-9]{4}-[0-9]{2}-[0-9]{2}) +([0-9])"));
    QString iso = text;
    iso.replace(blank, QStringLiteral("\\1T\\2"));
    if (!iso.contains(QLatin1Char('T')))
        return QDateTime();
    return QDateTime::fromString(iso, Qt::ISODate);
}

} // namespace

TypedDate::TypedDate(const QString& text, const QLocale& locale)
{
    const QString typed = text.simplified();
    if (typed.isEmpty())
        return;

    QDateTime value = typedIso(typed);
    if (!value.isValid()) {
        const QString format = locale.dateTimeFormat(QLocale::ShortFormat);
        for (const QString& candidate : shortFormats(format)) {
            value = locale.toDateTime(typed, candidate);
            if (value.isValid()) {
                value = QDateTime(withCentury(value.date(), candidate), value.time(), Qt::LocalTime);
                break;
            }
        }
    }
    if (value.isValid()) {
        m_value = value;
        return;
    }

    QDate day = QDate::fromString(typed, Qt::ISODate);
    if (!day.isValid()) {
        const QString format = locale.dateFormat(QLocale::ShortFormat);
        day = withCentury(locale.toDate(typed, format), format);
    }
    if (day.isValid()) {
        m_value = QDateTime(day, QTime(0, 0), Qt::LocalTime);
        m_wholeDay = true;
    }
}
