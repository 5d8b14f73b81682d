/*
 * Implements contacts as lists of named details, and the filters that search them. A detail keeps
 * its fields sorted by key; a contact keeps its details in the order saved and looks them up by
 * definition name. The typed details are views made from the generic ones, so a lookup that finds
 * nothing still gives an empty name to read. The match functions wrap such lookups in predicates,
 * which can be joined with the | operator.
 */
#include "QContact.h"
#include "QContactFilter.h"

#include <algorithm>

namespace QtMobility {

const QString QContactName::DefinitionName = QStringLiteral("Name");
const QString QContactName::FieldFirstName = QStringLiteral("FirstName");
const QString QContactName::FieldLastName = QStringLiteral("LastName");
const QString QContactPhoneNumber::DefinitionName = QStringLiteral("PhoneNumber");
const QString QContactPhoneNumber::FieldNumber = QStringLiteral("PhoneNumber");
const QString QContactEmailAddress::DefinitionName = QStringLiteral("EmailAddress");
const QString QContactEmailAddress::FieldEmailAddress = QStringLiteral("EmailAddress");

QVariant QContactDetail::variantValue(const QString& key) const
{
    for (const Field& field : m_values) {
        if (field.first == key)
            return field.second;
    }
    // An invalid variant marks a missing key; value() turns it into an empty string.
    return QVariant();
}

void QContactDetail::setValue(const QString& key, const QVariant& value)
{
    // Finds the key or the place where it belongs, so the fields stay sorted. Equality relies on
    // this: a name is equal to another whichever of its fields was set first.
    auto at = std::lower_bound(m_values.begin(), m_values.end(), key,
                               [](const Field& field, const QString& k) { return field.first < k; });
    if (at != m_values.end() && at->first == key)
        at->second = value;
    else
        m_values.insert(at, Field(key, value));
}

QVariantMap QContactDetail::variantValues() const
{
    QVariantMap values;
    for (const Field& field : m_values)
        values.insert(field.first, field.second);
    return values;
}

QString QContact::displayLabel() const
{
    if (!m_displayLabel.isEmpty())
        return m_displayLabel;
    const QContactName name = detail(QContactName::DefinitionName);
    // The pattern keeps parts with at least one character, so a last name alone gets no leading
    // blank.
    return QStringList({name.firstName(), name.lastName()}).filter(QRegExp(QStringLiteral("."))).join(QLatin1Char(' '));
}

QList<QContactDetail> QContact::details(const QString& definitionName) const
{
    QList<QContactDetail> found;
    for (const QContactDetail& d : m_details) {
        if (d.definitionName() == definitionName)
            found.append(d);
    }
    return found;
}

QContactDetail QContact::detail(const QString& definitionName) const
{
    for (const QContactDetail& d : m_details) {
        if (d.definitionName() == definitionName)
            return d;
    }
    // Carries the definition name asked for, so it can be filled in and saved.
    return QContactDetail(definitionName);
}

bool QContact::saveDetail(const QContactDetail& detail)
{
    if (detail.definitionName().isEmpty())
        return false;
    // Adds even when a detail of that definition is there already; detail() goes on returning the
    // earlier one.
    m_details.append(detail);
    return true;
}

QDebug operator<<(QDebug debug, const QContact& contact)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "QContact(" << contact.localId() << ", " << contact.displayLabel();
    for (const QContactDetail& d : contact.details())
        debug << ", " << d.definitionName() << d.variantValues();
    return debug << ')';
}

namespace {

bool startsWith(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

QContactFilter QContactName::match(const QString& name)
{
    // The text is captured by value, as the filter outlives this call.
    return QContactFilter([name](const QContact& contact) {
        const QContactName n = contact.detail(DefinitionName);
        // The label lets a search run across both names: without a label of its own, "Ann Smith"
        // is found by "ann sm".
        return startsWith(n.firstName(), name) || startsWith(n.lastName(), name)
            || startsWith(contact.displayLabel(), name);
    });
}

QContactFilter QContactName::match(const QString& firstName, const QString& lastName)
{
    return QContactFilter([firstName, lastName](const QContact& contact) {
        const QContactName n = contact.detail(DefinitionName);
        // Both prefixes must fit here, each on its own field, and the label is not looked at.
        return startsWith(n.firstName(), firstName) && startsWith(n.lastName(), lastName);
    });
}

QContactFilter operator|(const QContactFilter& left, const QContactFilter& right)
{
    // Holds copies of both filters, and asks the right one only when the left does not match.
    return QContactFilter([left, right](const QContact& c) { return left.matches(c) || right.matches(c); });
}

} // namespace QtMobility
