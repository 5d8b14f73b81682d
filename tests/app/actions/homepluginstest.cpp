// The home window's start-up steps of the plug-in host: the first start's plug-in list,
// the one load (once the home is on screen, or at the first question to the host before
// then), the settings saved after it, and load errors shown only after the warnings step.
#include "../home/HomeFixture.h"
#include "LogCapture.h"
#include "PluginFixture.h"
#include "UnifiedPluginManager.h"

#include <QSettings>

using namespace HomeFixture;

namespace {

// A starter and a file that is no library, in one folder for the process: the host takes
// its folder when it is made.
bool preparePluginFolder()
{
    static PluginFolder folder;
    if (QFile::exists(folder.file("libBroken.so")))
        return true;
    return folder.install("StarterFixture", "libDialLauncher.so") && folder.write("libBroken.so", "not a library");
}

} // namespace

class HomePluginsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldLoadThePluginsWhileTheHomeStarts_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("first start") << true << QStringList{"libDialLauncher.so"};
        QTest::newRow("later start") << false << QStringList{"libMailLauncher.so"};
    }

    void shouldLoadThePluginsWhileTheHomeStarts()
    {
        QFETCH(bool, firstStart);
        QFETCH(QStringList, enabled);
        resetUserData(firstStart);
        Config::instance()->enabledPluginList = QStringList{"libMailLauncher.so", "libBroken.so"};
        Config::instance()->save();
        QVERIFY(preparePluginFolder());
        answerDialogs(QMessageBox::No);
        LogCapture log;

        SummaryMainWindow home;

        // Nothing is loaded while the home starts; the first question loads everything.
        Tavix::UnifiedPluginManager* host = Tavix::UnifiedPluginManager::instance();
        QVERIFY(host->isLoadPending());
        QVERIFY(!log.contains("Plug-in cannot be loaded!"));
        QCOMPARE(host->pluginKind(host->pluginId("libDialLauncher.so")), 1);
        QVERIFY(!host->isLoadPending());
        QVERIFY(log.contains("Plug-in cannot be loaded!"));
        QCOMPARE(Config::instance()->enabledPluginList, enabled);
        QCOMPARE(QSettings("Dravmoor", "Tavix").value("EnabledPluginList").toStringList(), enabled);
        QVERIFY(!host->showLoadErrors);
        QVERIFY(Dialogs::requests().isEmpty());

        home.launchWarnings();
        QVERIFY(host->showLoadErrors);
        host->showLoadErrors = false;
        host->unloadAll();
        Dialogs::setAnswerer({});
    }

    void shouldLoadThePluginsOnceTheHomeIsShownWithErrorsOnlyLogged()
    {
        resetUserData(false);
        QVERIFY(preparePluginFolder());
        answerDialogs(QMessageBox::No);
        Tavix::UnifiedPluginManager* host = Tavix::UnifiedPluginManager::instance();
        // Even after the warnings step the start-up load shows no box.
        host->showLoadErrors = true;
        LogCapture log;

        SummaryMainWindow home;
        QVERIFY(host->isLoadPending());
        home.show();
        QTRY_VERIFY(log.contains("Home shown with"));
        QTRY_VERIFY(!host->isLoadPending());

        QVERIFY(log.contains("Plug-in cannot be loaded!"));
        QVERIFY(Dialogs::requests().isEmpty());
        QVERIFY(host->showLoadErrors);
        host->showLoadErrors = false;
        host->unloadAll();
        Dialogs::setAnswerer({});
    }
};

QTEST_MAIN(HomePluginsTest)
#include "homepluginstest.moc"
