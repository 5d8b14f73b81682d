// The address-book provider as the host loads it: which contacts a typed text finds, the
// paged values and their errors, and a book without its back end.
#include "ContactFixture.h"
#include "LogCapture.h"
#include "PluginInterfaces.h"
#include "QContact.h"

#include <QTest>

using QtMobility::QContact;

namespace {

// Keeps the order of the values, so comparing the result also checks the order in which contacts
// were found.
QStringList labels(const QList<QVariant>& values)
{
    QStringList found;
    for (const QVariant& value : values)
        found.append(value.value<QContact>().displayLabel());
    return found;
}

} // namespace

// The tests share one plugin instance and run in the order written. The last two delete that
// instance, so a test that uses feed belongs before them or has to fetch a new one.
class AddressBookFeedTest : public QObject
{
    Q_OBJECT

    QPluginLoader loader{pluginFile("AddressBookFeed")};
    // Points into the plugin's root object, which the loader hands out; it is valid only until
    // that object is deleted.
    ProviderPluginInterface* feed = nullptr;

private slots:
    void initTestCase()
    {
        // Added before the plugin is loaded, and in the order the expected lists below repeat. The
        // small "p" in "patrick" is there for the checks on letter case.
        addContact("Pat", "Sample", {"+4912345"}, {"pat@example.org"});
        addContact("Anna", "Berg");
        addContact("patrick", "Olsen");
        QObject* instance = loader.instance();
        QVERIFY2(instance, qPrintable(loader.errorString()));
        feed = qobject_cast<ProviderPluginInterface*>(instance);
        QVERIFY(feed);
    }

    void shouldBeOneProviderOfContactsWithItsMetadata()
    {
        QCOMPARE(loader.metaData().value("IID").toString(), QString(ProviderPluginInterface_iid));
        QObject* instance = loader.instance();
        // The cast gives null for an interface the object does not declare: the plugin is a
        // provider and not a starter as well.
        QCOMPARE(qobject_cast<StarterPluginInterface*>(instance), static_cast<StarterPluginInterface*>(nullptr));
        QCOMPARE(feed->identity.name, QString("Qt Mobility Address Book Feed"));
        QCOMPARE(feed->identity.typeId, 1);
        QCOMPARE(feed->identity.prefetchSize, 10u);
        QVERIFY(!feed->configWidget());
        QVERIFY(!feed->valueListWidget());
        // Contacts cross the plugin boundary inside QVariant, which tells types apart by id, so
        // the registered name must lead to the same id this program uses.
        QCOMPARE(QMetaType::type("QtMobility::QContact"), qMetaTypeId<QContact>());
    }

    void shouldFindContactsByTypedName_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{"Pat Sample", "Anna Berg", "patrick Olsen"};
        QTest::newRow("first name, any case") << "pA" << QStringList{"Pat Sample", "patrick Olsen"};
        QTest::newRow("last name") << "Ber" << QStringList{"Anna Berg"};
        QTest::newRow("first then last") << "Pat Sample" << QStringList{"Pat Sample"};
        QTest::newRow("last then first") << "Sample Pat" << QStringList{"Pat Sample"};
        QTest::newRow("word and trailing blank") << "Anna " << QStringList{"Anna Berg"};
        // A text with two blanks no longer narrows the list: this row and the doubled blank in the
        // next both expect the whole book.
        QTest::newRow("three words") << "a b c" << QStringList{"Pat Sample", "Anna Berg", "patrick Olsen"};
        QTest::newRow("two blanks") << "Pat  Sample" << QStringList{"Pat Sample", "Anna Berg", "patrick Olsen"};
        QTest::newRow("nobody") << "Zed" << QStringList{};
    }

    void shouldFindContactsByTypedName()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        // values() without arguments uses the text last given to update(), while the paged form
        // takes its own. Both must find the same contacts.
        feed->update(prefix);
        QCOMPARE(labels(feed->values()), expected);
        QCOMPARE(labels(feed->values(0, 100, prefix)), expected);
    }

    void shouldCountTheWholeTextAsOneName()
    {
        QCOMPARE(feed->count("Pat Sample"), 1);  // the displayed name
        // Counting does not try the names in reverse, although values() finds this contact by the
        // same text.
        QCOMPARE(feed->count("Sample Pat"), 0);
        QCOMPARE(feed->count("pat"), 2);
    }

    void shouldPageAndReportBadPages_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("count");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning");
        // Five are asked for from index 1 but only two remain: the page is shortened and no
        // warning is expected.
        QTest::newRow("rest of the list") << 1u << 5u << "" << QStringList{"Anna Berg", "patrick Olsen"} << "";
        QTest::newRow("none requested") << 0u << 0u << "Pat" << QStringList{} << "No items requested";
        // The index is judged before the count: with no match even index 0 is outside, so this
        // message comes and not the one about zero items.
        QTest::newRow("nothing matches") << 0u << 0u << "Zed" << QStringList{} << "From index is out of bounds.";
        // Three contacts have the indexes 0 to 2, so 3 is the first one outside.
        QTest::newRow("past the end") << 3u << 1u << "" << QStringList{} << "From index is out of bounds.";
    }

    void shouldPageAndReportBadPages()
    {
        QFETCH(uint, from);
        QFETCH(uint, count);
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);
        LogCapture log;
        QCOMPARE(labels(feed->values(from, count, prefix)), expected);
        if (!warning.isEmpty())
            QVERIFY2(log.contains(warning), qPrintable(log.plainLines().join('\n')));
    }

    void shouldHandIteratorsThePrefetchSize()
    {
        const ProviderIterator first = feed->begin("pat");
        QCOMPARE(first.index, 0);
        QCOMPARE(first.prefetchSize, 10u);
        // The end lies one past the last match: "Pat" and "patrick" give 2.
        QCOMPARE(feed->end("pat").index, 2);
        feed->setPrefetchSize(3);
        QCOMPARE(feed->end("pat").prefetchSize, 3u);
        // Set back because the later tests use the same instance.
        feed->setPrefetchSize(10);
    }

    void shouldGiveOneInstanceUntilItIsDeleted()
    {
        QObject* instance = loader.instance();
        QCOMPARE(loader.instance(), instance);
        // After the root object is deleted, the next instance() call creates a new one. Until feed
        // is assigned again below, it points to the deleted object.
        delete instance;
        QObject* fresh = loader.instance();
        QVERIFY(fresh);
        feed = qobject_cast<ProviderPluginInterface*>(fresh);
        QVERIFY(feed);
    }

    void shouldReportEveryQueryWithoutTheBackEnd()
    {
        // The book is unavailable only while the new instance is created. It is switched on again
        // at once, yet that instance must go on reporting errors, so a provider without its back
        // end does not recover by itself.
        AddressBook::setAvailable(false);
        delete loader.instance();
        auto* bookless = qobject_cast<ProviderPluginInterface*>(loader.instance());
        AddressBook::setAvailable(true);
        QVERIFY(bookless);
        bookless->update("Pat");
        LogCapture log;
        QCOMPARE(bookless->count("Pat"), -1);
        bookless->update("Pat");
        QVERIFY(bookless->values().isEmpty());
        QVERIFY(bookless->values(0, 1, "").isEmpty());
        // The first update() ran before the log was captured and is not counted. Of the four calls
        // after it, three are expected to report.
        QCOMPARE(log.count("No active contact managers!"), 3);
        // The object it pointed to was deleted above.
        feed = nullptr;
    }
};

QTEST_GUILESS_MAIN(AddressBookFeedTest)
#include "addressbookfeedtest.moc"
