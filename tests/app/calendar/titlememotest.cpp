// Titles kept from one list to the next: always the title the task has now.
#include "CalendarFixture.h"
#include "DayWidget.h"
#include "Field.h"
#include "Startup.h"
#include "TitleMemo.h"

#include <QTranslator>

using namespace CalendarFixture;

namespace {

// The tests pin the clock to this day, so a task on it reads "Today" and the same task reads
// "Yesterday" once the clock stands one day later.
const QDate June16(2010, 6, 16);

// Says "Today" in another language.
class OtherLanguage : public QTranslator
{
public:
    // A QTranslator that has loaded no file counts as empty, and Qt announces no change of
    // language when an empty one is installed. Without this override the widgets would never hear
    // of it.
    bool isEmpty() const override { return false; }
    // The match includes the blank after "Today". The null string for every other text tells Qt
    // that there is no translation here, so the source text stays.
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        return QLatin1String(sourceText) == QLatin1String("Today ") ? QStringLiteral("Heute ") : QString();
    }
};

} // namespace

class TitleMemoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        Tavix::Clock::setFixed(at(June16, 9, 30));
    }

    void cleanupTestCase() { Tavix::Clock::setFixed(QDateTime()); }

    void shouldGiveTheTitleTheTaskHasNow_data()
    {
        // The number picks the case of the switch in the test, so rows and cases have to be kept
        // in step.
        QTest::addColumn<int>("change");
        QTest::newRow("format") << 0;
        QTest::newRow("start") << 1;
        QTest::newRow("end") << 2;
        QTest::newRow("zone") << 3;
        QTest::newRow("field added") << 4;
        QTest::newRow("field value") << 5;
        QTest::newRow("field type") << 6;
    }

    void shouldGiveTheTitleTheTaskHasNow()
    {
        QFETCH(int, change);
        TaskList tasks;
        Tavix::Todo* task = tasks.add(QStringLiteral("Lunch"), at(June16, 12), at(June16, 13));
        task->format_string = QStringLiteral("%0% %-1%");
        auto field = std::make_unique<Tavix::Field>(nullptr);
        field->field_type_id = 0;
        field->value = QStringLiteral("Lunch");
        field->setTodo(task);
        auto added = std::make_unique<Tavix::Field>(nullptr);
        // This first call gives the memo the old title to keep. Without it the later comparison
        // could not catch a stale one.
        QCOMPARE(TitleMemo().titleOf(task), task->readableFormatString());
        const QString before = task->readableFormatString();

        switch (change) {
        case 0: task->format_string = QStringLiteral("Meet %0% %-1%"); break;
        case 1: task->setStartDate(at(June16, 11)); break;
        case 2: task->setEndDate(at(June16, 14)); break;
        case 3: task->time_zone = QStringLiteral("+09:00"); break;
        case 4:
            added->field_type_id = 0;
            added->value = QStringLiteral("Mia");
            added->setTodo(task);
            // This row changes the format along with the fields.
            task->format_string = QStringLiteral("%0% %0% %-1%");
            break;
        case 5: field->value = QStringLiteral("Dinner"); break;
        case 6: field->field_type_id = 1; break;
        }
        // The change must really alter the title, or a memo that still hands out the old one would
        // pass the next line.
        QVERIFY(task->readableFormatString() != before);
        QCOMPARE(TitleMemo().titleOf(task), task->readableFormatString());
        // Both fields let go of the task while all three still exist, also in the rows where the
        // second was never attached.
        field->setTodo(nullptr);
        added->setTodo(nullptr);
    }

    void shouldNameTheDayAfreshWhenTheClockMovesOn()
    {
        TaskList tasks;
        Tavix::Todo* task = tasks.add(QStringLiteral("Lunch"), at(June16, 12), at(June16, 13));
        QVERIFY(TitleMemo().titleOf(task).contains(QStringLiteral("Today")));
        // Nothing in the task changes here, only the day it is compared with.
        Tavix::Clock::setFixed(at(June16.addDays(1), 9, 30));
        QVERIFY(TitleMemo().titleOf(task).contains(QStringLiteral("Yesterday")));
        // initTestCase() runs just once, so the day is put back for the tests that follow and
        // expect "Today".
        Tavix::Clock::setFixed(at(June16, 9, 30));
    }

    void shouldNameTheDayInTheNewLanguage()
    {
        TaskList tasks;
        Tavix::Todo* task = tasks.add(QStringLiteral("Lunch"), at(June16, 12), at(June16, 13));
        // The calendar's days hear of a change of language.
        DayWidget day(nullptr, {June16}, DayWidget::DayColumn, 24, 0, June16);
        QVERIFY(TitleMemo().titleOf(task).contains(QStringLiteral("Today")));
        OtherLanguage language;
        QCoreApplication::installTranslator(&language);
        // The task words its title afresh and is in the new language at once, before any queued
        // event has been delivered.
        QVERIFY(task->readableFormatString().contains(QStringLiteral("Heute")));
        // The widgets hear of it through the event queue.
        QCoreApplication::processEvents();
        QVERIFY(TitleMemo().titleOf(task).contains(QStringLiteral("Heute")));
        QCoreApplication::removeTranslator(&language);
        QCoreApplication::processEvents();
        QVERIFY(TitleMemo().titleOf(task).contains(QStringLiteral("Today")));
    }
};

QTEST_MAIN(TitleMemoTest)
#include "titlememotest.moc"
