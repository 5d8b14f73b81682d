// The task popup's layout: which columns each opening offers, the panel's width and the
// title cut to the panel.
#include "LogCapture.h"
#include "PopupFixture.h"
#include "PopupLook.h"

#include <QFontMetrics>

using namespace PopupFixture;

class TodoPopupWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pool();
        loadStarter();
    }

    void shouldOfferTheColumnsOfTheOpening_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fromCalendar");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("width");
        QTest::newRow("list, executable") << "Call" << false << QStringList{"Execute", "Delete", "Done"} << 372;
        QTest::newRow("list, no starter") << "Write" << false << QStringList{"Delete", "Done"} << 246;
        QTest::newRow("calendar, executable")
            << "Call" << true << QStringList{"Execute", "Delete", "Edit", "Done"} << 498;
        QTest::newRow("calendar, no starter") << "Write" << true << QStringList{"Delete", "Edit", "Done"} << 372;
    }

    void shouldOfferTheColumnsOfTheOpening()
    {
        QFETCH(QString, action);
        QFETCH(bool, fromCalendar);
        QFETCH(QStringList, columns);
        QFETCH(int, width);
        Tavix::Todo* task = storeTask("%0% %1%", {"0=" + action, "1=@QCONTACTLOCALID:42"});
        Stage stage;
        QVERIFY(stage.open(task, fromCalendar));
        QCOMPARE(Stage::columns(), columns);
        QCOMPARE(Stage::panelWidth(), width);
    }

    void shouldOfferExecuteForAMissingArgument()
    {
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Call", "1=Anna typed by hand"});
        Stage stage;
        QVERIFY(stage.open(task, false));
        QCOMPARE(Stage::columns(), QStringList({"Execute", "Delete", "Done"}));
    }

    void shouldNotAskTheHostAboutADoneTask()
    {
        Tavix::Todo* task = storeTask("%0% %1%", {"0=Call", "1=@QCONTACTLOCALID:42"}, true);
        Stage stage;
        LogCapture log;
        QVERIFY(stage.open(task, true));
        QCOMPARE(Stage::columns(), QStringList({"Delete", "Edit", "Not Done"}));
        QCOMPARE(Stage::panelWidth(), 372);
        QVERIFY(!log.contains("Task is done."));
    }

    void shouldForgetEditWhenHidden()
    {
        Tavix::Todo* task = storeCall();
        {
            Stage stage;
            QVERIFY(stage.open(task, true));
            QVERIFY(Stage::columns().contains("Edit"));
        }
        Stage stage;
        QVERIFY(stage.open(task, false));
        QCOMPARE(Stage::columns(), QStringList({"Execute", "Delete", "Done"}));
        QCOMPARE(Stage::panelWidth(), 372);
    }

    void shouldCutTheTitleToThePanel_data()
    {
        QTest::addColumn<int>("overflow");
        QTest::newRow("fits") << -1;
        QTest::newRow("slightly too wide") << 0;
    }

    void shouldCutTheTitleToThePanel()
    {
        QFETCH(int, overflow);
        Tavix::Todo* probe = storeTask("Probe", {"0=Write"});
        Stage stage;
        QVERIFY(stage.open(probe, false));
        const int room = Stage::title()->width();
        const QFontMetrics metrics(Stage::title()->font());
        // The longest text narrower than the label, or the shortest one at least as wide.
        QString text = QStringLiteral("Write");
        const QString words = QStringLiteral(" the quarterly report for the board meeting in March and send it");
        int i = 0;
        for (; metrics.horizontalAdvance(text + words.at(i % words.size())) < room; ++i)
            text += words.at(i % words.size());
        if (overflow == 0)
            text += words.at(i % words.size());
        PopupManager::instance()->closePopup();
        QVERIFY(stage.closed());

        Tavix::Todo* task = storeTask(text, {"0=Write"});
        QVERIFY(stage.open(task, false));
        const QString expected = overflow < 0 ? text : text.left(text.length() - 5) + QStringLiteral("...");
        QCOMPARE(Stage::title()->text(), expected);
        QVERIFY(metrics.horizontalAdvance(Stage::title()->text()) < room);
    }

    void shouldShowTheSameLayoutTwice()
    {
        Tavix::Todo* task = storeTask("Call Anna about the very long list of things we still need for the trip", {"0=Call", "1=@QCONTACTLOCALID:42"});
        Stage stage;
        QVERIFY(stage.open(task, true));
        const QString title = Stage::title()->text();
        PopupManager::instance()->closePopup();
        QVERIFY(stage.closed());
        QVERIFY(stage.open(task, true));
        QCOMPARE(Stage::title()->text(), title);
        QVERIFY(title.endsWith("..."));
        QCOMPARE(Stage::panelWidth(), 498);
    }

    void shouldCutAnyTextToEllipsisAtMost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("no room") << "Call Anna" << 0 << "...";
        QTest::newRow("short, no room") << "Ab" << 1 << "...";
    }

    void shouldCutAnyTextToEllipsisAtMost()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, title);
        QCOMPARE(PopupLook::fitTitle(text, QFontMetrics(PopupLook::labelFont()), width), title);
    }
};

QTEST_MAIN(TodoPopupWindowTest)
#include "todopopupwindowtest.moc"
