/*
 * Chooses a task's title, or its note when the title is empty, and fits it to the banner.
 */
#include "AlarmTitle.h"

#include "Todo.h"

#include <QCoreApplication>

QString AlarmTitle::of(const Tavix::Todo* todo)
{
    const QString title = todo->readableFormatString();
    return fitted(title.isEmpty() ? todo->note : title);
}

QString AlarmTitle::fitted(const QString& note)
{
    QString text = note;
    // 201 characters become 197 plus the dots, exactly 200.
    if (text.size() > LongestNote)
        text = text.left(LongestNote - 3) + QStringLiteral("...");
    if (text == QLatin1String("%NEW TASK%"))
        return QCoreApplication::translate("AlarmWidget", "New Task");
    return text;
}
