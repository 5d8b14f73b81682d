// The home and a store that the pool cannot write as it did: a file put in the store's
// place by rename, which takes Tavix's changes from then on, and a store that refuses a
// change. Each is told on screen once, however many writes meet it.
#include "HomeFixture.h"
#include "SqliteConnector.h"
#include "Startup.h"

#include <QSqlQuery>

#include <algorithm>
#include <memory>

using namespace HomeFixture;

namespace {

// The texts of the boxes asked so far that start so.
QStringList noticesStarting(const QString& start)
{
    QStringList notices;
    for (const Dialogs::Request& request : Dialogs::requests()) {
        if (request.text.startsWith(start))
            notices << request.text;
    }
    return notices;
}

} // namespace

class HomeStoreNoticeTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NativeWindow<SummaryMainWindow>> window;

    // A new task, written as the editor writes it; whether the store took it.
    static bool writeTask(const QString& note)
    {
        Tavix::Pool* pool = Tavix::Pool::instance();
        addTask(pool, note);
        return pool->synchronizeToDatabase();
    }

private slots:
    void initTestCase()
    {
        Startup::prepareApplication();
        resetUserData();
        answerDialogs();
        fillStore([](Tavix::Pool* pool) { addTask(pool, QStringLiteral("In the former file")); });
        window = showHome();
        QVERIFY(window);
    }

    void cleanupTestCase()
    {
        window.reset();
        Dialogs::setAnswerer({});
        if (Tavix::Pool::exists())
            delete Tavix::Pool::instance();
    }

    void shouldWriteIntoAReplacedStoreAndTellItOnce()
    {
        replaceStore({QStringLiteral("From the backup")});
        // The home follows the file as soon as it is there.
        QTRY_VERIFY(!Tavix::Pool::instance()->awaitsFollow());

        QVERIFY(writeTask(QStringLiteral("Made after the swap")));
        QVERIFY(writeTask(QStringLiteral("Made later still")));
        QTRY_COMPARE(noticesStarting("The task store").size(), 1);
        QVERIFY2(noticesStarting("The task store").first().contains("was replaced by another file"),
                 qPrintable(noticesStarting("The task store").first()));
        Tavix::SqliteConnector reader(Tavix::Paths::databaseFile(), QStringLiteral("reader"));
        reader.setVacuumOnClose(false);
        QSqlQuery rows(*reader.getQSqlDatabase());
        QVERIFY(rows.exec(QStringLiteral("SELECT group_concat(note, '|') FROM (SELECT note FROM TODO_PROJECT "
                                         "ORDER BY todo_id)")));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QString("From the backup|Made after the swap|Made later still"));
    }

    void shouldTellAChangeTheStoreRefusesOnce()
    {
        QSqlQuery sql(*Tavix::Pool::instance()->connector->getQSqlDatabase());
        QVERIFY(sql.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TODO_PROJECT BEGIN "
                                        "SELECT RAISE(ABORT, 'no room for it'); END")));
        QVERIFY(!writeTask(QStringLiteral("Refused")));
        QVERIFY(!writeTask(QStringLiteral("Refused too")));
        QTRY_COMPARE(noticesStarting("Tavix cannot write your changes").size(), 1);
        QVERIFY(noticesStarting("Tavix cannot write your changes").first().contains("no room for it"));
        QVERIFY(sql.exec(QStringLiteral("DROP TRIGGER refuse")));
        QVERIFY(Tavix::Pool::instance()->synchronizeToDatabase());
    }

    // Closing with changes the store did not take says how many would be lost; the user
    // may stay, and Tavix writes them once the store takes them.
    void shouldSayHowManyChangesAreLostBeforeClosing()
    {
        Tavix::Pool* pool = Tavix::Pool::instance();
        QSqlQuery sql(*pool->connector->getQSqlDatabase());
        QVERIFY(sql.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TODO_PROJECT BEGIN "
                                        "SELECT RAISE(ABORT, 'no room for it'); END")));
        QVERIFY(!writeTask(QStringLiteral("Unwritten one")));
        QVERIFY(!writeTask(QStringLiteral("Unwritten two")));
        QList<Dialogs::Request> asked;
        Dialogs::setAnswerer([&asked](const Dialogs::Request& request) {
            asked << request;
            return QVariant(int(request.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok));
        });
        SummaryMainWindow* home = window->content();
        home->close();
        QVERIFY(home->isVisible());
        const auto closing = std::find_if(asked.cbegin(), asked.cend(), [](const Dialogs::Request& request) {
            return request.buttons.testFlag(QMessageBox::Discard);
        });
        QVERIFY2(closing != asked.cend(), "no question before closing");
        QVERIFY2(closing->text.startsWith(QStringLiteral("2 of your changes could not be written")),
                 qPrintable(closing->text));
        answerDialogs();
        QVERIFY(sql.exec(QStringLiteral("DROP TRIGGER refuse")));
        QVERIFY(pool->synchronizeToDatabase());
        QCOMPARE(pool->pendingChanges(), 0);
    }
};

QTEST_MAIN(HomeStoreNoticeTest)
#include "homestorenoticetest.moc"
