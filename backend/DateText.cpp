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

namespace {

// The code of a character of either form, as one unsigned number.
inline unsigned codeOf(QChar c)
{
    return c.unicode();
}

inline unsigned codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

constexpr qint64 MSecsPerDay = 24 * 3600 * 1000;

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && QDate::isLeapYear(year) ? 29 : days[month - 1];
}

// The days from 1970-01-01 to the date of the proleptic Gregorian calendar, as QDate
// counts them: a load reads hundreds of thousands of dates, and building each through
// QDate and QTime costs several times the reading of its text.
qint64 daysSinceEpoch(int year, int month, int day)
{
    // Years start in March, so that the leap day ends a year; eras are 400 years.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

template<typename Char>
bool readNumber(const Char* text, int digits, int& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const unsigned c = codeOf(text[i]);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + int(c - '0');
    }
    return true;
}

// Every character the forms allow is ASCII, so the UTF-16 and the UTF-8 form of a text
// read alike: any other character makes both invalid.
template<typename Char>
QDateTime parseChars(const Char* c, int size)
{
    if (size < 19)
        return QDateTime();
    int year, month, day, hour, minute, second, msec = 0;
    if (!readNumber(c, 4, year) || codeOf(c[4]) != '-' || !readNumber(c + 5, 2, month) || codeOf(c[7]) != '-'
        || !readNumber(c + 8, 2, day) || (codeOf(c[10]) != ' ' && codeOf(c[10]) != 'T')
        || !readNumber(c + 11, 2, hour) || codeOf(c[13]) != ':' || !readNumber(c + 14, 2, minute)
        || codeOf(c[16]) != ':' || !readNumber(c + 17, 2, second))
        return QDateTime();
    int pos = 19;
    if (pos < size && codeOf(c[pos]) == '.') {
        ++pos;
        int digits = 0;
        int fraction = 0;
        while (pos < size && codeOf(c[pos]) >= '0' && codeOf(c[pos]) <= '9') {
            if (digits < 3) {
                fraction = fraction * 10 + int(codeOf(c[pos]) - '0');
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
    if (pos < size && codeOf(c[pos]) == 'Z')
        ++pos;
    if (pos != size)
        return QDateTime();
    // The calendar has no year 0; the fraction has at most three digits.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59)
        return QDateTime();
    const qint64 msecs = daysSinceEpoch(year, month, day) * MSecsPerDay
        + ((hour * 60 + minute) * 60 + second) * qint64(1000) + msec;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

QDateTime DateText::parse(const QString& text)
{
    return parseChars(text.constData(), text.size());
}

QDateTime DateText::parse(const char* utf8, int size)
{
    return parseChars(utf8, size);
}

} // namespace Tavix
