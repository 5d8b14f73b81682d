// Saves the task popup, the colour chooser and the e-mail plug-in selector as a user
// sees them.
#include "EmailPluginSelectorDialog.h"
#include "PopupFixture.h"
#include "Config.h"
#include "Dialogs.h"
#include "ProjectColorChooser.h"
#include "ScreenCheck.h"
#include "Screenshots.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

using namespace PopupFixture;

namespace {

// The name comes without its ending. Pending events run first so that queued layout and paint work
// is done before the picture is taken.
bool save(QWidget* widget, const QString& name)
{
    QApplication::processEvents();
    return Screenshots::save(widget, name + QStringLiteral(".png"));
}

} // namespace

// Each test builds its own Stage, whose destructor closes open popups, while the store, the
// starter and the popup instance are shared by the whole run.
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
        // fromCalendar is handed to Stage::open() as withEdit, so this row opens the popup with it
        // false and the other two with it true.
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
        // Stage::open() waits only until the popup is visible and input is unblocked; without this
        // wait the picture could catch the backdrop half faded in.
        QTRY_COMPARE(backdrop->property("opacity").toDouble(), 1.0);
        VERIFY_SCREEN(TodoPopupWindow::instance());
        QVERIFY(save(stage.screen, name));
    }

    // The question of Delete stands alone over the list, where the frame centres it: the
    // popup it came from shows nowhere round its edges.
    void shouldPictureTheDeleteQuestionAloneOverTheList()
    {
        Tavix::Todo* task = storeTask("%0% %1% about the offer for the new office building",
                                      {"0=Call", "1=@QCONTACTLOCALID:42"});
        Stage stage;
        QVERIFY(stage.open(task, false));
        TodoPopupWindow* popup = TodoPopupWindow::instance();
        QTRY_COMPARE(popup->parentWidget()->property("opacity").toDouble(), 1.0);
        // The panel of the popup: its buttons' own frame.
        QWidget* shown = popup->findChild<QWidget*>(QStringLiteral("deleteButton"))->parentWidget();
        // Climbs from the button to the popup's direct child, which is the whole panel. The loop
        // ends because the button was found beneath the popup.
        while (shown->parentWidget() != popup)
            shown = shown->parentWidget();
        QImage picture;
        QStringList wrong;
        // Runs in place of the question while the tap is handled. Faults are gathered in wrong
        // because QVERIFY returns without a value, which a lambda returning a QVariant cannot do.
        Dialogs::setAnswerer([&](const Dialogs::Request& request) {
            const std::unique_ptr<QMessageBox> box = Dialogs::newMessageBox(popup, request);
            box->show();
            if (!QTest::qWaitForWindowExposed(box.get()))
                wrong << QStringLiteral("the question did not show");
            QWidget* window = stage.screen->window();
            picture = window->grab().toImage();
            // The box is grabbed on its own and painted centred into the window's picture. In a
            // window of 800 by 424 a box of 400 by 200 lands at 200,112.
            QRect place(QPoint(), box->size());
            place.moveCenter(window->rect().center());
            QPainter(&picture).drawPixmap(place.topLeft(), box->grab());
            const QRect panel(shown->mapTo(window, QPoint()), shown->size());
            // Passes when the popup is hidden or when the box covers its panel entirely; a panel
            // that sticks out on one side is enough to fail.
            if (shown->isVisibleTo(window) && !place.contains(panel))
                wrong << QStringLiteral("the popup (%1,%2 %3x%4) shows round the question (%5,%6 %7x%8)")
                             .arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height())
                             .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
            return QVariant(int(QMessageBox::No));
        });
        stage.tap("deleteButton");
        // The answerer refers to locals of this test, so it must be gone before they are. The tap
        // has returned by now, and a picture that is not null proves the question was asked during
        // it.
        Dialogs::setAnswerer({});
        QVERIFY(stage.closed());
        QVERIFY(!picture.isNull());
        QVERIFY(Screenshots::save(stage.screen, picture, QStringLiteral("TodoPopupWindow-delete-question.png")));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY(!task->is_deleted);
    }

    void shouldPictureTheColourChooser()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowExposed(stage.screen));
        ProjectColorChooser chooser(stage.screen);
        // Makes the child widget a window of its own. This has to come before show(), because
        // changing the flags hides a widget.
        chooser.setWindowFlags(Qt::Dialog);
        chooser.setColor(QColor(0, 121, 178));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        VERIFY_SCREEN(&chooser);
        QVERIFY(Screenshots::saveOver(&chooser, stage.screen, QStringLiteral("ProjectColorChooser.png")));

        // Round the rounded panel the screen shows: the window is cut to the panel's face,
        // with no dark ground in its corners, and the swatches are round.
        const QRect face = chooser.mask().boundingRect();
        // A widget without a mask returns an empty region, so this fails if the window is not cut
        // at all.
        QVERIFY(!face.isEmpty());
        const QImage over = chooser.grab().toImage();
        const QImage screen = stage.screen->window()->grab().toImage();
        const QImage picture(Screenshots::path(QStringLiteral("ProjectColorChooser.png")));
        // Where the chooser is expected in the saved picture: centred and flush with the bottom. A
        // chooser 600 wide on a screen 800 wide starts at x = 100.
        const QPoint at((screen.width() - over.width()) / 2, screen.height() - over.height());
        for (const QPoint& corner : {face.topLeft(), face.topRight(), face.bottomLeft(), face.bottomRight()}) {
            QVERIFY2(!chooser.mask().contains(corner), qPrintable(QStringLiteral("corner %1,%2").arg(corner.x()).arg(corner.y())));
            QCOMPARE(picture.pixel(at + corner), screen.pixel(at + corner));
        }
        QVERIFY(chooser.mask().contains(face.center()));
        auto* swatch = chooser.findChild<QPushButton*>(QStringLiteral("0"));
        // rgb() makes the configured colour opaque, so it can be compared with a grabbed pixel.
        // The swatch named "0" belongs to the first colour.
        const QRgb colour = QColor::fromRgba(static_cast<QRgb>(Config::instance()->projectColors.at(0))).rgb();
        const QPoint swatchAt = swatch->mapTo(&chooser, QPoint(0, 0));
        QCOMPARE(over.pixel(swatchAt + swatch->rect().center()), colour);
        // One pixel in from the corner of the button's square lies outside a round swatch, so the
        // colour must not reach it.
        QVERIFY(over.pixel(swatchAt + QPoint(1, 1)) != colour);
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
