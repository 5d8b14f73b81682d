#include "BandTitle.h"

#include "Pool.h"

#include <QRegularExpression>

QString BandTitle::of(const QString& title, const QString& dateText, const QDate& first, const QDate& last,
                      const QDate& today)
{
    const QString said = words(title, dateText);
    if (!first.isValid() || !last.isValid())
        return said;
    QString days = day(first, today);
    if (last != first)
        days += QStringLiteral(" \u2013 ") + day(last, today);
    return said.isEmpty() ? days : said + QStringLiteral(", ") + days;
}

QString BandTitle::words(QString title, const QString& dateText)
{
    // The title ends where its last word ends, so a date text that closed it has lost its
    // trailing blank there.
    const QString date = dateText.trimmed();
    if (!date.isEmpty())
        title.replace(date, QStringLiteral(" "));
    title = title.simplified();
    // No blank before a stop or comma, and none of them left dangling at either end.
    static const QRegularExpression blankBeforeStop(QStringLiteral("\\s+([.,;:!?])"));
    static const QRegularExpression loose(QStringLiteral("^[\\s.,;:\\-\u2013]+|[\\s.,;:\\-\u2013]+$"));
    title.replace(blankBeforeStop, QStringLiteral("\\1"));
    title.remove(loose);
    return title;
}

QString BandTitle::day(const QDate& date, const QDate& today)
{
    return date.year() == today.year() ? Tavix::Pool::localizedShortDate(date) : Tavix::Pool::localizedLongDate(date);
}
