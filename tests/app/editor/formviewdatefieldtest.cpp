// Typing into the task editor's date field: a date that the locale's short form or ISO
// 8601 reads becomes the task's date; any other text goes into a field of its own beside
// the date, and the date stays. The store is read after Save.
#include "AlarmForm.h"
#include "FormViewFixture.h"
#include "RecurrenceForm.h"

using namespace FormViewFixture;

namespace {

const QDate Tomorrow = QDate::currentDate().addDays(1);
const QDateTime Typed(QDate(2030, 5, 1), QTime(9, 0));

int whenIndex()
{
    for (int i = 0; i < editor()->entry()->lineEditCount(); ++i) {
        if (editor()->entry()->fieldTypeAt(i) == 2)
            return i;
    }
    return -1;
}

} // namespace

class FormViewDateFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgram();
        pool();
        home();
    }

    void shouldTakeATypedDateAndKeepTheDateBesideOtherWords_data()
    {
        QTest::addColumn<QString>("caret"); // a key pressed in the date field first, or none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("format");

        const QDateTime start(Tomorrow, QTime(10, 0));
        const QDateTime end(Tomorrow, QTime(11, 0));
        const QString dated = QStringLiteral("%0% %-1% ");
        // The span of an hour moves with its start.
        QTest::newRow("ISO 8601 with a blank") << "" << "2030-05-01 09:00" << Typed << Typed.addSecs(3600) << dated;
        QTest::newRow("ISO 8601 with a T") << "" << "2030-05-01T09:00" << Typed << Typed.addSecs(3600) << dated;
        QTest::newRow("ISO 8601 with an offset")
            << "" << "2030-05-01T09:00+02:00" << Typed.addSecs(-7200) << Typed.addSecs(-3600) << dated;
        QTest::newRow("the locale's short form")
            << "" << QLocale().toString(Typed, QLocale::ShortFormat) << Typed << Typed.addSecs(3600) << dated;
        QTest::newRow("a date alone is the whole day")
            << "" << "2030-05-01" << QDateTime(Typed.date(), QTime(0, 0))
            << QDateTime(Typed.date(), QTime(23, 59)) << dated;
        QTest::newRow("words go before the date")
            << "" << "Accountant" << start << end << "%0% Accountant %-1% ";
        QTest::newRow("words typed at its start go before it")
            << "Home" << "Tax" << start << end << "%0% Tax %-1% ";
        QTest::newRow("words typed at its end go after it")
            << "End" << " soon" << start << end << "%0% %-1% soon ";
        QTest::newRow("a date that does not exist is words")
            << "" << "2030-02-30 09:00" << start << end << "%0% 2030-02-30%_09:00 %-1% ";
    }

    void shouldTakeATypedDateAndKeepTheDateBesideOtherWords()
    {
        QFETCH(QString, caret);
        QFETCH(QString, typed);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, format);
        Task task;
        task.format = QStringLiteral("%0% %-1%");
        task.fields = QStringList{QStringLiteral("0=Call")};
        task.start = QDateTime(Tomorrow, QTime(10, 0));
        task.end = QDateTime(Tomorrow, QTime(11, 0));
        const int todoId = store(task)->todo_id;
        open(pool()->todoById(todoId));
        QWidget* top = editor()->window();
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));

        // The date field selected by a tap, as the user does.
        LineEdit* date = editor()->entry()->lineEditAt(whenIndex());
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, date->mapTo(top, date->rect().center()));
        QCOMPARE(editor()->entry()->selectedIndex(), whenIndex());
        const QString shown = date->text();
        if (!caret.isEmpty())
            QTest::keyClick(date, Qt::Key(QKeySequence(caret)[0]));
        QTest::keyClicks(date, typed);
        // While the user types, the date stays on the line and the words stand where they go.
        QVERIFY2(date->text().contains(shown) && date->text().contains(typed), qPrintable(date->text()));
        QVERIFY2(caret == "End" ? date->text().startsWith(shown) : date->text().endsWith(shown),
                 qPrintable(date->text()));
        // Leaving the field for the one before reads it; a date shows in it and in the chooser.
        QTest::keyClick(date, Qt::Key_Home);
        QTest::keyClick(date, Qt::Key_Left);
        QVERIFY(editor()->entry()->selectedIndex() < whenIndex());
        if (start != task.start) {
            QCOMPARE(editor()->timeChooser()->startDateTime(), start);
            QCOMPARE(date->text(), pool()->todoById(todoId)->readableDate());
        }
        click("saveButton");

        Tavix::Todo* saved = reload(todoId);
        QVERIFY(saved);
        QCOMPARE(saved->format_string, format);
        QCOMPARE(saved->startDate(Tavix::Stored), start);
        QCOMPARE(saved->endDate(Tavix::Stored), end);
        QCOMPARE(fieldsOf(saved), QStringList{"0=Call"});
    }

    // A date typed into the date field is the task's date for the alarm and the
    // recurrence at once, whether the user left the field first or not.
    void shouldOfferAlarmAndRecurrenceOnATypedDate_data()
    {
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<bool>("leaveField");
        QTest::newRow("alarm, field left") << true << true;
        QTest::newRow("alarm, straight from the field") << true << false;
        QTest::newRow("recurrence, field left") << false << true;
        QTest::newRow("recurrence, straight from the field") << false << false;
    }

    void shouldOfferAlarmAndRecurrenceOnATypedDate()
    {
        QFETCH(bool, alarm);
        QFETCH(bool, leaveField);
        Task task;
        task.format = QStringLiteral("%0% %-1%");
        task.fields = QStringList{QStringLiteral("0=Call")};
        // A whole day: no time of day to ring at until one is typed.
        task.start = QDateTime(Tomorrow, QTime(0, 0));
        task.end = QDateTime(Tomorrow, QTime(23, 59));
        Tavix::Todo* todo = store(task);
        open(todo);
        QWidget* top = editor()->window();
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));
        QVERIFY(whenIndex() >= 0);
        LineEdit* date = editor()->entry()->lineEditAt(whenIndex());
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, date->mapTo(top, date->rect().center()));
        QCOMPARE(editor()->entry()->selectedIndex(), whenIndex());
        QTest::keyClicks(date, QStringLiteral("2030-05-01 09:00"));
        if (leaveField) {
            QTest::keyClick(date, Qt::Key_Home);
            QTest::keyClick(date, Qt::Key_Left);
            QCOMPARE(date->text(), todo->readableDate());
        }
        answerWith(QMessageBox::Ok);

        if (alarm)
            editor()->alarmButtonClicked();
        else
            QMetaObject::invokeMethod(editor(), "recurrenceButtonClicked");

        QCOMPARE(askedTexts(), QStringList());
        QWidget* form = alarm ? static_cast<QWidget*>(AlarmForm::instance()) : RecurrenceForm::instance();
        QTRY_VERIFY(form->isVisible());
        QCOMPARE(todo->startDate(Tavix::Stored), Typed);
        Window::fromWidget(form)->hide();
        click("cancelButton");
        QTRY_VERIFY(!editor()->isVisible());
    }
};

QTEST_MAIN(FormViewDateFieldTest)
#include "formviewdatefieldtest.moc"
