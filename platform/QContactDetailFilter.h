#ifndef TAVIX_QCONTACTDETAILFILTER_H
#define TAVIX_QCONTACTDETAILFILTER_H

#include "ContactsGlobal.h"
#include "QContactFilter.h"

#include <QString>
#include <QVariant>

namespace QtMobility {

// Selects the contacts that have a detail of one definition whose field holds a value.
// Values match exactly, except phone numbers: the address book compares those by their
// digits, so "+358 40 123 4567" and "040 1234567" name the same line (see
// phoneNumbersMatch). Without a definition nothing matches.
class TAVIX_CONTACTS_EXPORT QContactDetailFilter : public QContactFilter
{
public:
    QContactDetailFilter();

    void setDetailDefinitionName(const QString& definitionName, const QString& fieldName = QString());
    void setValue(const QVariant& value);

    QString detailDefinitionName() const { return m_definitionName; }
    QString detailFieldName() const { return m_fieldName; }
    QVariant value() const { return m_value; }

    // Whether two phone numbers name the same line: their digits agree, or, when both
    // have at least SignificantDigits of them, their last SignificantDigits agree (a
    // country code or a trunk prefix in front changes nothing).
    static bool phoneNumbersMatch(const QString& left, const QString& right);
    static constexpr int SignificantDigits = 7;

private:
    void update();

    QString m_definitionName;
    QString m_fieldName;
    QVariant m_value;
};

} // namespace QtMobility

#endif
