#include "LoadCacheSize.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Tavix {

LoadCacheSize::LoadCacheSize(QSqlDatabase* database)
{
    if (!database || !database->isOpen())
        return;
    QSqlQuery query(*database);
    // A connection that does not tell its size keeps it: nothing is set that could not be
    // given back.
    if (!query.exec(QStringLiteral("PRAGMA cache_size")) || !query.next())
        return;
    bool ok = false;
    const int former = query.value(0).toInt(&ok);
    if (!ok || !query.exec(QStringLiteral("PRAGMA cache_size = %1").arg(LoadPages)))
        return;
    m_database = database;
    m_former = former;
}

LoadCacheSize::~LoadCacheSize()
{
    if (!m_database || !m_database->isOpen())
        return;
    QSqlQuery query(*m_database);
    query.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_former));
}

} // namespace Tavix
