// The plug-in host: which files load under which ids, how failures are reported, and how
// tasks are validated and handed to their starter.
#include "Config.h"
#include "Dialogs.h"
#include "LogCapture.h"
#include "PluginFixture.h"
#include "UnifiedPluginManager.h"

#include <QWidget>

using Tavix::UnifiedPluginManager;
using Fields = QList<QPair<int, QString>>;

// Test data columns need a metatype for their values. The macro takes the alias because the comma
// in QPair<int, QString> would split its argument, and it has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Fields)

namespace {

// Answers every box with OK and keeps what was asked.
void answerEveryBox()
{
    Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(int(QMessageBox::Ok)); });
}

} // namespace

// Every test follows one order: put files into the folder, make the host, set its flags, load,
// then ask. Fixture libraries are installed under chosen names, and folder->root() gives access to
// a library's root object, whose properties steer a starter or count its calls.
class PluginManagerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PluginFolder> folder;
    // Declared after the folder so that it is destroyed before it, the same order cleanup() uses.
    std::unique_ptr<UnifiedPluginManager> host;

    // Kept out of init() so that a test can fill the folder and the settings before the host
    // exists.
    void makeHost() { host.reset(new UnifiedPluginManager); }

private slots:
    void init()
    {
        folder.reset(new PluginFolder);
        // Config is one object for the whole process, so names left by the previous test would
        // still be in the list.
        Config::instance()->enabledPluginList.clear();
        answerEveryBox();
    }

    void cleanup()
    {
        // The host goes first, while the files of the libraries it loaded are still there; the
        // folder follows.
        host.reset();
        folder.reset();
        Dialogs::setAnswerer({});
    }

    // The end of the name decides first: ".so" and ".so.1" pass, ".so.bak" and ".so.dpkg-old" do
    // not, and the directory x.so is left out although its name fits. The link libF.so has a good
    // name but leads to libA.so, so it gets no id of its own.
    void shouldLoadOnlyPluginLibrariesInNameOrder()
    {
        QVERIFY(folder->install("StarterFixture", "libA.so"));
        QVERIFY(folder->install("StarterFixture", "libB.so"));
        QVERIFY(folder->install("StarterFixture", "libC.so.1"));
        QVERIFY(folder->install("StarterFixture", "libD.so.bak"));
        QVERIFY(folder->install("StarterFixture", "libE.so.dpkg-old"));
        QVERIFY(folder->write("readme.txt", "not a plug-in"));
        QVERIFY(QDir(folder->path()).mkdir("x.so"));
        QVERIFY(folder->link("libA.so", "libF.so"));
        makeHost();

        // libF.so is still listed here; it is the load that refuses it as a second name of
        // libA.so. The log capture starts after this call, so the message counts below belong to
        // the load alone.
        QCOMPARE(host->pluginFiles(), QStringList({"libA.so", "libB.so", "libC.so.1", "libF.so"}));
        LogCapture log;
        host->loadPlugins();

        QCOMPARE(host->pluginId("libA.so"), 0);
        QCOMPARE(host->pluginId("libB.so"), 1);
        QCOMPARE(host->pluginId("libC.so.1"), 2);
        for (const char* skipped : {"libD.so.bak", "libE.so.dpkg-old", "libF.so", "readme.txt", "x.so"})
            QCOMPARE(host->pluginId(skipped), -1);
        QCOMPARE(host->pluginKind(2), 1);
        // Three libraries take the ids 0 to 2, so kind 0 for id 3 shows that no skipped file used
        // one up.
        QCOMPARE(host->pluginKind(3), 0);
        QCOMPARE(log.count("Skipping a file that is no plug-in library: \"libD.so.bak\""), 1);
        QCOMPARE(log.count("Skipping a plug-in file loaded already under another name: \"libF.so\""), 1);
        QVERIFY(!log.contains("Plug-in cannot be loaded!"));
        QVERIFY(Dialogs::requests().isEmpty());
    }

    void shouldSkipACorruptFileWithoutTakingAnId_data()
    {
        QTest::addColumn<bool>("showLoadErrors");
        QTest::newRow("start-up load") << false;
        QTest::newRow("after the warnings step") << true;
    }

    // The failure has to be logged once in both rows, while the box depends on showLoadErrors. The
    // file name passes the filter, so it is the content that makes the load fail.
    void shouldSkipACorruptFileWithoutTakingAnId()
    {
        QFETCH(bool, showLoadErrors);
        QVERIFY(folder->install("StarterFixture", "libA.so"));
        QVERIFY(folder->write("libBad.so", QByteArray(4096, '\x7f')));
        QVERIFY(folder->install("StarterFixture", "libC.so"));
        Config::instance()->enabledPluginList = QStringList{"libA.so", "libBad.so", "libC.so"};
        makeHost();
        host->showLoadErrors = showLoadErrors;
        LogCapture log;

        host->loadPlugins();

        QCOMPARE(host->pluginId("libA.so"), 0);
        QCOMPARE(host->pluginId("libBad.so"), -1);
        // libC.so is the third file but gets id 1: ids count successful loads, not files.
        QCOMPARE(host->pluginId("libC.so"), 1);
        // The load also drops the failed name from the enabled list and keeps the order of the
        // others.
        QCOMPARE(Config::instance()->enabledPluginList, QStringList({"libA.so", "libC.so"}));
        QCOMPARE(log.count("Plug-in cannot be loaded!"), 1);
        // The pattern asks for at least one character between the quotes, so an error logged
        // without a reason does not count.
        const QStringList errors = log.plainLines().filter(QRegularExpression("Error: \".+\""));
        QCOMPARE(errors.count(), 1);
        if (!showLoadErrors) {
            QVERIFY(Dialogs::requests().isEmpty());
            return;
        }
        QCOMPARE(Dialogs::requests().count(), 1);
        const Dialogs::Request box = Dialogs::requests().first();
        QCOMPARE(box.kind, Dialogs::Warning);
        QCOMPARE(box.title, QStringLiteral("Error loading plugin libBad.so"));
        QVERIFY(box.text.startsWith("The plug-in could not be loaded. \n Reason: "));
        // The fixed beginning is 43 characters long, so a length above 45 means that a reason of
        // at least three characters follows it.
        QVERIFY(box.text.length() > 45);
    }

    // Unlike a corrupt file, a library that loads but has the wrong interface keeps its place in
    // the enabled list. It gets -1 and uses no id, so the starter loaded next still receives 0.
    void shouldRefuseAQtPluginOfAnotherInterface()
    {
        QVERIFY(folder->install("OtherFixture", "libOther.so"));
        QVERIFY(folder->install("StarterFixture", "libStarter.so"));
        Config::instance()->enabledPluginList = QStringList{"libOther.so", "libStarter.so"};
        makeHost();
        LogCapture log;

        QCOMPARE(host->loadPlugin("libOther.so"), -1);
        QCOMPARE(host->loadPlugin("libStarter.so"), 0);

        QCOMPARE(log.count("Plug-in interface error!"), 1);
        QCOMPARE(Config::instance()->enabledPluginList, QStringList({"libOther.so", "libStarter.so"}));
    }

    // Kind 1 is a starter and kind 2 a provider; libBoth.so has to be sorted with the providers.
    // Ids are looked up by name, so the checks do not depend on the load order.
    void shouldSortPluginsByInterface()
    {
        QVERIFY(folder->install("DualFixture", "libBoth.so"));
        QVERIFY(folder->install("ProviderFixture", "libProvider.so"));
        QVERIFY(folder->install("StarterFixture", "libStarter.so"));
        makeHost();
        host->loadPlugins();

        QCOMPARE(host->pluginKind(host->pluginId("libBoth.so")), 2);
        QCOMPARE(host->pluginKind(host->pluginId("libProvider.so")), 2);
        QCOMPARE(host->pluginKind(host->pluginId("libStarter.so")), 1);
        QCOMPARE(host->plugin(host->pluginId("libStarter.so"))->identity.action, QStringLiteral("call"));
        LogCapture log;
        // Three plug-ins hold the ids 0 to 2, so 7 is out of range: the answer is a null pointer
        // and a log line.
        QCOMPARE(host->plugin(7), nullptr);
        QVERIFY(log.contains("Invalid plug-in ID!"));
    }

    // The first unloadAll() finds nothing and just logs that. After the second, libB.so is loaded
    // alone and must get 0, although it had 1 before; a counter that ran on would give 2.
    void shouldGiveIdsFromZeroAgainAfterUnloadingAll()
    {
        QVERIFY(folder->install("StarterFixture", "libA.so"));
        QVERIFY(folder->install("StarterFixture", "libB.so"));
        makeHost();
        LogCapture log;
        host->unloadAll();
        QVERIFY(log.contains("There are no loaded plug-ins"));

        host->loadPlugins();
        host->unloadAll();

        QCOMPARE(host->pluginId("libA.so"), -1);
        QCOMPARE(host->pluginKind(1), 0);
        QCOMPARE(host->loadPlugin("libB.so"), 0);
    }

    void shouldUnloadOnePlugin()
    {
        QVERIFY(folder->install("StarterFixture", "libA.so"));
        makeHost();
        host->loadPlugins();
        LogCapture log;

        QVERIFY(host->unload(0));
        // The id is free after the first call, so the same call again must return false and log
        // the invalid id.
        QVERIFY(!host->unload(0));

        QVERIFY(log.contains("Invalid ID!"));
        QCOMPARE(host->pluginId("libA.so"), -1);
        QCOMPARE(host->pluginKind(0), 0);
    }

    void shouldBuildIteratorsOfTheProvider()
    {
        QVERIFY(folder->install("ProviderFixture", "libProvider.so"));
        makeHost();
        LogCapture log;
        // Asked before anything is loaded, the host must still return a usable empty iterator: no
        // provider, no items, the prefetch size of 10, and an empty prefix even though "b" was
        // passed.
        ProviderIterator none = host->begin(0, "b");
        QVERIFY(log.contains("No providers plug-ins loaded"));
        QCOMPARE(none.provider, nullptr);
        QCOMPARE(none.itemCount, 0);
        QCOMPARE(none.prefetchSize, 10u);
        QCOMPARE(none.prefix, QString());
        QVERIFY(log.contains("Provider: 0x0"));

        host->loadPlugins();
        ProviderIterator first = host->begin(0, "b");
        QCOMPARE(first.itemCount, 1);
        QCOMPARE(first.dataBuffer, QList<QVariant>({"Anna"}));
        ProviderIterator last = host->end(0, "");
        // The end iterator is a bare position: it stands at index 3 and holds no fetched data.
        QCOMPARE(last.index, 3);
        QVERIFY(last.dataBuffer.isEmpty());
        log.clear();
        // The single provider has id 0, so 5 matches nothing. The log was cleared just before so
        // that the message must come from this call.
        QCOMPARE(host->end(5, "").provider, nullptr);
        QVERIFY(log.contains("No provider found for the given ID"));
    }

    // The libraries are installed after the host was made, which works because the folder is read
    // when loadPlugins() runs. Two failures are told apart in the log: no provider loaded at all,
    // and providers loaded but none of the type asked for.
    void shouldCollectValuesOfTheProvidersOfAType()
    {
        makeHost();
        LogCapture log;
        QVERIFY(host->values(1, "").isEmpty());
        QVERIFY(log.contains("No provider plug-ins loaded"));

        QVERIFY(folder->install("ProviderFixture", "libProvider.so"));
        QVERIFY(folder->install("StarterFixture", "libStarter.so"));
        host->loadPlugins();
        QCOMPARE(host->values(1, "b"), QList<QVariant>({"Bert"}));
        // The provider counts its own refreshes; loading and one query together may cause exactly
        // one.
        QCOMPARE(folder->root("libProvider.so")->property("updates").toInt(), 1);

        log.clear();
        QVERIFY(host->values(2, "").isEmpty());
        QVERIFY(log.contains("No providers found for type ID 2"));
    }

    // The column "validated" is the result of validate() and "executed" that of execute(). The
    // rows also fix which result wins when several apply: 1 (nothing loaded) comes before 6
    // (done), and 6 before 4 (no fields). In a field pair the number 0 marks the action and 1 the
    // contact.
    void shouldValidateAndExecuteTasks_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("starterResult");
        QTest::addColumn<int>("validated");
        QTest::addColumn<int>("executed");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QVariantList>("arguments");

        const QStringList starter{"libCall.so"};
        // The leading "@" marks a reference to a stored contact. It is taken off before the
        // starter gets the value, so "@QCONTACTLOCALID:42" arrives as "QCONTACTLOCALID:42".
        const Fields call{{0, "Call"}, {1, "@QCONTACTLOCALID:42"}};
        QTest::newRow("no plug-in") << QStringList() << call << false << true << 1 << 1
                                    << "No loaded plug-ins found." << QVariantList();
        QTest::newRow("no plug-in, done") << QStringList() << call << true << true << 1 << 1
                                          << "No loaded plug-ins found." << QVariantList();
        QTest::newRow("done, no fields") << starter << Fields() << true << true << 6 << 6 << "Task is done."
                                         << QVariantList();
        QTest::newRow("no fields") << starter << Fields() << false << true << 4 << 4 << "Task has no fields."
                                   << QVariantList();
        QTest::newRow("no action field") << starter << Fields{{1, "@QCONTACTLOCALID:42"}} << false << true << 3
                                         << 3 << "" << QVariantList();
        // An action field with empty text gives 3, the same as having no action field.
        QTest::newRow("empty action") << starter << Fields{{0, ""}, {1, "@QCONTACTLOCALID:42"}} << false << true
                                      << 3 << 3 << "" << QVariantList();
        QTest::newRow("action in capitals")
            << starter << Fields{{0, "CALL"}, {1, "@QCONTACTLOCALID:42"}} << false << true << 0 << 0 << ""
            << QVariantList{"QCONTACTLOCALID:42"};
        // Case is ignored when an action is matched, but blanks are not trimmed: "CALL" finds the
        // starter and "Call " ends in 2.
        QTest::newRow("action with a trailing blank")
            << starter << Fields{{0, "Call "}, {1, "@QCONTACTLOCALID:42"}} << false << true << 2 << 2
            << "No plug-in found for the action!" << QVariantList();
        // The action may stand between the contacts. Both references are passed on in field order,
        // 7 before 42, and the text of field 3 is left out.
        QTest::newRow("references in field order")
            << starter << Fields{{1, "@QCONTACTLOCALID:7"}, {0, "Call"}, {3, "Office"}, {1, "@QCONTACTLOCALID:42"}}
            << false << true << 0 << 0 << "" << QVariantList{"QCONTACTLOCALID:7", "QCONTACTLOCALID:42"};
        QTest::newRow("name typed by hand") << starter << Fields{{0, "Call"}, {1, "Anna"}} << false << true << 5
                                            << 5 << "Task hasn't got all the necessary fields" << QVariantList();
        // A typed number needs no "@". The blanks around it are removed, while the brackets,
        // blanks and hyphen inside stay as typed.
        QTest::newRow("number typed by hand")
            << starter << Fields{{0, "Call"}, {1, " +49 (30) 123-4567 "}} << false << true << 0 << 0 << ""
            << QVariantList{"+49 (30) 123-4567"};
        QTest::newRow("address typed for a call")
            << starter << Fields{{0, "Call"}, {1, "anna@example.org"}} << false << true << 5 << 5
            << "Task hasn't got all the necessary fields" << QVariantList();
        QTest::newRow("too few digits") << starter << Fields{{0, "Call"}, {1, "12"}} << false << true << 5 << 5
                                        << "Task hasn't got all the necessary fields" << QVariantList();
        QTest::newRow("no contact field") << starter << Fields{{0, "Call"}} << false << true << 5 << 5
                                          << "Task hasn't got all the necessary fields" << QVariantList();
        // The one row where the two results differ: validate() sees a complete task and returns 0,
        // and the failure, 7, shows up when the starter has been called.
        QTest::newRow("starter fails") << starter << call << false << false << 0 << 7 << "Cannot execute the task"
                                       << QVariantList{"QCONTACTLOCALID:42"};
        // A provider counts as a loaded plug-in, so the result is 2 (none for this action) and not
        // 1 (nothing loaded).
        QTest::newRow("only a provider") << QStringList{"libProvider.so"} << call << false << true << 2 << 2
                                         << "No plug-in found for the action!" << QVariantList();
    }

    // Runs validate() and then execute() on the same task with the same log capture. The look must
    // leave no warning behind, so the expected message can come only from the start.
    void shouldValidateAndExecuteTasks()
    {
        QFETCH(QStringList, files);
        QFETCH(Fields, fields);
        QFETCH(bool, done);
        QFETCH(bool, starterResult);
        QFETCH(int, validated);
        QFETCH(int, executed);
        QFETCH(QString, logged);
        QFETCH(QVariantList, arguments);
        for (const QString& name : files)
            QVERIFY(folder->install(name.contains("Provider") ? "ProviderFixture" : "StarterFixture", name));
        makeHost();
        host->loadPlugins();
        QObject* starter = files.contains("libCall.so") ? folder->root("libCall.so") : nullptr;
        if (starter)
            starter->setProperty("result", starterResult);
        auto task = taskWith(fields, done);

        LogCapture log;
        QCOMPARE(host->validate(task.get()), validated);
        // A look at a task (as every popup takes) logs nothing; a refused start says why.
        QVERIFY2(!log.plainLines().join('\n').contains("WARNING"), qPrintable(log.plainLines().join('\n')));
        QCOMPARE(host->execute(task.get()), executed);
        if (logged.isEmpty())
            QVERIFY2(!log.plainLines().join('\n').contains("WARNING"), qPrintable(log.plainLines().join('\n')));
        else
            QVERIFY(log.contains(logged));
        if (starter) {
            // A start is attempted exactly when validation gave 0, even if the starter then fails.
            // One call in total also proves that validate() does not run the starter itself.
            const bool called = validated == 0;
            QCOMPARE(starter->property("calls").toInt(), called ? 1 : 0);
            if (called)
                QCOMPARE(starter->property("arguments").toList(), arguments);
        }
        if (executed == UnifiedPluginManager::StarterFailed)
            QCOMPARE(UnifiedPluginManager::resultText(executed), QStringLiteral("Plugin failed to execute."));
    }

    void shouldNameTheValueATaskLacks_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("text");
        QTest::newRow("no contact field") << Fields{{0, "Call"}} << false << "This task has no phone number to call.";
        QTest::newRow("name typed by hand")
            << Fields{{0, "Call"}, {1, "Anna"}} << false << "This task has no phone number to call.";
        QTest::newRow("done") << Fields{{0, "Call"}} << true << "Task is already done.";
        QTest::newRow("executable") << Fields{{0, "Call"}, {1, "@QCONTACTLOCALID:42"}} << false << "";
        QTest::newRow("number typed by hand") << Fields{{0, "Call"}, {1, "030 1234567"}} << false << "";
    }

    // Given the task as well, resultText() can name what is missing: result 5 becomes "This task
    // has no phone number to call." where the variant without a task says "Missing argument". An
    // executable task gives an empty text.
    void shouldNameTheValueATaskLacks()
    {
        QFETCH(Fields, fields);
        QFETCH(bool, done);
        QFETCH(QString, text);
        QVERIFY(folder->install("StarterFixture", "libCall.so"));
        makeHost();
        host->loadPlugins();
        auto task = taskWith(fields, done);
        QCOMPARE(host->resultText(host->validate(task.get()), task.get()), text);
    }

    // All five starters serve the same action. They load in name order, so libCall5.so comes last
    // and must get the single call, while the others stay at 0. The list of names has to remain
    // sorted for names.last() to be the right one.
    void shouldRunTheStarterLoadedLast()
    {
        const QStringList names{"libCall1.so", "libCall2.so", "libCall3.so", "libCall4.so", "libCall5.so"};
        for (const QString& name : names)
            QVERIFY(folder->install("StarterFixture", name));
        makeHost();
        host->loadPlugins();
        auto task = taskWith({{0, "call"}, {1, "@QCONTACTLOCALID:42"}});

        QCOMPARE(host->execute(task.get()), 0);

        for (const QString& name : names)
            QCOMPARE(folder->root(name)->property("calls").toInt(), name == names.last() ? 1 : 0);
    }

    // A starter that tells its outcome later: nothing is reported within the call, then
    // exactly once from the event loop, and nothing once the screen has gone.
    void shouldReportALaterOutcomeOnceWhenItComes_data()
    {
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("screenGoes");
        QTest::addColumn<QStringList>("reported");
        // Each report is written as result, title and text with bars between them, so "0||" is a
        // success with nothing to show.
        QTest::newRow("started") << "started" << false << QStringList{"0||"};
        QTest::newRow("failed") << "failed" << false << QStringList{"7|Unable to execute|No mail program answered."};
        QTest::newRow("screen gone first") << "started" << true << QStringList();
    }

    void shouldReportALaterOutcomeOnceWhenItComes()
    {
        QFETCH(QString, later);
        QFETCH(bool, screenGoes);
        QFETCH(QStringList, reported);
        QVERIFY(folder->install("StarterFixture", "libCall.so"));
        makeHost();
        host->loadPlugins();
        QObject* starter = folder->root("libCall.so");
        starter->setProperty("later", later);
        starter->setProperty("reason", "No mail program answered.");
        auto task = taskWith({{0, "Call"}, {1, "@QCONTACTLOCALID:42"}});
        // Made on the heap because one row deletes it in the middle of the test; its deletion must
        // cancel the pending report.
        auto* screen = new QWidget;
        QStringList reports;

        host->execute(task.get(), screen, [&reports](const UnifiedPluginManager::Outcome& outcome) {
            // Title and text go into a single arg() call, so a "%3" inside the title would not be
            // taken for a placeholder.
            reports << QStringLiteral("%1|%2|%3").arg(outcome.result).arg(outcome.title, outcome.text);
        });

        QVERIFY(reports.isEmpty());
        if (screenGoes)
            delete screen;
        // QTRY_COMPARE returns as soon as the lists match. For the row that expects no report that
        // would be at once, so these rounds of the event loop first give an unwanted or second
        // report the chance to arrive.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QTRY_COMPARE(reports, reported);
        // Where nobody waits for a later outcome, the starter decides within the call.
        QCOMPARE(host->execute(task.get()), 0);
        // The second start was given no callback, so the list must not have grown.
        QCOMPARE(reports, reported);
        if (!screenGoes)
            delete screen;
    }

    // Result 0 has an empty text, and values on either side of the known range, 8 and -1, both
    // fall back to "Unknown".
    void shouldGiveEachResultItsText_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "No starter plugins found";
        QTest::newRow("2") << 2 << "No starter plugin for this action";
        QTest::newRow("3") << 3 << "Task has no Action field";
        QTest::newRow("4") << 4 << "Task has no fields";
        QTest::newRow("5") << 5 << "Missing argument";
        QTest::newRow("6") << 6 << "Task is already done.";
        QTest::newRow("7") << 7 << "Plugin failed to execute.";
        QTest::newRow("8") << 8 << "Unknown";
        QTest::newRow("-1") << -1 << "Unknown";
    }

    void shouldGiveEachResultItsText()
    {
        QFETCH(int, result);
        QFETCH(QString, text);
        QCOMPARE(UnifiedPluginManager::resultText(result), text);
    }
};

QTEST_MAIN(PluginManagerTest)
#include "pluginmanagertest.moc"
