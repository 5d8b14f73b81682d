#ifndef TAVIX_DATETEXT_H
#define TAVIX_DATETEXT_H

#include <QDateTime>
#include <QString>

namespace Tavix {

// The stored text of a date-time: its UTC value as "yyyy-MM-dd HH:mm:ss.zzz".
// Formatting and reading are done by hand: Qt's pattern parser converts through
// the local zone and costs tens of microseconds per value, which dominates loading.
class DateText
{
public:
    // The UTC value of the date-time in the stored form; an invalid one gives an empty text.
    static QString format(const QDateTime& dateTime);

    // Reads the stored form and the ISO 8601 form that the SQLite driver writes
    // ("yyyy-MM-ddTHH:mm:ss[.zzz][Z]"), as UTC without shifting. Anything else,
    // NULL or empty gives an invalid date-time.
    static QDateTime parse(const QString& text);
    // The same for the text's UTF-8 bytes, as SQLite hands them out.
    static QDateTime parse(const char* utf8, int size);
};

} // namespace Tavix

#endif
