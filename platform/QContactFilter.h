#ifndef TAVIX_QCONTACTFILTER_H
#define TAVIX_QCONTACTFILTER_H

#include "ContactsGlobal.h"

#include <functional>

namespace QtMobility {

class QContact;

// Selects contacts. The default filter selects every contact; | joins two filters into
// their union.
class TAVIX_CONTACTS_EXPORT QContactFilter
{
public:
    using Test = std::function<bool(const QContact&)>;

    QContactFilter() = default;
    explicit QContactFilter(Test test) : m_test(std::move(test)) {}

    bool matches(const QContact& contact) const { return !m_test || m_test(contact); }

protected:
    void setTest(Test test) { m_test = std::move(test); }

private:
    Test m_test;
};

TAVIX_CONTACTS_EXPORT QContactFilter operator|(const QContactFilter& left, const QContactFilter& right);

// What a fetch should bring; the in-memory book always gives the whole contact.
class QContactFetchHint
{
};

// The book returns contacts in the order they were added; no order can be asked for.
class QContactSortOrder
{
};

} // namespace QtMobility

#endif
