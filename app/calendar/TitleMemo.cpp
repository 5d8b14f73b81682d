#include "TitleMemo.h"

#include "Clock.h"
#include "Entity.h"
#include "Field.h"
#include "FieldType.h"
#include "Todo.h"

#include <QHash>
#include <QPair>
#include <QVector>

#include <limits>

namespace {

// A few pages of tasks; past this the memo starts again.
const int TitlesKept = 4096;

int typeOf(const Tavix::Field* field)
{
    return field->field_type ? field->field_type->field_type_id : field->field_type_id;
}

struct Kept
{
    QString format;
    QString zone;
    qint64 start = 0;
    qint64 end = 0;
    QVector<QPair<int, QString>> fields;
    QString title;

    bool madeOf(const Tavix::Todo* todo, qint64 startMs, qint64 endMs) const
    {
        if (start != startMs || end != endMs || fields.size() != todo->fields->size() || format != todo->format_string
            || zone != todo->time_zone)
            return false;
        for (int i = 0; i < fields.size(); ++i) {
            const Tavix::Field* field = todo->fields->at(i);
            if (fields.at(i).first != typeOf(field) || fields.at(i).second != field->value)
                return false;
        }
        return true;
    }
};

struct Memo
{
    QHash<uint, Kept> titles;
    // The key each task was last kept under: a page reloaded shows mostly the same tasks,
    // and comparing a kept title with its task costs less than hashing the task's texts.
    QHash<const Tavix::Todo*, uint> keys;
    qint64 minute = 0;
    QString deviceZone;
};

Memo& memo()
{
    static Memo kept;
    return kept;
}

qint64 instant(const QDateTime& value)
{
    return value.isValid() ? value.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

TitleMemo::TitleMemo()
{
    Memo& kept = memo();
    const qint64 minute = Tavix::Clock::currentDateTimeUtc().toSecsSinceEpoch() / 60;
    const QString zone = Tavix::Entity::currentZoneText();
    if (minute != kept.minute || zone != kept.deviceZone || kept.titles.size() > TitlesKept
        || kept.keys.size() > TitlesKept) {
        kept.titles.clear();
        kept.keys.clear();
        kept.minute = minute;
        kept.deviceZone = zone;
    }
}

QString TitleMemo::titleOf(const Tavix::Todo* todo)
{
    const qint64 start = instant(todo->start_date);
    const qint64 end = instant(todo->end_date);
    Memo& kept = memo();
    // The task as it was kept last time (another task at a freed task's address, or a
    // changed task, fails the comparison and is hashed afresh).
    const auto known = kept.keys.constFind(todo);
    if (known != kept.keys.constEnd()) {
        const auto title = kept.titles.constFind(known.value());
        if (title != kept.titles.constEnd() && title->madeOf(todo, start, end))
            return title->title;
    }
    uint hash = qHash(todo->format_string) ^ (qHash(todo->time_zone) * 31u) ^ qHash(start) ^ (qHash(end) * 7u);
    for (const Tavix::Field* field : qAsConst(*todo->fields))
        hash = hash * 31u + qHash(field->value) + uint(typeOf(field));
    kept.keys.insert(todo, hash);
    Kept& title = kept.titles[hash];
    if (!title.madeOf(todo, start, end)) {
        title.format = todo->format_string;
        title.zone = todo->time_zone;
        title.start = start;
        title.end = end;
        title.fields.clear();
        for (const Tavix::Field* field : qAsConst(*todo->fields))
            title.fields.append(qMakePair(typeOf(field), field->value));
        title.title = todo->readableFormatString();
    }
    return title.title;
}

void TitleMemo::forget()
{
    memo().titles.clear();
    memo().keys.clear();
}
