/*
 * Lists the volume texts so that the index is the level, and turns the compiler's date and time
 * macros into a QDateTime once, on the first call.
 */
#include "SharedConstants.h"

#include <QStringList>

QStringList volumeLevelTexts()
{
    return {volumeQuietText, volumeNormalText, volumeLoudText, volumeVeryLoudText};
}

// Reads the compiler's date ("Jun 23 2011") and time ("15:02:53") texts.
static QDateTime parseBuildDateTime(const char* dateText, const char* timeText)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString date = QString::fromLatin1(dateText);
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (date.startsWith(QLatin1String(months[i]))) {
            month = i + 1;
            break;
        }
    }
    // The day fills two places, padded with a space below 10: "Jun  3 2011" gives " 3", trimmed to
    // 3, and the year still starts at position 7.
    const int day = date.mid(4, 2).trimmed().toInt();
    const int year = date.mid(7, 4).toInt();
    const QTime time = QTime::fromString(QString::fromLatin1(timeText), QStringLiteral("hh:mm:ss"));
    return QDateTime(QDate(year, month, day), time, Qt::LocalTime);
}

QDateTime buildDateTime()
{
    static const QDateTime built = parseBuildDateTime(__DATE__, __TIME__);
    return built;
}
