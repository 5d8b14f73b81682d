// The task editor's guides point at what their captions name, on the editor as the program
// shows it under the frame's bar.
#include "FormViewFixture.h"
#include "GuideMarks.h"
#include "HelpOverlay.h"
#include "Screenshots.h"

#include <QAbstractButton>

using namespace FormViewFixture;

class EditorGuideTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
        home();
    }

    // Each step's point lies on the control it is about, whole on the screen: the field
    // row, the page under it, erase, and the buttons along the bottom (the alarm, the
    // recurrence and the time zone are in the menu).
    void shouldPointEachStepAtItsControl_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("endDate");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("targets");
        const QStringList common{"backspaceButton", "attachmentButton", "saveButton", "cancelButton", "menuButton",
                                 "menuButton"};
        QTest::newRow("action") << 0 << false << "new_form"
                                << QStringList{"mfew", "actionsTableView", "mfew"} + common;
        QTest::newRow("person") << 1 << false << "between_newform_reports" << QStringList{"mfew"} + common;
        QStringList chooser;
        for (int step = 0; step < 6; ++step)
            chooser << QStringLiteral("timeChooserWidget");
        QTest::newRow("start date") << 2 << false << "reports" << chooser + QStringList{"startEndSwitcher"} + common;
        QTest::newRow("end date") << 2 << true << "reports-end" << chooser + QStringList{"startEndSwitcher"} + common;
    }

    void shouldPointEachStepAtItsControl()
    {
        QFETCH(int, field);
        QFETCH(bool, endDate);
        QFETCH(QString, page);
        QFETCH(QStringList, targets);
        Task task;
        task.start = QDateTime(QDate(2026, 5, 14), QTime(10, 0));
        task.end = task.start.addSecs(3600);
        Window* window = open(store(task));
        Screenshots::fitUnderFrame(editor()->window());
        editor()->entry()->nthLineEditClicked(field);
        QApplication::processEvents();
        if (endDate) {
            // A tap on the chooser's switch, and the end's chooser slid in whole.
            editor()->findChild<QAbstractButton*>(QStringLiteral("startEndSwitcher"))->click();
            QTRY_VERIFY(editor()->rect().contains(editor()->timeChooser()->geometry()));
        }
        QCOMPARE(editor()->property("HelpOverlayQmlFile").toUrl(),
                 QUrl(QStringLiteral("qrc:/guide/screens/%1.qml").arg(page)));

        HelpOverlay::instance()->show();
        QVERIFY(HelpOverlay::view());
        const GuideMarks marks(editor());
        QCOMPARE(marks.page(), QUrl(QStringLiteral("qrc:/guide/screens/%1.qml").arg(page)));
        QVERIFY(marks.save(QStringLiteral("guide-%1").arg(page)));
        QCOMPARE(marks.count(), targets.size());
        QStringList wrong;
        for (int step = 0; step < targets.size(); ++step)
            wrong << marks.misplaced(step, targets.at(step));
        wrong.removeAll(QString());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        HelpOverlay::instance()->hide();
        window->forceClose();
    }
};

QTEST_MAIN(EditorGuideTest)
#include "editorguidetest.moc"
