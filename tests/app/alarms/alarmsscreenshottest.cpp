// Saves the alarm editor and the recurrence editor as a user sees them.
#include "AlarmForm.h"
#include "RecurrenceFixture.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TimeChooser.h"

#include <QApplication>
#include <QDialog>

using namespace RecurrenceFixture;

namespace {

bool showAndSave(QWidget& screen, const QString& name)
{
    screen.show();
    if (!QTest::qWaitForWindowExposed(&screen))
        return false;
    QApplication::processEvents();
    return screen.grab().save(Screenshots::path(name + QStringLiteral(".png")));
}

} // namespace

class AlarmsScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pool();
        Startup::prepareApplication();
    }

    void shouldPictureTheAlarmEditor_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void shouldPictureTheAlarmEditor()
    {
        QFETCH(bool, on);
        Tavix::Todo* todo = storeTodo(QDateTime(QDate(2011, 6, 15), QTime(12, 0), Qt::UTC));
        storeAlarm(todo, 3600, 600, on);
        AlarmForm form;
        form.setTodo(todo, -1);
        QVERIFY(showAndSave(form, on ? QStringLiteral("AlarmForm-on") : QStringLiteral("AlarmForm-off")));
    }

    void shouldPictureTheRecurrenceEditor_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("day") << 1 << "" << "RecurrenceForm-day";
        QTest::newRow("week") << 2 << "1010000" << "RecurrenceForm-week";
        QTest::newRow("month days") << 3 << "01000000000000100000000000001" << "RecurrenceForm-monthdays";
        QTest::newRow("month pattern") << 3 << "10100000100000" << "RecurrenceForm-monthpattern";
    }

    void shouldPictureTheRecurrenceEditor()
    {
        QFETCH(int, repeats);
        QFETCH(QString, text);
        QFETCH(QString, name);
        RecurrenceForm form;
        form.setTodo(storeRecurringTodo(Tavix::Repeats(repeats), text, 2));
        QVERIFY(showAndSave(form, name));
    }

    void shouldPictureTheIntervalDialog()
    {
        RecurrenceForm form;
        form.setTodo(storeRecurringTodo(Rule()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        button(form, "fromDateButton")->click();
        auto* dialog = form.findChild<QDialog*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QApplication::processEvents();
        QVERIFY(dialog->grab().save(Screenshots::path(QStringLiteral("RecurrenceForm-interval.png"))));
        dialog->reject();
    }
};

QTEST_MAIN(AlarmsScreenshotTest)
#include "alarmsscreenshottest.moc"
