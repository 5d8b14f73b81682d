/*
 * Builds the test that the base class runs on a contact from a definition name, a field name and a
 * value. Both setters store their part and call update(), which replaces the test with one made
 * from the current three, so they may be called in either order.
 */
#include "QContactDetailFilter.h"

#include "QContact.h"

namespace QtMobility {

namespace {

QString digitsOf(const QString& number)
{
    QString digits;
    for (const QChar c : number) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

} // namespace

QContactDetailFilter::QContactDetailFilter()
{
    update();
}

void QContactDetailFilter::setDetailDefinitionName(const QString& definitionName, const QString& fieldName)
{
    m_definitionName = definitionName;
    m_fieldName = fieldName;
    update();
}

void QContactDetailFilter::setValue(const QVariant& value)
{
    m_value = value;
    update();
}

bool QContactDetailFilter::phoneNumbersMatch(const QString& left, const QString& right)
{
    const QString a = digitsOf(left);
    const QString b = digitsOf(right);
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Short numbers must agree whole: 112 does not match 5550112, since 112 has fewer than 7
    // digits.
    if (a.size() < SignificantDigits || b.size() < SignificantDigits)
        return a == b;
    return a.right(SignificantDigits) == b.right(SignificantDigits);
}

void QContactDetailFilter::update()
{
    // The test captures these copies and not this, so it stays valid when the filter is copied or
    // destroyed.
    const QString definitionName = m_definitionName;
    const QString fieldName = m_fieldName;
    const QVariant value = m_value;
    const bool phoneNumber =
        definitionName == QContactPhoneNumber::DefinitionName && fieldName == QContactPhoneNumber::FieldNumber;
    setTest([=](const QContact& contact) {
        if (definitionName.isEmpty())
            return false;
        const QList<QContactDetail> details = contact.details(definitionName);
        for (const QContactDetail& detail : details) {
            // Without a field name one detail of the definition is enough, and the value is not
            // looked at.
            if (fieldName.isEmpty())
                return true;
            const QVariant held = detail.variantValue(fieldName);
            // Skipped because an unset value would otherwise equal a missing field.
            if (!held.isValid())
                continue;
            if (phoneNumber ? phoneNumbersMatch(held.toString(), value.toString()) : held == value)
                return true;
        }
        return false;
    });
}

} // namespace QtMobility
