// Saves the field row, its field-type menu, the action editor and the action rows as
// pictures in the build folder, as a user sees them.
#include "ActionEditor.h"
#include "ActionListItemWidget.h"
#include "EditorFixture.h"
#include "FieldLabel.h"
#include "GuideMarks.h"
#include "ScreenCheck.h"
#include "Screenshots.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace EditorFixture;

// Each slot fills a window, lets VERIFY_SCREEN check it and saves a picture, so a failed check
// leaves that slot without its new picture. The stored tasks and the field types come from the one
// pool opened in initTestCase.
class EditorScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
    }

    void shouldShowTheFieldRow()
    {
        // In the format string %0% and %1% stand for the values given after it, and %-1% for the
        // date, which has no value there and is shown from the task's start and end.
        const int id = storeTodo(QStringLiteral("%0% %1% %-1%"), {"0=Call", "1=Anna Berg"});
        Tavix::Todo* todo = pool()->todoById(id);
        // A whole day, as "Tomorrow".
        const QDate tomorrow = QDate::currentDate().addDays(1);
        todo->setStartDate(QDateTime(tomorrow, QTime(0, 0)));
        todo->setEndDate(QDateTime(tomorrow, QTime(23, 59, 59)));
        RowHost host;
        host.resize(Screenshots::ScreenWidth, Screenshots::WindowHeight);
        host.row->setTodo(todo);
        QVERIFY(host.showActive());
        // The marker may appear a little after the selection, so the next check waits for it; a
        // picture taken earlier could lack it.
        host.row->selectLineEdit(1);
        QTRY_VERIFY(host.row->findChild<QLabel*>(QStringLiteral("marker"))->isVisible());
        VERIFY_SCREEN(&host);
        QVERIFY(Screenshots::save(&host, QStringLiteral("MultiFieldEntry.png")));
    }

    void shouldShowTheFieldTypeMenu()
    {
        const int id = storeTodo(QStringLiteral("%0%"), {"0=Call"});
        RowHost host;
        host.resize(Screenshots::ScreenWidth, Screenshots::WindowHeight);
        host.row->setTodo(pool()->todoById(id));
        QVERIFY(host.showActive());
        // With the cursor at the end of the only field, Right adds an empty second field. The tap
        // below lands on that field, already selected and still empty, which is what opens the
        // type menu.
        QTest::keyClick(host.windowHandle(), Qt::Key_Right);
        QCOMPARE(host.row->selectedIndex(), 1);

        // Picture the screen with the menu open, then close it.
        QImage shot;
        // The menu is a window of its own and is missing from a grab of the host, so it is painted
        // in at its global position mapped into the host. The painter has to end before the image
        // is used.
        MenuWatcher watcher([&](QMenu* menu) {
            shot = host.grab().toImage();
            QPainter painter(&shot);
            painter.drawPixmap(host.mapFromGlobal(menu->pos()), menu->grab());
            painter.end();
            menu->close();
        });
        const QPoint at = host.centreOf(1);
        QTest::mousePress(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        // The image stays null when no menu came up, so this check also proves that the watcher
        // ran.
        QVERIFY(!shot.isNull());
        VERIFY_SCREEN(&host);
        QVERIFY(Screenshots::save(&host, shot, QStringLiteral("MultiFieldEntry-menu.png")));
    }

    void shouldShowTheActionEditor()
    {
        ActionEditor editor;
        editor.setActionName(QStringLiteral("Meet with"));
        for (const char* name : {"<contact>", "<when>", "<place>"})
            editor.addField(QString::fromLatin1(name));
        editor.resize(800, 424);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        FieldLabel* touched = editor.findChild<FieldLabel*>(QStringLiteral("<when>"));
        QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          touched->mapTo(&editor, touched->rect().center()));
        // The click goes to the window, so this shows that the label under that point took the
        // focus by itself.
        QVERIFY(touched->hasFocus());
        QVERIFY(editor.findChild<QMenuBar*>()->height() > 0);
        VERIFY_SCREEN(&editor);
        QVERIFY(editor.grab().save(screenshotPath(QStringLiteral("ActionEditor"))));
        // Its guide points at the fields and at the buttons it names, in their order.
        const QString misplaced = GuideMarks::misplacedOn(
            &editor, "new_action_edit.qml",
            {"<contact>", "<when>", "leftButton", "rightButton", "deleteButton", "addFieldTypeButton"});
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    }

    void shouldShowTheActionRows()
    {
        RowHost screen; // the program's background
        // Only the host's background is wanted. The pointer dangles from here on, so nothing below
        // may use screen.row.
        delete screen.row;
        auto* layout = new QVBoxLayout(&screen);
        // The two lists run in parallel: entry i of the fields belongs to action i. There must be
        // at least as many field entries as actions taken here, or at(i) fails.
        const QStringList actions = Config::instance()->actionsList.mid(0, 4);
        const QStringList fields = Config::instance()->fieldsList.mid(0, 4);
        for (int i = 0; i < actions.size(); ++i) {
            auto* item = new ActionListItemWidget(&screen);
            item->setActionName(actions.at(i));
            // The first part of a dotted entry is skipped and the rest are field type ids: "7.1.2"
            // would give labels for types 1 and 2.
            for (const QString& id : fields.at(i).split(QLatin1Char('.')).mid(1))
                item->addFieldLabel(pool()->fieldTypeById(id.toInt())->name);
            layout->addWidget(item);
        }
        // A last row with nothing set shows the text a row has before it gets an action.
        layout->addWidget(new ActionListItemWidget(&screen));
        layout->addStretch();
        QVERIFY(Screenshots::showFramed(&screen));
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, QStringLiteral("ActionListItemWidget.png")));
    }
};

QTEST_MAIN(EditorScreenshotTest)
#include "editorscreenshottest.moc"
