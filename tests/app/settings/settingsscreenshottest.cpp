// Saves the settings hub, the alarm settings with a level picked, the interval dialog and
// the action settings in both modes as pictures in the build folder, as a user sees them.
#include "AlarmIntervalAddDialog.h"
#include "AlarmSettings.h"
#include "FieldtypeSettings.h"
#include "Pool.h"
#include "Screenshots.h"
#include "SettingsFixture.h"
#include "TavixSettings.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>

using namespace SettingsFixture;

namespace {

// A top-level screen as the user meets it, with its window menu drawn above it.
QImage grabWithMenu(QWidget* screen)
{
    QImage shot = screen->grab().toImage();
    if (auto* menuBar = screen->findChild<QMenuBar*>()) {
        QPainter painter(&shot);
        painter.drawPixmap(menuBar->mapTo(screen, QPoint(0, 0)), menuBar->grab());
    }
    return shot;
}

bool showAsWindow(QWidget* screen)
{
    screen->resize(800, 424);
    screen->show();
    return QTest::qWaitForWindowExposed(screen);
}

} // namespace

class SettingsScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        freshSettings();
        Tavix::Pool::instance()->start();
    }

    void shouldShowTheHub()
    {
        TavixSettings hub;
        QVERIFY(showAsWindow(&hub));
        QVERIFY(grabWithMenu(&hub).save(Screenshots::path(QStringLiteral("TavixSettings.png"))));
    }

    void shouldShowTheAlarmSettingsWithALevelPicked()
    {
        AlarmSettings screen;
        QVERIFY(showAsWindow(&screen));
        QTest::mouseClick(screen.findChild<TextureButton*>(QStringLiteral("thirdLevelButton")), Qt::LeftButton);
        QTRY_VERIFY(screen.findChild<TextureButton*>(QStringLiteral("playControlButton"))->isVisible());
        QVERIFY(screen.findChild<TextureButton*>(QStringLiteral("thirdLevelButton"))->isChecked());
        QVERIFY(grabWithMenu(&screen).save(Screenshots::path(QStringLiteral("AlarmSettings.png"))));
    }

    void shouldShowTheIntervalDialog()
    {
        AlarmSettings screen;
        QVERIFY(showAsWindow(&screen));
        QTest::mouseClick(screen.findChild<TextureButton*>(QStringLiteral("addIntervalButton")), Qt::LeftButton);
        auto* dialog = screen.findChild<AlarmIntervalAddDialog*>();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->grab().save(Screenshots::path(QStringLiteral("AlarmIntervalAddDialog.png"))));
    }

    void shouldShowTheActionSettings_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("adding") << false;
        QTest::newRow("deleting") << true;
    }

    void shouldShowTheActionSettings()
    {
        QFETCH(bool, deleting);
        FieldtypeSettings screen;
        QVERIFY(showAsWindow(&screen));
        QListWidget* list = screen.findChild<QListWidget*>();
        if (deleting) {
            screen.findChild<QAction*>(QStringLiteral("deleteAction"))->trigger();
            for (int row : {1, 3})
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
            QCOMPARE(list->selectedItems().size(), 2);
        } else {
            screen.findChild<QLineEdit*>(QStringLiteral("newActionEdit"))->setText(QStringLiteral("Water the"));
        }
        QVERIFY(grabWithMenu(&screen).save(
            Screenshots::path(deleting ? QStringLiteral("FieldtypeSettings-delete.png") : QStringLiteral("FieldtypeSettings.png"))));
    }
};

QTEST_MAIN(SettingsScreenshotTest)
#include "settingsscreenshottest.moc"
