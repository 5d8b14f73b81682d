/*
 * Tells a complete alarm update from one cut short.
 */
#include "CommandFields.h"

#include <QRegularExpression>

bool CommandFields::whole(const QByteArray& line)
{
    const int word = line.indexOf("UPDATE_TODO_ALARM");
    if (word < 0)
        return true;
    // Anchored at both ends: nine time digits or trailing text fail.
    static const QRegularExpression alarm(QRegularExpression::anchoredPattern(
        QStringLiteral("UPDATE_TODO_ALARM [0-9]+ [0-9]+ [01] [01] [0-9]{10,}")));
    return alarm.match(QString::fromLatin1(line.mid(word))).hasMatch();
}
