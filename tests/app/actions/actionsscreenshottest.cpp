// Saves the task popup, the colour chooser and the e-mail plug-in selector as a user
// sees them.
#include "EmailPluginSelectorDialog.h"
#include "PopupFixture.h"
#include "ProjectColorChooser.h"
#include "ScreenCheck.h"
#include "Screenshots.h"

#include <QListWidget>

using namespace PopupFixture;

namespace {

bool save(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    return Screenshots::save(widget, name + QStringLiteral(".png"));
}

} // namespace

class ActionsScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pool();
        loadStarter();
    }

    void shouldPictureTheTaskPopup_data()
    {
        QTest::addColumn<bool>("fromCalendar");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("name");
        QTest::newRow("list") << false << false << "TodoPopupWindow-list";
        QTest::newRow("calendar") << true << false << "TodoPopupWindow-calendar";
        QTest::newRow("done") << true << true << "TodoPopupWindow-done";
    }

    void shouldPictureTheTaskPopup()
    {
        QFETCH(bool, fromCalendar);
        QFETCH(bool, done);
        QFETCH(QString, name);
        Tavix::Todo* task = storeTask("%0% %1% about the offer for the new office building",
                                      {"0=Call", "1=@QCONTACTLOCALID:42"}, done);
        Stage stage;
        QVERIFY(stage.open(task, fromCalendar));
        QWidget* backdrop = TodoPopupWindow::instance()->parentWidget();
        QTRY_COMPARE(backdrop->property("opacity").toDouble(), 1.0);
        VERIFY_SCREEN(TodoPopupWindow::instance());
        QVERIFY(save(stage.screen, name));
    }

    void shouldPictureTheColourChooser()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(stage.screen));
        ProjectColorChooser chooser(stage.screen);
        chooser.setWindowFlags(Qt::Dialog);
        chooser.setColor(QColor(0, 121, 178));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        VERIFY_SCREEN(&chooser);
        QVERIFY(Screenshots::saveOver(&chooser, stage.screen, QStringLiteral("ProjectColorChooser.png")));
    }

    void shouldPictureTheEmailPluginSelector()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(stage.screen));
        EmailPluginSelectorDialog dialog(stage.screen);
        dialog.addPlugin(QStringLiteral("Modest Mail Launcher"));
        dialog.addPlugin(QStringLiteral("Web Mail Launcher"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        VERIFY_SCREEN(&dialog);
        auto* list = dialog.findChild<QListWidget*>();
        QVERIFY(list);
        for (int row = 0; row < list->count(); ++row)
            QVERIFY(list->visualItemRect(list->item(row)).height() >= 70);
        QVERIFY(Screenshots::saveOver(&dialog, stage.screen, QStringLiteral("EmailPluginSelectorDialog.png")));
    }
};

QTEST_MAIN(ActionsScreenshotTest)
#include "actionsscreenshottest.moc"
