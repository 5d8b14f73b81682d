// The mail launcher as the host loads it: which contacts and addresses it takes, what the
// mail service or the desktop's opener receives, and what happens without the service,
// without an answer, without an opener or an address.
#include "ContactFixture.h"
#include "Dialogs.h"
#include "FakeDBusService.h"
#include "FakeOpener.h"
#include "LogCapture.h"
#include "PluginInterfaces.h"
#include "UnifiedPluginManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QTest>

namespace {

// Even one contact travels as a list: id 7 becomes {"QCONTACTLOCALID:7"}, the same form
// addressees() builds for several.
QVariant reference(QtMobility::QContactLocalId id)
{
    return QVariantList{QStringLiteral("QCONTACTLOCALID:%1").arg(id)};
}

// The argument of a task whose addressees are written as "=typed@address" for an address
// typed into the task, else as the addresses of a new contact ("a@x|b@y").
QVariant addressees(const QStringList& entries)
{
    QVariantList argument;
    for (const QString& entry : entries) {
        // The "=" is only a marker for this helper and is cut off, so the launcher gets the bare
        // address as typed.
        if (entry.startsWith(QLatin1Char('='))) {
            argument << entry.mid(1);
            continue;
        }
        // Each such entry adds a contact of its own, even when two entries are alike. The
        // addresses keep their order, which matters because the first one is expected in the
        // message.
        const auto id = addContact("Pat", "Sample", {}, entry.split(QLatin1Char('|')));
        argument << QStringLiteral("QCONTACTLOCALID:%1").arg(id);
    }
    return argument;
}

// Answers with OK every message box that shows while it lives, keeping "title|text" of
// each; a box with the platform's stock picture beside its words is kept as such.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        // A modal box runs an event loop of its own inside execute(), which can't return until the
        // box closes. The timer ticks in that inner loop and so reaches the box from there. A tick
        // that finds no message box does nothing and leaves it to the next.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            const bool stock = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
            boxes << (stock ? QStringLiteral("a box with a stock picture") : box->windowTitle() + '|' + box->text());
            // The words are kept before the click, since the click ends the box and lets execute()
            // go on and drop it.
            box->button(QMessageBox::Ok)->click();
        });
        // The timer repeats, so boxes that follow one another are each answered and listed in the
        // order they showed.
        m_timer.start(20);
    }

    QStringList boxes;

private:
    QTimer m_timer;
};

} // namespace

// The cases share one plug-in object, loaded in initTestCase(), while the mail service is made by
// the cases that want one. A case that does not call startModest() has no service to ask, which is
// how the opener's cases reach the opener.
class MailLauncherTest : public QObject
{
    Q_OBJECT

    QPluginLoader loader{pluginFile("MailLauncher")};
    // Belongs to the loader's library, so the test does not delete it.
    StarterPluginInterface* mail = nullptr;
    // Null until startModest() has run in the case at hand; only then may its calls be read.
    std::unique_ptr<FakeDBusService> modest;

    bool startModest(bool silent)
    {
        modest.reset(new FakeDBusService(FakeDBusService::Bus::System, "com.nokia.modest", "/com/nokia/modest"));
        // Set before the start, so that the service is silent from its first call on.
        modest->setSilent(silent);
        return modest->start();
    }

private slots:
    void initTestCase()
    {
        // instance() loads the library and gives null when that fails, with the reason in
        // errorString(). A failure in this function makes Qt Test skip the test functions, so they
        // use mail without a check for null.
        QObject* instance = loader.instance();
        QVERIFY2(instance, qPrintable(loader.errorString()));
        mail = qobject_cast<StarterPluginInterface*>(instance);
        QVERIFY(mail);
    }

    // Runs after each data row too, also after a failed one, so no row sees the calls of the row
    // before it.
    void cleanup() { modest.reset(); }

    void shouldBeTheStarterOfMailTo()
    {
        QCOMPARE(loader.metaData().value("IID").toString(), QString(StarterPluginInterface_iid));
        QVERIFY(!qobject_cast<ProviderPluginInterface*>(loader.instance()));
        QCOMPARE(mail->identity.action, QString("Mail to"));
        QCOMPARE(mail->identity.requiredFieldTypes, QList<int>{1});
        QVERIFY(!mail->configWidget());
    }

    // Each row pairs the task's addressees with the one address line expected. A comma between
    // addressees stays bare, while the characters that would end or split an address are encoded.
    void shouldAskTheMailServiceForEveryAddresseeEncoded_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first address of a contact")
            << QStringList{"pat@example.org|work@example.org"} << "mailto:pat@example.org";
        QTest::newRow("every contact of the task")
            << QStringList{"pat@example.org|work@example.org", "kim@example.org"} << "mailto:pat@example.org,kim@example.org";
        QTest::newRow("typed address") << QStringList{"=landlord@example.org"} << "mailto:landlord@example.org";
        QTest::newRow("typed address after a contact")
            << QStringList{"kim@example.org", "=landlord@example.org"} << "mailto:kim@example.org,landlord@example.org";
        // A bare "?" would start the headers and "&" the next one. As %3F and %26 they stay part
        // of the address, so the "=" signs behind them can do nothing and stay bare.
        QTest::newRow("no headers smuggled") << QStringList{"pat@example.org?cc=x@y.org&body=hi#x"}
                                             << "mailto:pat@example.org%3Fcc=x@y.org%26body=hi%23x";
        // The comma within the quotes belongs to the address: left bare it would make two
        // addressees out of one, so it becomes %2C.
        QTest::newRow("no addressee smuggled") << QStringList{"\"pat,kim\"@example.org"}
                                               << "mailto:%22pat%2Ckim%22@example.org";
        // The percent sign itself becomes %25, else "%t" would read as a broken escape. The "ä" is
        // encoded as its two UTF-8 bytes, C3 and A4.
        QTest::newRow("blank, percent, non-ASCII") << QStringList{"P %t@exämple.org"} << "mailto:P%20%25t@ex%C3%A4mple.org";
    }

    void shouldAskTheMailServiceForEveryAddresseeEncoded()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, expected);
        QVERIFY(startModest(false));
        QVERIFY(mail->execute(addressees(entries)));
        // The call must have arrived before first() is taken, which is not allowed on an empty
        // list.
        QVERIFY(modest->waitForCalls(1));
        const FakeDBusService::Call call = modest->calls().first();
        QCOMPARE(call.interface, QString("com.nokia.modest"));
        QCOMPARE(call.member, QString("MailTo"));
        QCOMPARE(call.arguments, QStringList{expected});
    }

    void shouldRefuseWhatIsNeitherAReferenceNorAnAddress_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no argument") << QVariant(QVariantList{}) << "No arguments specified";
        QTest::newRow("a name") << QVariant(QVariantList{"Landlord"}) << "Argument format invalid";
        // One bad entry refuses the whole list, though the address before it is good.
        QTest::newRow("a name after an address")
            << QVariant(QVariantList{"landlord@example.org", "Landlord"}) << "Argument format invalid";
        QTest::newRow("two at signs") << QVariant(QVariantList{"land@lord@example.org"}) << "Argument format invalid";
        // Well formed, but no contact has the id, so it gets past the check of the format and
        // fails at the lookup with another warning.
        QTest::newRow("no contact") << QVariant(QVariantList{"QCONTACTLOCALID:999"}) << "No contacts found.";
    }

    void shouldRefuseWhatIsNeitherAReferenceNorAnAddress()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, warning);
        // The service runs although no call is expected: only then does its empty list of calls
        // show that nothing was sent.
        QVERIFY(startModest(false));
        LogCapture log;
        QVERIFY(!mail->execute(argument));
        QVERIFY2(log.contains(warning), qPrintable(log.plainLines().join('\n')));
        QVERIFY(modest->calls().isEmpty());
    }

    void shouldTellTheUserWhenTheServiceIsSilent()
    {
        QVERIFY(startModest(true));
        const auto id = addContact("Pat", "Silent", {}, {"pat@example.org"});
        LogCapture log;
        // Must exist before execute(), which stays in the box until someone answers it.
        BoxAnswerer answerer;
        QVERIFY(!mail->execute(reference(id)));
        QVERIFY(log.contains("The mail service did not start the message:"));
        QCOMPARE(answerer.boxes, QStringList{"Unable to execute|No mail program could start the message to pat@example.org."});
    }

    // Unlike "?" or "&", which are encoded and sent, a line break refuses the message: nothing
    // reaches the service, not even the part before the break.
    void shouldRefuseAnAddressWithControlCharacters()
    {
        QVERIFY(startModest(false));
        const auto id = addContact("Pat", "Broken", {}, {"pat@example.org\r\nBcc: x@y.org"});
        LogCapture log;
        QVERIFY(!mail->execute(reference(id)));
        QVERIFY(log.contains("E-mail address holds control characters:"));
        QVERIFY(modest->calls().isEmpty());
    }

    // An opener that still runs at the end of the wait counts as a start, since it may live as
    // long as its mail program. An empty "logged" means that the log is not looked at.
    void shouldSucceedOnlyWhenTheDesktopsOpenerStartsTheMessage_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("logged");
        QTest::newRow("opener succeeds") << int(FakeOpener::Succeeds) << true << "";
        QTest::newRow("opener waits on the mail program") << int(FakeOpener::StaysRunning) << true
                                                          << "The mail opener still runs";
        QTest::newRow("opener fails") << int(FakeOpener::Fails) << false << "ended with status 3";
        QTest::newRow("no opener") << int(FakeOpener::Missing) << false << "xdg-open is not installed";
    }

    void shouldSucceedOnlyWhenTheDesktopsOpenerStartsTheMessage()
    {
        // The behaviour travels as an int and is cast back to the enum for the fake.
        QFETCH(int, behaviour);
        QFETCH(bool, started);
        QFETCH(QString, logged);
        FakeOpener opener{FakeOpener::Behaviour(behaviour)};
        LogCapture log;
        BoxAnswerer answerer;
        QCOMPARE(mail->execute(addressees({"pat@example.org", "=landlord@example.org"})), started);
        // A missing opener can't have noted what it was given.
        if (behaviour != FakeOpener::Missing)
            QCOMPARE(opener.opened(), QStringList{"mailto:pat@example.org,landlord@example.org"});
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.plainLines().join('\n')));
        // The box lists the addresses with a comma and a blank for the reader, where the opener
        // gets them with a bare comma. Comparing the whole list also proves that one box shows for
        // both addressees, not one each.
        QCOMPARE(answerer.boxes, started ? QStringList()
                                         : QStringList{"Unable to execute|No mail program could start the message to "
                                                       "pat@example.org, landlord@example.org."});
    }

    void shouldKeepTheScreenAliveWhileTheOpenerAnswers()
    {
        // An opener that waits on its mail program holds the answer to the end of the wait;
        // the screen's timers and paints go on meanwhile.
        FakeOpener opener{FakeOpener::StaysRunning};
        // Declared before the timer, whose lambda holds it by reference, so it outlives the timer.
        int ticks = 0;
        QTimer screen;
        QObject::connect(&screen, &QTimer::timeout, [&ticks] { ++ticks; });
        screen.start(50);
        QVERIFY(mail->execute(addressees({"=landlord@example.org"})));
        // Nothing runs the event loop between screen.start() and this line but execute() itself,
        // so a wait that blocked would leave ticks at 0.
        QVERIFY2(ticks > 0, "the event loop stood still while the opener answered");
    }

    // The first addressee is good, yet the message is refused as a whole. With several addressees
    // the box has to say whose address is lacking; for a lone contact it says "this contact".
    void shouldNameTheContactWithoutAnAddressAmongSeveral()
    {
        const auto kim = addContact("Kim", "Nomail", {"+4912345"});
        BoxAnswerer answerer;
        QVERIFY(!mail->execute(QVariantList{"pat@example.org", QStringLiteral("QCONTACTLOCALID:%1").arg(kim)}));
        QCOMPARE(answerer.boxes, QStringList{"Unable to execute|No e-mail address set for Kim Nomail."});
    }

    void shouldTellTheUserWhenTheContactHasNoAddress()
    {
        const auto id = addContact("Pat", "Nomail", {"+4912345"});
        QString title;
        QString text;
        // Fires once, in the first turn of the loop that the box runs, so the box must be up by
        // then. A QVERIFY that fails in here leaves only the lambda; the comparisons after
        // execute() then fail on the empty title.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            // Words alone: no stock picture of the platform beside them.
            if (box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull())
                text = QStringLiteral("a box with a stock picture");
            box->button(QMessageBox::Ok)->click();
        });
        QVERIFY(!mail->execute(reference(id)));
        QCOMPARE(title, QString("Unable to execute"));
        QCOMPARE(text, QString("No e-mail address set for this contact."));
    }

    void shouldAskTheProgramForTheBoxWhenTheProgramLoadedIt()
    {
        // The program's host loads the staged file: the same plug-in object as above.
        Tavix::UnifiedPluginManager host;
        QCOMPARE(host.loadPlugin("libMailLauncher.so"), 0);
        QCOMPARE(host.plugin(0), static_cast<AbstractPluginInterface*>(mail));
        const auto id = addContact("Pat", "Hosted", {"+4912345"});
        // The answer comes back at once and no real box shows, so no BoxAnswerer is needed here.
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Ok)); });
        // A failed check returns from the function early; the guard still takes the answerer away,
        // so that it can't answer for a later case.
        const auto restore = qScopeGuard([] { Dialogs::setAnswerer({}); });

        QVERIFY(!mail->execute(reference(id)));
        QCOMPARE(Dialogs::requests().size(), 1);
        const Dialogs::Request box = Dialogs::requests().first();
        QCOMPARE(box.kind, Dialogs::Information);
        QCOMPARE(box.title, QString("Unable to execute"));
        QCOMPARE(box.text, QString("No e-mail address set for this contact."));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

// Makes the QApplication that the message boxes need.
QTEST_MAIN(MailLauncherTest)
#include "maillaunchertest.moc"
