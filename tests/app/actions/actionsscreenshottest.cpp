// Saves the task popup, the colour chooser and the e-mail plug-in selector as a user
// sees them.
#include "EmailPluginSelectorDialog.h"
#include "PopupFixture.h"
#include "ProjectColorChooser.h"
#include "Screenshots.h"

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
        QVERIFY(save(stage.screen, name));
    }

    void shouldPictureTheColourChooser()
    {
        ProjectColorChooser chooser;
        chooser.setColor(QColor(0, 121, 178));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QVERIFY(save(&chooser, QStringLiteral("ProjectColorChooser")));
    }

    void shouldPictureTheEmailPluginSelector()
    {
        EmailPluginSelectorDialog dialog;
        dialog.addPlugin(QStringLiteral("Modest Mail Launcher"));
        dialog.addPlugin(QStringLiteral("Web Mail Launcher"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(save(&dialog, QStringLiteral("EmailPluginSelectorDialog")));
    }
};

QTEST_MAIN(ActionsScreenshotTest)
#include "actionsscreenshottest.moc"
