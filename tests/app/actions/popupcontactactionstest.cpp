// Execute in the task popup on "Mail to" and "Call" tasks, with the program's own plug-ins:
// a mail is done only when the desktop's opener started it, every contact of the task is
// an addressee, and an address typed into the task is used as it stands.
#include "AddressBook.h"
#include "FakeOpener.h"
#include "LogCapture.h"
#include "PopupFixture.h"
#include "QContactDetail.h"

using namespace PopupFixture;

namespace {

QtMobility::QContactLocalId addContact(const QString& first, const QString& address)
{
    QtMobility::QContact contact;
    QtMobility::QContactName name;
    name.setFirstName(first);
    contact.saveDetail(name);
    QtMobility::QContactEmailAddress email;
    email.setEmailAddress(address);
    contact.saveDetail(email);
    return AddressBook::add(contact);
}

} // namespace

class PopupContactActionsTest : public QObject
{
    Q_OBJECT

    // The field entries of storeTask, with "@pat" and "@kim" for the contacts of that name.
    QStringList withContacts(QStringList fields) const
    {
        for (QString& field : fields) {
            field.replace(QLatin1String("@pat"), QStringLiteral("@QCONTACTLOCALID:%1").arg(pat));
            field.replace(QLatin1String("@kim"), QStringLiteral("@QCONTACTLOCALID:%1").arg(kim));
        }
        return fields;
    }

    QtMobility::QContactLocalId pat = 0;
    QtMobility::QContactLocalId kim = 0;

private slots:
    void initTestCase()
    {
        pool();
        pat = addContact("Pat", "pat@example.org");
        kim = addContact("Kim", "kim@example.org");
        // The plug-ins as built for installing.
        Tavix::UnifiedPluginManager::instance()->loadPlugins();
        QVERIFY(Tavix::UnifiedPluginManager::instance()->pluginId("libMailLauncher.so") >= 0);
        QVERIFY(Tavix::UnifiedPluginManager::instance()->pluginId("libDialLauncher.so") >= 0);
    }

    void shouldMarkAMailDoneOnlyWhenTheOpenerStartedIt_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("opener");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("asked");
        const QStringList both{"0=Mail to", "1=@pat", "1=@kim"};
        const QStringList typed{"0=Mail to", "1=landlord@example.org"};
        const QString toBoth = "mailto:pat@example.org,kim@example.org";
        QTest::newRow("two contacts, opener fails")
            << both << int(FakeOpener::Fails) << false << QStringList{toBoth}
            << QStringList{"Unable to execute|No mail program could start the message to pat@example.org, kim@example.org."};
        QTest::newRow("two contacts, no opener")
            << both << int(FakeOpener::Missing) << false << QStringList()
            << QStringList{"Unable to execute|No mail program could start the message to pat@example.org, kim@example.org."};
        QTest::newRow("two contacts, opener succeeds")
            << both << int(FakeOpener::Succeeds) << true << QStringList{toBoth} << QStringList();
        QTest::newRow("typed address") << typed << int(FakeOpener::Succeeds) << true
                                       << QStringList{"mailto:landlord@example.org"} << QStringList();
        QTest::newRow("typed address, opener fails")
            << typed << int(FakeOpener::Fails) << false << QStringList{"mailto:landlord@example.org"}
            << QStringList{"Unable to execute|No mail program could start the message to landlord@example.org."};
        QTest::newRow("typed name") << QStringList{"0=Mail to", "1=Landlord"} << int(FakeOpener::Succeeds) << false
                                    << QStringList()
                                    << QStringList{"Error while executing task \n|This task has no e-mail address to write to."};
    }

    void shouldMarkAMailDoneOnlyWhenTheOpenerStartedIt()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, opener);
        QFETCH(bool, done);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, asked);
        Tavix::Todo* task = storeTask("%0% %1%", withContacts(fields));
        FakeOpener desktop{FakeOpener::Behaviour(opener)};
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, false));

        stage.tap("executeButton");

        QVERIFY(stage.closed());
        QCOMPARE(desktop.opened(), opened);
        QCOMPARE(answers.asked(), asked);
        QCOMPARE(task->is_done, done);
        QCOMPARE(stored(task, "is_done").toInt(), done ? 1 : 0);
    }

    void shouldHandATypedNumberToTheCall_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("logged");
        QTest::newRow("number") << "+49 30 1234567" << "Phone number typed: \"+49 30 1234567\"";
        QTest::newRow("name") << "Landlord" << "\"This task has no phone number to call.\"";
    }

    void shouldHandATypedNumberToTheCall()
    {
        QFETCH(QString, typed);
        QFETCH(QString, logged);
        // Without a display the page cannot show: what matters is what the plug-in was handed.
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Call", "1=" + typed});
        Answers answers;
        Stage stage;
        QVERIFY(stage.open(task, false));
        LogCapture log;

        stage.tap("executeButton");

        QVERIFY(stage.closed());
        QVERIFY2(log.contains(logged), qPrintable(log.plainLines().join('\n')));
        QCOMPARE(stored(task, "is_done").toInt(), 0);
    }
};

QTEST_MAIN(PopupContactActionsTest)
#include "popupcontactactionstest.moc"
