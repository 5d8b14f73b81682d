#include "StoredColumns.h"

#include "DateText.h"

#include <QDateTime>

namespace Tavix {

StoredColumns::StoredColumns(const char* table, const char* idColumn, std::initializer_list<Column> columns)
    : m_table(QString::fromLatin1(table))
    , m_idColumn(QString::fromLatin1(idColumn))
    , m_idPlaceholder(QLatin1Char(':') + m_idColumn)
{
    Q_ASSERT(columns.size() <= 32);
    for (const Column& column : columns) {
        m_names.append(QString::fromLatin1(column.name));
        m_placeholders.append(QLatin1Char(':') + m_names.last());
        m_kinds.append(column.kind);
    }
}

QVariant StoredColumns::boundValue(int column, const QVariant& value) const
{
    if (m_kinds.at(column) == Date)
        return DateText::format(value.toDateTime());
    if (value.type() == QVariant::String)
        return withBomKept(withoutUnpairedSurrogates(value.toString()));
    return value;
}

QString StoredColumns::updateStatement(quint32 columnMask) const
{
    QMutexLocker locker(&m_mutex);
    QString& statement = m_updates[columnMask];
    if (!statement.isEmpty())
        return statement;
    statement = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ");
    for (int column = 0; column < m_names.size(); ++column) {
        if (columnMask & (1u << column))
            statement += m_names.at(column) + QLatin1Char('=') + m_placeholders.at(column) + QStringLiteral(", ");
    }
    statement += QStringLiteral("last_mod_date=:last_mod_date WHERE ") + m_idColumn + QLatin1Char('=')
        + m_idPlaceholder + QLatin1Char(';');
    return statement;
}

QString StoredColumns::withBomKept(const QString& text)
{
    // The database takes a leading U+FEFF or U+FFFE of bound text for the byte order
    // mark of its UTF-16: it drops the first and reads the whole text byte-swapped after
    // the second. A mark of our own in front is the one it takes away.
    if (!text.isEmpty() && (text.at(0).unicode() == 0xFEFF || text.at(0).unicode() == 0xFFFE))
        return QChar(0xFEFF) + text;
    return text;
}

QString StoredColumns::withoutUnpairedSurrogates(const QString& text)
{
    const int size = text.size();
    const QChar* chars = text.constData();
    int i = 0;
    // Most texts have no surrogate at all: hand them on without a copy.
    while (i < size && !chars[i].isSurrogate())
        ++i;
    if (i == size)
        return text;

    QString safe = text;
    QChar* out = safe.data();
    for (; i < size; ++i) {
        if (!out[i].isSurrogate())
            continue;
        if (out[i].isHighSurrogate() && i + 1 < size && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        out[i] = QChar(QChar::ReplacementCharacter);
    }
    return safe;
}

} // namespace Tavix
