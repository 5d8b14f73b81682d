// The home window's start-up steps of the plug-in host: the first start's plug-in list,
// the one load, the settings saved after it, and load errors shown only after the
// warnings step.
#include "../home/HomeFixture.h"
#include "LogCapture.h"
#include "PluginFixture.h"
#include "UnifiedPluginManager.h"

#include <QSettings>

using namespace HomeFixture;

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
        // One folder for the process: the host takes its folder when it is made.
        static PluginFolder folder;
        if (!QFile::exists(folder.file("libBroken.so"))) {
            QVERIFY(folder.install("StarterFixture", "libDialLauncher.so"));
            QVERIFY(folder.write("libBroken.so", "not a library"));
        }
        answerDialogs(QMessageBox::No);
        LogCapture log;

        SummaryMainWindow home;

        Tavix::UnifiedPluginManager* host = Tavix::UnifiedPluginManager::instance();
        QCOMPARE(host->pluginKind(host->pluginId("libDialLauncher.so")), 1);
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
};

QTEST_MAIN(HomePluginsTest)
#include "homepluginstest.moc"
