// The address book's detail filter: phone numbers match by their digits, other details
// exactly.
#include "AddressBook.h"
#include "QContactDetailFilter.h"
#include "QContactManager.h"

#include <QTest>

#include <memory>

using namespace QtMobility;

// Phone numbers take the whole way through the stored address book and a manager; the other
// details call the filter directly on a contact that is never stored.
class ContactDetailFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldMatchPhoneNumbersByTheirDigits_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("matches");

        // The digits are 0401234567 and 358401234567: the prefixes differ, but both end in
        // 1234567, and that is enough.
        QTest::newRow("country code and spaces") << "040 1234567" << "+358 40 123 4567" << true;
        QTest::newRow("punctuation") << "(555) 111-1111" << "5551111111" << true;
        QTest::newRow("same digits") << "112" << "112" << true;
        QTest::newRow("short and different") << "112" << "911" << false;
        // Being the tail of a longer number does not count as a match: four digits stand against
        // twelve.
        QTest::newRow("short against its long tail") << "4567" << "+358 40 123 4567" << false;
        QTest::newRow("last seven differ") << "040 1234567" << "040 1234568" << false;
        // Equal text without a digit still fails, so there is no fallback to comparing the raw
        // strings.
        QTest::newRow("no digits") << "unknown" << "unknown" << false;
    }

    void shouldMatchPhoneNumbersByTheirDigits()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, matches);
        // The book outlives a row. Without this, the 040 1234567 of the first row would answer the
        // +358 40 123 4567 asked for in the short-tail row, which expects nothing.
        AddressBook::clear();
        QContact contact(0, QStringLiteral("Anna"));
        QContactPhoneNumber number;
        number.setNumber(stored);
        contact.saveDetail(number);
        AddressBook::add(contact);

        QContactDetailFilter filter;
        filter.setDetailDefinitionName(QContactPhoneNumber::DefinitionName, QContactPhoneNumber::FieldNumber);
        filter.setValue(asked);
        // The caller owns the manager it gets, so each row frees its own.
        std::unique_ptr<QContactManager> manager(
            QContactManager::fromUri(QContactManager::buildUri(QStringLiteral("maemo5"), {})));
        QVERIFY(manager);
        QCOMPARE(manager->contacts(filter).size(), matches ? 1 : 0);
    }

    void shouldMatchOtherDetailsExactly()
    {
        QContact contact(1, QStringLiteral("Anna"));
        QContactEmailAddress address;
        address.setEmailAddress(QStringLiteral("anna@example.org"));
        contact.saveDetail(address);

        QContactDetailFilter filter;
        filter.setDetailDefinitionName(QContactEmailAddress::DefinitionName, QContactEmailAddress::FieldEmailAddress);
        filter.setValue(QStringLiteral("anna@example.org"));
        QVERIFY(filter.matches(contact));
        // One capital letter is the sole difference, which pins the comparison as case-sensitive.
        filter.setValue(QStringLiteral("Anna@example.org"));
        QVERIFY(!filter.matches(contact));
        // A filter without a detail name or value matches nothing, rather than everything.
        QVERIFY(!QContactDetailFilter().matches(contact));
    }
};

QTEST_GUILESS_MAIN(ContactDetailFilterTest)
#include "contactdetailfiltertest.moc"
