#include "DateText.h"

namespace Tavix {

static void appendNumber(QChar*& out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += digits;
}

QString DateText::format(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QDateTime utc = dateTime.timeSpec() == Qt::UTC ? dateTime : dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    if (date.year() < 0 || date.year() > 9999)
        return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QString text(23, Qt::Uninitialized);
    QChar* out = text.data();
    appendNumber(out, date.year(), 4);
    *out++ = u'-';
    appendNumber(out, date.month(), 2);
    *out++ = u'-';
    appendNumber(out, date.day(), 2);
    *out++ = u' ';
    appendNumber(out, time.hour(), 2);
    *out++ = u':';
    appendNumber(out, time.minute(), 2);
    *out++ = u':';
    appendNumber(out, time.second(), 2);
    *out++ = u'.';
    appendNumber(out, time.msec(), 3);
    return text;
}

static bool readNumber(const QChar* text, int digits, int& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

QDateTime DateText::parse(const QString& text)
{
    const int size = text.size();
    if (size < 19)
        return QDateTime();
    const QChar* c = text.constData();
    int year, month, day, hour, minute, second, msec = 0;
    if (!readNumber(c, 4, year) || c[4] != u'-' || !readNumber(c + 5, 2, month) || c[7] != u'-'
        || !readNumber(c + 8, 2, day) || (c[10] != u' ' && c[10] != u'T')
        || !readNumber(c + 11, 2, hour) || c[13] != u':' || !readNumber(c + 14, 2, minute)
        || c[16] != u':' || !readNumber(c + 17, 2, second))
        return QDateTime();
    int pos = 19;
    if (pos < size && c[pos] == u'.') {
        ++pos;
        int digits = 0;
        int fraction = 0;
        while (pos < size && c[pos].isDigit() && c[pos].unicode() < 128) {
            if (digits < 3) {
                fraction = fraction * 10 + (c[pos].unicode() - '0');
                ++digits;
            }
            ++pos;
        }
        if (digits == 0)
            return QDateTime();
        while (digits < 3) {
            fraction *= 10;
            ++digits;
        }
        msec = fraction;
    }
    if (pos < size && c[pos] == u'Z')
        ++pos;
    if (pos != size)
        return QDateTime();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

} // namespace Tavix
