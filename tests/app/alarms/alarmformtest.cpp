// The alarm editor: the interval texts, the level table, loading a task's first alarm and
// what saving writes into the store.
#include "AlarmForm.h"
#include "AlarmsFixture.h"
#include "IntervalText.h"
#include "NativeWindow.h"
#include "NiceSlider.h"
#include "TextureButton.h"

#include <QLabel>
#include <QLayout>

using namespace AlarmsFixture;

namespace {

const QDateTime taskStart(QDate(2011, 6, 15), QTime(12, 0), Qt::UTC);

TextureButton* button(AlarmForm& form, const char* name)
{
    return form.findChild<TextureButton*>(QLatin1String(name));
}

QString dateText(AlarmForm& form)
{
    return form.findChild<QLabel*>(QStringLiteral("alarmdate"))->text();
}

// The stored ALARM row of the task after the form saved it.
QVariantMap storedAlarm(const Tavix::Todo* todo)
{
    return row(QStringLiteral("SELECT * FROM ALARM WHERE todo_id = %1 AND is_deleted = 0").arg(todo->todo_id));
}

QString storedTime(const QDateTime& utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class AlarmFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { pool(); }

    void init()
    {
        Config* config = Config::instance();
        config->alarmIntervals = Config::defaultAlarmIntervals();
    }

    void shouldCarryTheFormsObjectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        const char* const widgets[][2] = {{"label_3", "QLabel"},           {"alarmEnabled", "TextureButton"},
                                          {"alarmdate", "QLabel"},         {"label_2", "QLabel"},
                                          {"label_4", "QLabel"},           {"beforeSelector", "TextureButton"},
                                          {"snoozeIntervalSelector", "TextureButton"},
                                          {"horizontalSlider", "NiceSlider"}};
        for (const auto& widget : widgets)
            QTest::newRow(widget[0]) << widget[0] << widget[1];
    }

    void shouldCarryTheFormsObjectNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        AlarmForm form;
        QCOMPARE(form.objectName(), QStringLiteral("alarmForm"));
        QCOMPARE(kindOfChild(form, name), kind);
        for (const char* layout : {"gridLayout", "verticalLayout", "horizontalLayout", "verticalLayout_2", "gridLayout_3"})
            QVERIFY2(form.findChild<QLayout*>(QLatin1String(layout)), layout);
    }

    void shouldNameIntervalsByTheirWholeUnit_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        const QStringList texts{"1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour",
                                "2 hours", "6 hours", "12 hours", "1 day", "2 days", "4 days", "1 week", "2 weeks"};
        const QList<QVariant> defaults = Config::defaultAlarmIntervals();
        for (int i = 0; i < defaults.size(); ++i)
            QTest::addRow("row %d", i + 1) << defaults.at(i).toInt() << texts.at(i);
        QTest::newRow("hour and a half") << 5400 << "1 hour";
        QTest::newRow("eleven days") << 11 * 86400 << "1 week";
        QTest::newRow("half a minute") << 30 << "0 minutes";
    }

    void shouldNameIntervalsByTheirWholeUnit()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(IntervalText::text(seconds), text);
    }

    void shouldOfferTheSettingsIntervalsInBothSelectors()
    {
        AlarmForm form;
        form.setTodo(storeTodo(taskStart), -1);
        QCOMPARE(button(form, "beforeSelector")->itemText(0), QStringLiteral("Custom time"));
        QVERIFY(button(form, "beforeSelector")->isFirstItemHidden());
        QCOMPARE(button(form, "snoozeIntervalSelector")->itemText(0), QStringLiteral("No repeat"));
        QCOMPARE(button(form, "snoozeIntervalSelector")->itemText(14), QStringLiteral("2 weeks"));
        QCOMPARE(button(form, "beforeSelector")->count(), 15);
    }

    void shouldSelectAndStoreTheLevelsPair_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("remind");
        QTest::addColumn<int>("beforeSeconds");
        QTest::addColumn<int>("remindSeconds");
        QTest::newRow("take it easy") << 0 << "6 hours" << "30 minutes" << 21600 << 1800;
        QTest::newRow("good to warn") << 1 << "2 hours" << "15 minutes" << 7200 << 900;
        QTest::newRow("important") << 2 << "1 hour" << "10 minutes" << 3600 << 600;
        QTest::newRow("insane") << 3 << "15 minutes" << "1 minute" << 900 << 60;
    }

    void shouldSelectAndStoreTheLevelsPair()
    {
        QFETCH(int, level);
        QFETCH(QString, before);
        QFETCH(QString, remind);
        QFETCH(int, beforeSeconds);
        QFETCH(int, remindSeconds);

        // Never shown, as the task editor uses it: the level must still be stored.
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        form.setTodo(todo, -1);
        form.alarmSliderChanged(level);
        QCOMPARE(button(form, "beforeSelector")->currentText(), before);
        QCOMPARE(button(form, "snoozeIntervalSelector")->currentText(), remind);
        QVERIFY(button(form, "alarmEnabled")->isChecked());
        QCOMPARE(form.selectedLevel(), level);
        form.saveAlarm();

        const QVariantMap stored = storedAlarm(todo);
        QCOMPARE(stored.value("snooze").toInt(), level);
        QCOMPARE(stored.value("snooze_interval").toInt(), remindSeconds);
        QCOMPARE(stored.value("is_active").toInt(), 1);
        QVERIFY(stored.value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-beforeSeconds))));
    }

    void shouldStoreTheSameLevelWhenShown()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setTodo(todo, -1);
        form.alarmSliderChanged(2);
        form.setSnoozeTime(5); // 30 minutes: no level has 1 hour with it
        QApplication::processEvents();
        form.repaint();
        QCOMPARE(form.findChild<NiceSlider*>()->isKnobVisible(), false);
        form.saveAlarm();
        QCOMPARE(storedAlarm(todo).value("snooze").toInt(), -1);
    }

    void shouldOpenATaskWithoutAlarmSwitchedOff()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        form.setTodo(todo, -1);
        QVERIFY(!button(form, "alarmEnabled")->isChecked());
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("1 minute"));
        QCOMPARE(button(form, "snoozeIntervalSelector")->currentText(), QStringLiteral("No repeat"));
        QVERIFY(!form.findChild<NiceSlider*>()->isKnobVisible());
        QCOMPARE(dateText(form), QStringLiteral("Wed, Jun 15 11:59"));

        form.saveAlarm();
        QCOMPARE(todo->alarms->size(), 1);
        const QVariantMap stored = storedAlarm(todo);
        QCOMPARE(stored.value("is_active").toInt(), 0);
        QCOMPARE(stored.value("snooze").toInt(), -1);
        QCOMPARE(stored.value("snooze_interval").toInt(), 0);
        QVERIFY(stored.value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-60))));
    }

    void shouldKeepACustomTime()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 2700, 600);
        form.setTodo(todo, -1);
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("Custom time"));
        QCOMPARE(dateText(form), QStringLiteral("Wed, Jun 15 11:15"));
        form.saveAlarm();
        QVERIFY(storedAlarm(todo).value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-2700))));
    }

    void shouldMoveTheAlarmToTheOffsetAsked()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 7200, 0);
        form.setTodo(todo, 3600);
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("1 hour"));
        form.saveAlarm();
        QVERIFY(storedAlarm(todo).value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-3600))));
    }

    void shouldShowALevelOnlyForItsExactPair_data()
    {
        QTest::addColumn<int>("remindRow");
        QTest::addColumn<int>("level");
        QTest::newRow("1 hour + 10 minutes") << 3 << 2;
        QTest::newRow("1 hour + 30 minutes") << 5 << -1;
    }

    void shouldShowALevelOnlyForItsExactPair()
    {
        QFETCH(int, remindRow);
        QFETCH(int, level);
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 60, 0);
        form.setTodo(todo, -1);
        form.setAlarmBefore(6);
        form.setSnoozeTime(remindRow);
        QCOMPARE(form.findChild<NiceSlider*>()->isKnobVisible(), level >= 0);
        if (level >= 0)
            QCOMPARE(form.findChild<NiceSlider*>()->value(), level);
        form.saveAlarm();
        QCOMPARE(storedAlarm(todo).value("snooze").toInt(), level);
    }

    void shouldSwitchOffAndOn()
    {
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 3600, 600);
        form.setTodo(todo, -1);
        QVERIFY(button(form, "alarmEnabled")->isChecked());
        QCOMPARE(form.selectedLevel(), 2);

        button(form, "alarmEnabled")->click();
        QCOMPARE(dateText(form), QStringLiteral("Alarm disabled"));
        QVERIFY(!button(form, "beforeSelector")->isEnabled());
        QVERIFY(!button(form, "snoozeIntervalSelector")->isEnabled());
        QCOMPARE(form.selectedLevel(), -1);

        button(form, "alarmEnabled")->click();
        QCOMPARE(dateText(form), QStringLiteral("Wed, Jun 15 11:00"));
        QVERIFY(button(form, "beforeSelector")->isEnabled());
        QCOMPARE(form.selectedLevel(), 2);
    }

    void shouldLoadAnIntervalMissingFromTheSettingsAsNoRepeat()
    {
        Config::instance()->alarmIntervals.removeAll(QVariant(300));
        AlarmForm form;
        Tavix::Todo* todo = storeTodo(taskStart);
        storeAlarm(todo, 3600, 300);
        form.setTodo(todo, -1);
        QCOMPARE(button(form, "snoozeIntervalSelector")->currentText(), QStringLiteral("No repeat"));
        form.saveAlarm();
        QCOMPARE(storedAlarm(todo).value("snooze_interval").toInt(), 0);
    }

    void shouldBeSavedByItsOpenerWhenItsWindowHides()
    {
        Tavix::Todo* todo = storeTodo(taskStart);
        AlarmForm* form = AlarmForm::instance();
        form->reset();
        form->setTodo(todo, -1);
        form->alarmSliderChanged(1);
        auto* window = new NativeWindow<AlarmForm>(form, nullptr);
        connect(window, &Window::hidden, form, &AlarmForm::saveAlarm);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(storedAlarm(todo).value("alarm_id").toInt(), 0);
        window->hide();

        QTRY_COMPARE(storedAlarm(todo).value("snooze").toInt(), 1);
        const QVariantMap stored = storedAlarm(todo);
        QCOMPARE(stored.value("is_active").toInt(), 1);
        QCOMPARE(stored.value("snooze_interval").toInt(), 900);
        QVERIFY(stored.value("alarm_time").toString().startsWith(storedTime(taskStart.addSecs(-7200))));
        delete window;
    }

    void shouldForgetTheTaskOnReset()
    {
        AlarmForm form;
        form.setTodo(storeTodo(taskStart), -1);
        form.reset();
        QVERIFY(!form.todo());
        QVERIFY(dateText(form).isEmpty());
        QCOMPARE(button(form, "beforeSelector")->currentText(), QStringLiteral("1 minute"));
        form.saveAlarm(); // unbound: nothing to write, nothing to crash
    }
};

QTEST_MAIN(AlarmFormTest)
#include "alarmformtest.moc"
