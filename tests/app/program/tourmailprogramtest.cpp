// The installed programs under a small desktop window manager (openbox), on a desktop whose
// opener of addresses fails as it does without a mail program: a "Mail to" task executed
// from its popup stays open and the user is told why in one box, and the contact page of a
// "Call" task stands in the program's frame below its bar, left by the frame's back arrow.
#include "Clock.h"
#include "FakeOpener.h"
#include "Field.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "Todo.h"
#include "TourRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

namespace {

using Way = TourRun::Way;

const char* const WindowManager = "openbox";

// On the screen: the home's tile of all tasks, the rows of the task list (newest first),
// the task popup's Execute button and a bare spot of its light panel.
const QPoint ThingsTile(445, 134);
const QPoint CallRow(400, 101);
const QPoint MailRow(400, 181);
const QPoint ExecuteButton(276, 256);
const QPoint PopupPanel(240, 361);
// The first Call button of the contact page, in the page's coordinates.
const QPoint FirstCallButton(660, 111);
const QRect ContentArea(0, 56, 800, 424);

// Two contacts with an address each, the first with a phone number too; local ids 1 and 2.
const char* const AddressBook = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sample;Pat\r\nFN:Pat Sample\r\n"
                                "TEL:+49 30 1234567\r\nEMAIL:pat@example.org\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Kim\r\nFN:Kim Berg\r\n"
                                "EMAIL:kim@example.org\r\nEND:VCARD\r\n";

bool isLight(const QColor& colour)
{
    return colour.lightness() > 170;
}

bool isGreen(const QColor& colour)
{
    return colour.green() > 100 && colour.green() > colour.red() + 40;
}

// A task "<action> <contact>…" with a contact field for each contact, made the given
// minutes after the tour's other tasks, so that the list shows it above them.
Tavix::Todo* storeTask(Tavix::Pool& pool, const QString& action, const QList<QPair<int, QString>>& contacts, int minutes)
{
    Tavix::Clock::setFixed(TourRun::Now.addSecs(60 * minutes));
    Tavix::Todo* task = pool.newTodo();
    task->format_string = QStringLiteral("%0%");
    task->note = action;
    task->setTimeZone(QStringLiteral("+00:00"));
    task->setStartDate(TourRun::Now.addDays(1));
    task->setEndDate(TourRun::Now.addDays(1).addSecs(3600));
    Tavix::Field* actionField = pool.newField();
    actionField->setFieldType(pool.fieldTypeById(0));
    actionField->value = action;
    task->addField(actionField);
    for (int i = 0; i < contacts.size(); ++i) {
        Tavix::Field* contactField = pool.newField();
        contactField->setFieldType(pool.fieldTypeById(1));
        contactField->value = contacts.at(i).second;
        contactField->contact_id = QStringLiteral("QCONTACTLOCALID:%1").arg(contacts.at(i).first);
        task->addField(contactField);
        task->format_string += QStringLiteral(" %%1%").arg(i + 1);
    }
    Tavix::Clock::setFixed(QDateTime());
    return task;
}

} // namespace

class TourMailProgramTest : public QObject
{
    Q_OBJECT

    FakeOpener opener{FakeOpener::Fails};
    TourRun run{900};
    QString list;
    int mailTask = 0;
    int callTask = 0;

    int storedDone(int task) const
    {
        int done = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
            db.setDatabaseName(run.user().store());
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("SELECT is_done FROM TODO_PROJECT WHERE todo_id = %1").arg(task))
                && query.next())
                done = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return done;
    }

    // Where a window stands on the screen, its decoration left out.
    QRect placed(const QString& window) const
    {
        const QString info = run.x().run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        auto value = [&info](const char* key) {
            const QRegularExpressionMatch match = QRegularExpression(QLatin1String(key) + QStringLiteral(":\\s+(-?[0-9]+)")).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    }

    // Taps the row and, once its popup shows, Execute.
    bool executeRow(const QPoint& row)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            run.x().clickScreen(row);
            if (run.x().waitForPixel(list, PopupPanel - ContentArea.topLeft(), isLight, TourRun::TapTimeout)) {
                QTest::qWait(300);
                run.x().clickScreen(ExecuteButton);
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        const QString manager = QStandardPaths::findExecutable(QLatin1String(WindowManager));
        if (manager.isEmpty())
            QSKIP("openbox is not installed (scripts/install-deps test-packages.txt installs it): the tour is skipped");
        const QString data = run.user().home() + QStringLiteral("/.tavix");
        QVERIFY(QDir().mkpath(data));
        QFile book(data + QStringLiteral("/contacts.vcf"));
        QVERIFY(book.open(QIODevice::WriteOnly));
        book.write(AddressBook);
        book.close();
        {
            Tavix::Pool pool(run.user().store(), QStringLiteral("fixture"));
            QVERIFY(pool.start());
            Tavix::StoreLocker locker;
            Tavix::Todo* mail = storeTask(pool, QStringLiteral("Mail to"),
                                          {{1, QStringLiteral("Pat Sample")}, {2, QStringLiteral("Kim Berg")}}, 1);
            Tavix::Todo* call = storeTask(pool, QStringLiteral("Call"), {{1, QStringLiteral("Pat Sample")}}, 2);
            QVERIFY(pool.synchronizeToDatabase());
            mailTask = mail->todo_id;
            callTask = call->todo_id;
        }
        QVERIFY2(run.start({manager, QStringLiteral("--sm-disable")}), qPrintable(run.errorText()));
        QStringList opened;
        const QString problem = run.walk({TourRun::tap(ThingsTile, QStringLiteral("Tasks .*"))}, QStringLiteral("mail-list"), &opened);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        list = opened.first();
    }

    void shouldKeepAMailOpenWhenNoMailProgramStartsIt()
    {
        QVERIFY(executeRow(MailRow));
        const QString box = run.x().waitForWindow(QStringLiteral("Unable to execute"), TourRun::Timeout);
        QVERIFY2(!box.isEmpty(), qPrintable(run.log()));
        QString problem = run.save(QStringLiteral("mail-no-mail-program"));
        QVERIFY(run.x().answerBox(QStringLiteral("Unable to execute"), TourRun::Timeout));
        QCOMPARE(opener.opened(), QStringList{"mailto:pat@example.org,kim@example.org"});
        // One box: the program adds none of its own.
        QTest::qWait(1000);
        QVERIFY(run.x().waitForWindow(QStringLiteral("Error while executing task.*"), 100).isEmpty());
        QCOMPARE(storedDone(mailTask), 0);
        problem += run.save(QStringLiteral("mail-still-open"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void shouldLeaveTheContactPageByTheBackArrow()
    {
        QVERIFY(executeRow(CallRow));
        const QString page = run.x().waitForWindow(QStringLiteral("Contact"), TourRun::Timeout);
        QVERIFY2(!page.isEmpty(), qPrintable(run.log()));
        QVERIFY(run.x().waitForPixel(page, FirstCallButton, isGreen, TourRun::Timeout));
        QCOMPARE(placed(page), ContentArea);
        QString problem = run.save(QStringLiteral("contact-page"));
        run.press(Way::Arrow);
        QVERIFY(run.x().waitForNoWindow(QStringLiteral("Contact"), TourRun::Timeout));
        QVERIFY(run.x().isMapped(list));
        QCOMPARE(storedDone(callTask), 0);
        problem = run.save(QStringLiteral("contact-page-left"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TourMailProgramTest)
#include "tourmailprogramtest.moc"
