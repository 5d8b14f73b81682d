#include "StoredText.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

namespace Tavix {
namespace StoredText {

namespace {

// The bytes are the driver's text where it did not put U+FFFD.
bool sameText(const QString& stored, const QString& driverText)
{
    if (stored.size() != driverText.size())
        return false;
    for (int i = 0; i < stored.size(); ++i) {
        if (stored.at(i) != driverText.at(i) && driverText.at(i) != QChar(QChar::ReplacementCharacter))
            return false;
    }
    return true;
}

// Qt's decoding drops a leading byte order mark; a stored text keeps it.
QString fromUtf8(const QByteArray& bytes)
{
    static const QByteArray mark("\xEF\xBB\xBF");
    if (bytes.startsWith(mark))
        return QChar(0xFEFF) + QString::fromUtf8(bytes.constData() + mark.size(), bytes.size() - mark.size());
    return QString::fromUtf8(bytes);
}

} // namespace

QString exact(const QSqlQuery& query, const char* table, const char* idColumn, int id, const char* column,
              const QString& driverText)
{
    QSqlDriver* driver = const_cast<QSqlDriver*>(query.driver());
    if (!driver || !driver->isOpen())
        return driverText;
    // A second statement on the same connection, beside the one still reading.
    QSqlQuery bytes(driver->createResult());
    bytes.setForwardOnly(true);
    if (!bytes.prepare(QStringLiteral("SELECT CAST(%1 AS BLOB) FROM %2 WHERE %3=?")
                           .arg(QLatin1String(column), QLatin1String(table), QLatin1String(idColumn))))
        return driverText;
    bytes.addBindValue(id);
    if (!bytes.exec() || !bytes.next())
        return driverText;
    const QString stored = fromUtf8(bytes.value(0).toByteArray());
    return sameText(stored, driverText) ? stored : driverText;
}

} // namespace StoredText
} // namespace Tavix
