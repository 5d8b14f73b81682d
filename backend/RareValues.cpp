#include "RareValues.h"

#include <QHash>
#include <QMutex>

namespace Tavix {

namespace {

struct Table
{
    QMutex mutex;
    QHash<const void*, QVariant> values;
};

// Never destroyed: a record may still be freed while the program's statics are.
Table& table()
{
    static Table* const instance = new Table;
    return *instance;
}

} // namespace

QVariant RareValues::value(const void* member)
{
    Table& values = table();
    const QMutexLocker locker(&values.mutex);
    return values.values.value(member);
}

void RareValues::setValue(const void* member, const QVariant& value)
{
    Table& values = table();
    const QMutexLocker locker(&values.mutex);
    values.values.insert(member, value);
}

void RareValues::remove(const void* member)
{
    Table& values = table();
    const QMutexLocker locker(&values.mutex);
    values.values.remove(member);
}

int RareValues::count()
{
    Table& values = table();
    const QMutexLocker locker(&values.mutex);
    return values.values.size();
}

} // namespace Tavix
