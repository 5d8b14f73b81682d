// The mail launcher as the host loads it: which contact and address it takes, what the mail
// service receives, and what happens without the service, without an answer or an address.
#include "ContactFixture.h"
#include "Dialogs.h"
#include "FakeDBusService.h"
#include "LogCapture.h"
#include "PluginInterfaces.h"
#include "UnifiedPluginManager.h"
#include "UrlCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace {

QVariant reference(QtMobility::QContactLocalId id)
{
    return QVariantList{QStringLiteral("QCONTACTLOCALID:%1").arg(id)};
}

} // namespace

class MailLauncherTest : public QObject
{
    Q_OBJECT

    QPluginLoader loader{pluginFile("MailLauncher")};
    StarterPluginInterface* mail = nullptr;
    std::unique_ptr<FakeDBusService> modest;

    bool startModest(bool silent)
    {
        modest.reset(new FakeDBusService(FakeDBusService::Bus::System, "com.nokia.modest", "/com/nokia/modest"));
        modest->setSilent(silent);
        return modest->start();
    }

private slots:
    void initTestCase()
    {
        QObject* instance = loader.instance();
        QVERIFY2(instance, qPrintable(loader.errorString()));
        mail = qobject_cast<StarterPluginInterface*>(instance);
        QVERIFY(mail);
    }

    void cleanup() { modest.reset(); }

    void shouldBeTheStarterOfMailTo()
    {
        QCOMPARE(loader.metaData().value("IID").toString(), QString(StarterPluginInterface_iid));
        QVERIFY(!qobject_cast<ProviderPluginInterface*>(loader.instance()));
        QCOMPARE(mail->identity.action, QString("Mail to"));
        QCOMPARE(mail->identity.requiredFieldTypes, QList<int>{1});
        QVERIFY(!mail->configWidget());
    }

    void shouldAskTheMailServiceForTheFirstAddressEncoded_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of two") << QStringList{"pat@example.org", "work@example.org"} << "mailto:pat@example.org";
        QTest::newRow("no headers smuggled") << QStringList{"pat@example.org?cc=x@y.org&body=hi#x"}
                                             << "mailto:pat@example.org%3Fcc=x@y.org%26body=hi%23x";
        QTest::newRow("blank, percent, non-ASCII") << QStringList{"P %t@exämple.org"} << "mailto:P%20%25t@ex%C3%A4mple.org";
    }

    void shouldAskTheMailServiceForTheFirstAddressEncoded()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, expected);
        QVERIFY(startModest(false));
        const auto id = addContact("Pat", "Sample", {}, addresses);
        QVERIFY(mail->execute(reference(id)));
        QVERIFY(modest->waitForCalls(1));
        const FakeDBusService::Call call = modest->calls().first();
        QCOMPARE(call.interface, QString("com.nokia.modest"));
        QCOMPARE(call.member, QString("MailTo"));
        QCOMPARE(call.arguments, QStringList{expected});
    }

    void shouldFailWithinTheTimeOutWhenTheServiceIsSilent()
    {
        QVERIFY(startModest(true));
        const auto id = addContact("Pat", "Silent", {}, {"pat@example.org"});
        LogCapture log;
        QVERIFY(!mail->execute(reference(id)));
        QVERIFY(log.contains("The mail service did not start the message:"));
    }

    void shouldRefuseAnAddressWithControlCharacters()
    {
        QVERIFY(startModest(false));
        const auto id = addContact("Pat", "Broken", {}, {"pat@example.org\r\nBcc: x@y.org"});
        LogCapture log;
        QVERIFY(!mail->execute(reference(id)));
        QVERIFY(log.contains("E-mail address holds control characters:"));
        QVERIFY(modest->calls().isEmpty());
    }

    void shouldHandTheUrlToTheDesktopWithoutTheService()
    {
        UrlCatcher catcher({"mailto"});
        const auto id = addContact("Pat", "Desk", {}, {"pat@example.org"});
        QVERIFY(mail->execute(reference(id)));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("mailto:pat@example.org")});
    }

    void shouldTellTheUserWhenTheContactHasNoAddress()
    {
        const auto id = addContact("Pat", "Nomail", {"+4912345"});
        QString title;
        QString text;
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
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Ok)); });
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

QTEST_MAIN(MailLauncherTest)
#include "maillaunchertest.moc"
