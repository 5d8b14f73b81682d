#ifndef TAVIX_STOREDCOLUMNS_H
#define TAVIX_STOREDCOLUMNS_H

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVector>

#include <initializer_list>

namespace Tavix {

// The columns of one table that a record writes besides its row id and last_mod_date,
// in a fixed order, with the form in which each value is bound. A record gives its
// values in the same order (Entity::columnValues()); the UPDATE is built from the
// columns whose value differs from the stored row's.
class StoredColumns
{
public:
    enum Kind {
        Plain, // bound as it is (texts with unpaired surrogates replaced, a leading mark kept)
        Date,  // a QDateTime, bound in the stored text form
        Blob,  // bytes that are written only while held: empty bytes are never an update
    };
    struct Column {
        const char* name;
        Kind kind;
    };

    StoredColumns(const char* table, const char* idColumn, std::initializer_list<Column> columns);

    int size() const { return m_names.size(); }
    const QString& table() const { return m_table; }
    const QString& idColumn() const { return m_idColumn; }
    const QString& idPlaceholder() const { return m_idPlaceholder; }
    const QString& name(int column) const { return m_names.at(column); }
    const QString& placeholder(int column) const { return m_placeholders.at(column); }
    Kind kind(int column) const { return m_kinds.at(column); }

    // The value of a column in the form it is bound.
    QVariant boundValue(int column, const QVariant& value) const;

    // "UPDATE <table> SET <each chosen column>, last_mod_date WHERE <id>": the statement
    // for the columns whose bit is set in the mask (bit i for column i).
    QString updateStatement(quint32 columnMask) const;

    // The values of a record in column order. Each is made once, in place: the loaders
    // take these for every record they build.
    template<typename... T>
    static QVector<QVariant> values(const T&... value)
    {
        QVector<QVariant> out;
        out.reserve(int(sizeof...(T)));
        (out.append(QVariant(value)), ...);
        return out;
    }

    // values() as a function object, for a record's list of its columns.
    struct Values {
        template<typename... T>
        QVector<QVariant> operator()(const T&... value) const
        {
            return StoredColumns::values(value...);
        }
    };

    // Text safe to bind: each UTF-16 surrogate without its partner becomes U+FFFD, which
    // the database's UTF-8 conversion would otherwise pair with the next character.
    static QString withoutUnpairedSurrogates(const QString& text);
    // Text whose leading character the database would take for a byte order mark, with
    // one in front that it drops, so that the text is stored as it is.
    static QString withBomKept(const QString& text);

private:
    QString m_table;
    QString m_idColumn;
    QString m_idPlaceholder;
    QVector<QString> m_names;
    QVector<QString> m_placeholders;
    QVector<Kind> m_kinds;
    // Statements made so far, by column mask; the tables are shared by every thread.
    mutable QMutex m_mutex;
    mutable QHash<quint32, QString> m_updates;
};

} // namespace Tavix

#endif
