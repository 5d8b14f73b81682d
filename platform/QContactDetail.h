#ifndef TAVIX_QCONTACTDETAIL_H
#define TAVIX_QCONTACTDETAIL_H

#include "ContactsGlobal.h"

#include <QString>
#include <QPair>
#include <QVariantMap>
#include <QVector>

namespace QtMobility {

// One piece of a contact (a name, a number, an address): a definition name and its fields.
class TAVIX_CONTACTS_EXPORT QContactDetail
{
public:
    QContactDetail() = default;
    explicit QContactDetail(const QString& definitionName) : m_definitionName(definitionName) {}

    QString definitionName() const { return m_definitionName; }
    bool isEmpty() const { return m_values.isEmpty(); }
    QVariant variantValue(const QString& key) const;
    QString value(const QString& key) const { return variantValue(key).toString(); }
    void setValue(const QString& key, const QVariant& value);
    QVariantMap variantValues() const;

    bool operator==(const QContactDetail& other) const
    {
        return m_definitionName == other.m_definitionName && m_values == other.m_values;
    }

protected:
    // A typed view of a generic detail; a detail of another definition gives an empty one.
    QContactDetail(const QContactDetail& other, const QString& definitionName)
        : m_definitionName(definitionName)
    {
        if (other.m_definitionName == definitionName)
            m_values = other.m_values;
    }

private:
    // A detail has a field or two: kept in one block sorted by key, which an address book
    // of many thousands of contacts holds in a fraction of a map's memory.
    using Field = QPair<QString, QVariant>;
    QString m_definitionName;
    QVector<Field> m_values;
};

class QContactFilter;

// The contact's name. match() filters on it: a case-insensitive prefix of the first,
// the last or the whole displayed name.
class TAVIX_CONTACTS_EXPORT QContactName : public QContactDetail
{
public:
    static const QString DefinitionName;
    static const QString FieldFirstName;
    static const QString FieldLastName;

    QContactName() : QContactDetail(DefinitionName) {}
    QContactName(const QContactDetail& other) : QContactDetail(other, DefinitionName) {}

    QString firstName() const { return value(FieldFirstName); }
    QString lastName() const { return value(FieldLastName); }
    void setFirstName(const QString& name) { setValue(FieldFirstName, name); }
    void setLastName(const QString& name) { setValue(FieldLastName, name); }

    static QContactFilter match(const QString& name);
    static QContactFilter match(const QString& firstName, const QString& lastName);
};

class TAVIX_CONTACTS_EXPORT QContactPhoneNumber : public QContactDetail
{
public:
    static const QString DefinitionName;
    static const QString FieldNumber;

    QContactPhoneNumber() : QContactDetail(DefinitionName) {}
    QContactPhoneNumber(const QContactDetail& other) : QContactDetail(other, DefinitionName) {}

    QString number() const { return value(FieldNumber); }
    void setNumber(const QString& number) { setValue(FieldNumber, number); }
};

class TAVIX_CONTACTS_EXPORT QContactEmailAddress : public QContactDetail
{
public:
    static const QString DefinitionName;
    static const QString FieldEmailAddress;

    QContactEmailAddress() : QContactDetail(DefinitionName) {}
    QContactEmailAddress(const QContactDetail& other) : QContactDetail(other, DefinitionName) {}

    QString emailAddress() const { return value(FieldEmailAddress); }
    void setEmailAddress(const QString& address) { setValue(FieldEmailAddress, address); }
};

} // namespace QtMobility

#endif
