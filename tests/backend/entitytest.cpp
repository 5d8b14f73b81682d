/*
 * Exercises the life cycle that records inherit from Entity: insert, update, delete, undelete,
 * failure and retry, against a real SQLite file. A small record type supplies the SQL and counts
 * how often each database step is called, so a test can tell what save() chose to do as well as
 * what ended up in the table. Tests change public fields, call modified() to announce the change,
 * then save() and compare flags, error_text, captured log lines and the stored row. A second
 * QSqlQuery on the same connection plays the part of another program. The connector is built anew
 * for each test, while the database file is shared by them all.
 */
#include "Clock.h"
#include "Entity.h"
#include "LoadArena.h"
#include "LogCapture.h"
#include "SqliteConnector.h"
#include "StoredColumns.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

using namespace Tavix;

namespace {

// A minimal record over a table of its own, to exercise the shared life cycle.
class Thing : public Entity
{
public:
    explicit Thing(DatabaseConnector* c) { setDatabaseConnector(c); }

    // Handed to runInsert, and expected to hold the row's id after a successful insert; a failed
    // one leaves it at UnsetId.
    int thing_id = UnsetId;
    QVariant name = QStringLiteral("thing");
    QByteArray data;
    // The three counters count calls, not successes: a failed insert followed by a good one gives
    // 2.
    int inserts = 0;
    int updates = 0;
    int deletes = 0;

    bool save() override
    {
        // Cleared first, so that after save() the text speaks of this attempt alone; a retry that
        // succeeds must leave it empty.
        error_text.clear();
        return persistNow();
    }
    bool databaseInsert() override
    {
        ++inserts;
        // NULL as thing_id lets SQLite assign the next id. The placeholders carry the column
        // names, and last_mod_date is bound here although storedColumns() does not list it.
        return runInsert(QStringLiteral("INSERT INTO THING (thing_id, name, data, last_mod_date, is_deleted) "
                                        "VALUES (NULL, :name, :data, :last_mod_date, :is_deleted);"),
                         thing_id);
    }
    bool databaseUpdate() override
    {
        ++updates;
        return runUpdate();
    }
    bool databaseDelete() override
    {
        ++deletes;
        return runDelete(QStringLiteral("DELETE FROM THING WHERE thing_id=:thing_id;"), QStringLiteral(":thing_id"), thing_id);
    }
    // These two only pass the change on as a signal, which lets tests count with a QSignalSpy how
    // often setIsDeleted() reaches them.
    void removeReferences() override { emit setDeleted(this); }
    void recreateReferences() override { emit setUndeleted(this); }

private:
    const StoredColumns& storedColumns() const override
    {
        // One description shared by all Things, built on first use. Its order, name, data,
        // is_deleted, has to match columnValues(), because the values there carry no names of
        // their own.
        static const StoredColumns columns("THING", "thing_id",
            {{"name", StoredColumns::Plain}, {"data", StoredColumns::Blob}, {"is_deleted", StoredColumns::Plain}});
        return columns;
    }
    // Same order and number as the list in storedColumns(); a column added to one must be added to
    // the other at the same place.
    QVector<QVariant> columnValues() const override { return StoredColumns::values(name, data, is_deleted); }
    int rowId() const override { return thing_id; }
};

} // namespace

// QTest calls init() before and cleanup() after each test function and each data row, so a test
// may close the connection or drop the table without harming the next one.
class EntityTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the database file and its rows outlast a single test;
    // init() therefore empties the table.
    QTemporaryDir m_dir;
    SqliteConnector* m_connector = nullptr;

    int rowCount()
    {
        // A query of its own, so that counting does not disturb the statement held by the
        // connector's shared query.
        QSqlQuery q(*m_connector->getQSqlDatabase());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM THING"));
        q.next();
        return q.value(0).toInt();
    }

private slots:
    void init()
    {
        m_connector = new SqliteConnector(m_dir.filePath(QStringLiteral("entity.sqlite")), QStringLiteral("entitytest"));
        QVERIFY(m_connector->getQSqlQuery());
        // IF NOT EXISTS serves both cases: the table is normally still there from the test before,
        // but shouldLogWhyAStatementDoesNotPrepare drops it.
        QVERIFY(m_connector->getQSqlQuery()->exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS THING (thing_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
            "data BLOB, last_mod_date TEXT, is_deleted INTEGER)")));
        m_connector->getQSqlQuery()->exec(QStringLiteral("DELETE FROM THING"));
    }

    void cleanup()
    {
        // The records are locals of the test functions and are gone by now, so none is left
        // pointing at the deleted connector.
        delete m_connector;
        m_connector = nullptr;
    }

    // The first save() inserts because is_new is set; the second finds it cleared and updates the
    // row by its id. One insert, one update and a single row show that the change did not create a
    // second record.
    void shouldInsertThenUpdateTheSameRow()
    {
        Thing thing(m_connector);
        QVERIFY(thing.save());
        QVERIFY(!thing.is_new);
        QVERIFY(thing.synchronized);
        QVERIFY(thing.thing_id > 0);
        thing.name = QStringLiteral("renamed");
        thing.modified();
        QVERIFY(thing.save());
        QCOMPARE(thing.inserts, 1);
        QCOMPARE(thing.updates, 1);
        QCOMPARE(rowCount(), 1);
    }

    void shouldRetryFailedInsert()
    {
        LogCapture log;
        Thing thing(m_connector);
        thing.name = QVariant(); // violates NOT NULL
        QVERIFY(thing.save());   // save() reports SQL failures only through error_text
        QVERIFY(!thing.error_text.isEmpty());
        // After the failure the record must still count as new and have no id, otherwise the next
        // save() would update a row that does not exist.
        QVERIFY(thing.is_new);
        QCOMPARE(thing.thing_id, UnsetId);
        QVERIFY(log.contains(QStringLiteral("Error occured while modifying the database:")));
        QVERIFY(log.contains(QStringLiteral("Database modification failed.")));

        thing.name = QStringLiteral("fixed");
        QVERIFY(thing.save());
        QVERIFY(thing.error_text.isEmpty());
        // The failed attempt and the good one, yet one row in the table.
        QCOMPARE(thing.inserts, 2);
        QVERIFY(!thing.is_new);
        QCOMPARE(rowCount(), 1);
    }

    // A record deleted before it was ever written has no row to remove, so save() runs no SQL at
    // all and still leaves the record synchronized. The signal is sent at once by setIsDeleted(),
    // not at the save.
    void shouldWriteNothingForNewRecordMarkedForRemoval()
    {
        Thing thing(m_connector);
        QSignalSpy deleted(&thing, &Entity::setDeleted);
        thing.setIsDeleted(true);
        QCOMPARE(deleted.count(), 1);
        QVERIFY(thing.marked_for_removal);
        QVERIFY(thing.save());
        QVERIFY(thing.synchronized);
        QCOMPARE(thing.inserts + thing.updates + thing.deletes, 0);
        QCOMPARE(rowCount(), 0);
    }

    // setIsDeleted() only marks the record; the row goes with the next save(), which here calls
    // both the update and the delete.
    void shouldDeleteWrittenRecordOnNextSave()
    {
        Thing thing(m_connector);
        thing.save();
        thing.setIsDeleted(true);
        QVERIFY(thing.save());
        QCOMPARE(thing.updates, 1);
        QCOMPARE(thing.deletes, 1);
        QCOMPARE(rowCount(), 0);
    }

    // Undeleting takes the mark back before any save() has acted on it, so the row is never
    // touched by a delete.
    void shouldKeepRowWhenUndeletedBeforeSave()
    {
        Thing thing(m_connector);
        thing.save();
        QSignalSpy undeleted(&thing, &Entity::setUndeleted);
        thing.setIsDeleted(true);
        thing.setIsDeleted(false);
        QCOMPARE(undeleted.count(), 1);
        QVERIFY(!thing.marked_for_removal);
        thing.save();
        QCOMPARE(thing.deletes, 0);
        QCOMPARE(rowCount(), 1);
    }

    void shouldNotifyUnsynchronizedOnceAfterWrite()
    {
        Thing thing(m_connector);
        QSignalSpy spy(&thing, &Entity::setUnsynchronized);
        thing.modified();
        QCOMPARE(spy.count(), 0); // a new record is already queued
        thing.save();
        thing.modified();
        // The record is already unsynchronized from the call before, so this one sends no further
        // signal and the count stays at 1.
        thing.modified();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!thing.synchronized);
    }

    void shouldStampModificationWithClock()
    {
        const QDateTime fixed(QDate(2011, 3, 4), QTime(12, 0), Qt::UTC);
        Clock::setFixed(fixed);
        Thing thing(m_connector);
        thing.modified();
        QCOMPARE(thing.lastModificationDate(Utc), fixed);
        QCOMPARE(thing.lastModificationDate(Local), fixed.toLocalTime());
        LogCapture log;
        // Called for the warning it logs; the value it returns does not matter here.
        thing.lastModificationDate(Stored);
        QVERIFY(log.contains(QStringLiteral("Stored should not be in use with last_mod_date, local time returned")));
        // The fixed time is static state of Clock and would otherwise stay in force for the tests
        // that follow.
        Clock::setFixed(QDateTime());
    }

    // With the connection closed there is nothing to run the insert on. That must show up in
    // error_text and leave the record new, rather than pass as a successful save.
    void shouldReportSaveWithoutStatementAsError()
    {
        Thing thing(m_connector);
        m_connector->closeConnection();
        LogCapture log;
        thing.save();
        QVERIFY(!thing.error_text.isEmpty());
        QVERIFY(thing.is_new);
    }

    void shouldLogBlobBindingAsItsSize()
    {
        Thing thing(m_connector);
        // The null name violates NOT NULL, and the failure is what makes the bindings appear in
        // the log.
        thing.name = QVariant();
        // 11 letters and 1000 times x make the 1011 bytes expected below; the readable start makes
        // leaked content easy to find.
        thing.data = QByteArray("SECRETBYTES") + QByteArray(1000, 'x');
        LogCapture log;
        thing.save();
        QVERIFY(log.contains(QStringLiteral(":data : <1011 bytes>")));
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("SECRETBYTES")), qPrintable(line));
    }

    // An update must name only the columns whose values differ from what this copy last wrote.
    // Otherwise saving a new data would also put back the old name and undo the other program's
    // change.
    void shouldWriteOnlyTheColumnsChangedSinceTheLastWrite()
    {
        Thing thing(m_connector);
        thing.data = QByteArray("first bytes");
        QVERIFY(thing.save());
        // Another program renames the row meanwhile; this copy still holds the old name.
        QSqlQuery other(*m_connector->getQSqlDatabase());
        QVERIFY(other.exec(QStringLiteral("UPDATE THING SET name='theirs'")));

        thing.data = QByteArray("second bytes");
        thing.modified();
        // The copy still has thing as its name, but that equals what it wrote before, so name is
        // left out and theirs survives.
        QVERIFY(thing.save());
        QVERIFY(thing.error_text.isEmpty());
        QVERIFY(other.exec(QStringLiteral("SELECT name, data FROM THING")) && other.next());
        QCOMPARE(other.value(0).toString(), QStringLiteral("theirs"));
        QCOMPARE(other.value(1).toByteArray(), QByteArray("second bytes"));

        // What this copy changes itself is written, also after a write of other columns.
        thing.name = QStringLiteral("mine");
        thing.modified();
        // The comparison must now be with the values of the second write: name has changed since,
        // data has not.
        QVERIFY(thing.save());
        QVERIFY(other.exec(QStringLiteral("SELECT name, data FROM THING")) && other.next());
        QCOMPARE(other.value(0).toString(), QStringLiteral("mine"));
        QCOMPARE(other.value(1).toByteArray(), QByteArray("second bytes"));
    }

    void shouldFailAnUpdateWhoseRowIsGoneUnlessTheRecordIsBeingDeleted_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("edited") << false;
        QTest::newRow("deleted") << true;
    }

    // The same missing row is an error or not depending on intent. An edit would be lost, so it is
    // reported as RowMissing with the table and id; a deletion already has the result it wanted.
    void shouldFailAnUpdateWhoseRowIsGoneUnlessTheRecordIsBeingDeleted()
    {
        QFETCH(bool, deleting);
        Thing thing(m_connector);
        QVERIFY(thing.save());
        QSqlQuery other(*m_connector->getQSqlDatabase());
        QVERIFY(other.exec(QStringLiteral("DELETE FROM THING")));

        if (deleting) {
            thing.setIsDeleted(true);
        } else {
            thing.name = QStringLiteral("edited");
            thing.modified();
        }
        LogCapture log;
        thing.save();
        QCOMPARE(rowCount(), 0);
        if (deleting) {
            // The row is gone as it should be: nothing failed.
            QVERIFY(thing.error_text.isEmpty());
            QCOMPARE(thing.write_failure, Entity::NoWriteFailure);
            // The delete step still runs although it finds no row.
            QCOMPARE(thing.deletes, 1);
        } else {
            const QString expected = QStringLiteral("No row of THING has thing_id %1: another program deleted it").arg(thing.thing_id);
            QCOMPARE(thing.error_text, expected);
            QCOMPARE(thing.write_failure, Entity::RowMissing);
            QVERIFY(log.contains(expected));
        }
    }

    void shouldLogWhyAStatementDoesNotPrepare_data()
    {
        QTest::addColumn<bool>("written");
        QTest::newRow("insert") << false;
        QTest::newRow("update") << true;
    }

    // A new record goes through the insert and a saved one through the update; both statements
    // fail to prepare once the table is gone. The reason SQLite gives then has to reach
    // error_text.
    void shouldLogWhyAStatementDoesNotPrepare()
    {
        QFETCH(bool, written);
        Thing thing(m_connector);
        if (written)
            QVERIFY(thing.save());
        thing.modified();
        QVERIFY(m_connector->getQSqlQuery()->exec(QStringLiteral("DROP TABLE THING")));
        LogCapture log;
        thing.save();
        QVERIFY(thing.error_text.text().contains(QStringLiteral("no such table: THING")));
        QVERIFY(log.contains(QStringLiteral("Error occured while modifying the database:")));
        // This is Qt's message for running a statement whose parameters do not match. It would
        // hide the real cause if an unprepared statement were run all the same.
        QVERIFY(!log.plainLines().join(QLatin1Char('\n')).contains(QStringLiteral("Parameter count mismatch")));
        // A failed statement is told through error_text alone; RowMissing is kept for an update
        // that ran and found no row.
        QCOMPARE(thing.write_failure, Entity::NoWriteFailure);
    }

    void shouldStoreEachUnpairedSurrogateAsAReplacementCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // The two halves of one character outside the 16-bit range. UTF-8 has no form for a half
        // on its own, which is why it must be replaced, while a high followed by a low is a valid
        // pair.
        const QChar high(0xD83D);
        const QChar low(0xDE00);
        const QChar replacement(QChar::ReplacementCharacter);
        const QString pair = QString(high) + low;
        QTest::newRow("high before a letter") << QStringLiteral("a") + high + QStringLiteral("b") << QStringLiteral("a") + replacement + QStringLiteral("b");
        QTest::newRow("high at the end") << QStringLiteral("cut") + high << QStringLiteral("cut") + replacement;
        QTest::newRow("low alone") << QStringLiteral("a") + low + QStringLiteral("b") << QStringLiteral("a") + replacement + QStringLiteral("b");
        // In the wrong order neither half belongs to the other, so two replacements come out, one
        // for each.
        QTest::newRow("pair reversed") << QString(low) + high + QStringLiteral("x") << QString(replacement) + replacement + QStringLiteral("x");
        // The first high is followed by another high and stands alone; the second pairs with the
        // low and is kept.
        QTest::newRow("high before a pair") << QString(high) + pair << QString(replacement) + pair;
        QTest::newRow("pairs kept") << pair + QStringLiteral(" smile ") + pair << pair + QStringLiteral(" smile ") + pair;
        QTest::newRow("no surrogate") << QStringLiteral("Grüße, 東京") << QStringLiteral("Grüße, 東京");
    }

    void shouldStoreEachUnpairedSurrogateAsAReplacementCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Thing thing(m_connector);
        thing.name = text;
        QVERIFY(thing.save());
        QSqlQuery read(*m_connector->getQSqlDatabase());
        QVERIFY(read.exec(QStringLiteral("SELECT name FROM THING")) && read.next());
        QCOMPARE(read.value(0).toString(), stored);

        // The same through an UPDATE.
        thing.name = text + QStringLiteral("!");
        // The added ! makes the name differ from the stored one, so the column is written again
        // and the update path has to replace the surrogates too.
        thing.modified();
        QVERIFY(thing.save());
        QVERIFY(read.exec(QStringLiteral("SELECT name FROM THING")) && read.next());
        QCOMPARE(read.value(0).toString(), stored + QStringLiteral("!"));
    }

    // What the user typed is stored as typed, characters that look like a byte order
    // mark and non-characters included (only unpaired surrogates are replaced, above).
    void shouldStoreEveryCharacterAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("storedHex"); // the stored UTF-8
        // U+FEFF, U+FFFE and U+FFFF take three bytes each and the two letters one each, 11 bytes
        // in all.
        QTest::newRow("leading U+FEFF and non-characters")
            << QString(QChar(0xFEFF)) + "a" + QChar(0xFFFE) + QChar(0xFFFF) + "b" << QByteArray("EFBBBF61EFBFBEEFBFBF62");
        QTest::newRow("leading U+FFFE") << QString(QChar(0xFFFE)) + "ab" << QByteArray("EFBFBE6162");
        QTest::newRow("two leading marks") << QString(QChar(0xFEFF)) + QChar(0xFEFF) + "x" << QByteArray("EFBBBFEFBBBF78");
        QTest::newRow("mark inside") << "x" + QString(QChar(0xFEFF)) << QByteArray("78EFBBBF");
    }

    void shouldStoreEveryCharacterAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, storedHex);
        Thing thing(m_connector);
        thing.name = text;
        QVERIFY(thing.save());
        QSqlQuery read(*m_connector->getQSqlDatabase());
        // hex() shows the bytes as SQLite holds them. Reading the text itself could hide a lost
        // mark, since decoding may drop one as well.
        QVERIFY(read.exec(QStringLiteral("SELECT hex(name) FROM THING")) && read.next());
        QCOMPARE(read.value(0).toByteArray(), storedHex);
        thing.name = text + QStringLiteral("!");
        thing.modified();
        QVERIFY(thing.save());
        QVERIFY(read.exec(QStringLiteral("SELECT hex(name) FROM THING")) && read.next());
        // 21 is the hex code of the added !, so everything before it must be unchanged by the
        // update.
        QCOMPARE(read.value(0).toByteArray(), storedHex + "21");
    }

    // A load's records come from its arena's chunks, the others from the heap: both kinds
    // must write, change and free alike, in any order, on any thread, after the arena ends.
    void shouldKeepArenaRecordsLikeHeapRecordsAfterTheArenaEnds()
    {
        std::vector<Thing*> things;
        {
            const LoadArena arena;
            // A second arena alive at the same time as the first; both end at the closing brace,
            // before any of the records is saved.
            const LoadArena joined;
            for (int i = 0; i < 3000; ++i) {
                things.push_back(new Thing(m_connector));
                things.back()->name = QStringLiteral("thing %1").arg(i);
            }
        }
        for (int i = 0; i < 100; ++i)
            things.push_back(new Thing(m_connector));
        // The first and last record made under the arena, and one from the heap: indices 0 to 2999
        // are arena records, 3000 to 3099 heap records.
        for (Thing* thing : {things[0], things[2999], things[3050]})
            QVERIFY(thing->save() && !thing->is_new);
        things[2999]->name = QStringLiteral("changed");
        things[2999]->modified();
        QVERIFY(things[2999]->save());
        QCOMPARE(things[2999]->updates, 1);
        QCOMPARE(rowCount(), 3);
        QCOMPARE(things[1500]->name, QVariant(QStringLiteral("thing 1500")));

        // Every other record here, the rest on another thread.
        for (size_t i = 0; i < things.size(); i += 2) {
            delete things[i];
            // Set to null so that the thread below, which walks the whole vector, does not delete
            // it again; delete on null does nothing.
            things[i] = nullptr;
        }
        std::thread other([&things]() {
            for (Thing* thing : things)
                delete thing;
        });
        // The thread holds things by reference, so it has to finish before the vector is cleared.
        other.join();
        things.clear();
        {
            const LoadArena again;
            auto* reused = new Thing(m_connector);
            // A record made after the others were freed must start from its defaults, with nothing
            // left of an earlier one such as "thing 1500".
            QCOMPARE(reused->name, QVariant(QStringLiteral("thing")));
            delete reused;
        }
    }

    // remove() deletes the row at once, without waiting for save(). It needs a row to delete, so
    // it returns false for a new record and runs neither an insert nor a delete. On success
    // is_deleted stays false, unlike after setIsDeleted().
    void shouldRefuseRemoveOfNewRecord()
    {
        Thing thing(m_connector);
        QVERIFY(!thing.remove());
        QCOMPARE(thing.inserts + thing.deletes, 0);
        thing.save();
        QVERIFY(thing.remove());
        QVERIFY(!thing.is_deleted);
        QCOMPARE(rowCount(), 0);
    }

    void shouldParseTimeZone_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("zone");
        const QDate day(2011, 3, 4);
        QTest::newRow("utc") << QDateTime(day, QTime(12, 0), Qt::UTC) << QStringLiteral("+00:00");
        // The offset is given in seconds west of UTC: 3 * 3600 + 1800 = 12600, negated, reads
        // -03:30.
        QTest::newRow("newfoundland") << QDateTime(day, QTime(12, 0), Qt::OffsetFromUTC, -(3 * 3600 + 1800)) << QStringLiteral("-03:30");
        QTest::newRow("nepal") << QDateTime(day, QTime(12, 0), Qt::OffsetFromUTC, 5 * 3600 + 45 * 60) << QStringLiteral("+05:45");
        // The hour part of -1800 seconds is 0 and carries no sign, so the minus must come from the
        // whole offset.
        QTest::newRow("minus half hour") << QDateTime(day, QTime(12, 0), Qt::OffsetFromUTC, -1800) << QStringLiteral("-00:30");
        QTest::newRow("two hours") << QDateTime(day, QTime(12, 0), Qt::OffsetFromUTC, 7200) << QStringLiteral("+02:00");
        QTest::newRow("invalid") << QDateTime() << QStringLiteral("+00:00");
    }

    void shouldParseTimeZone()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, zone);
        // No connector is needed, as working out the offset does not touch the database.
        Thing thing(nullptr);
        QCOMPARE(thing.parseTimeZone(value), zone);
    }

    void shouldParseLocalZoneWithDaylightSaving()
    {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the changed TZ; the second call below does the same for the
        // restored value.
        tzset();
        Thing thing(nullptr);
        // The date decides the offset, not the zone alone: Berlin is two hours ahead of UTC in
        // July and one hour in January.
        QCOMPARE(thing.parseTimeZone(QDateTime(QDate(2011, 7, 1), QTime(12, 0), Qt::LocalTime)), QStringLiteral("+02:00"));
        QCOMPARE(thing.parseTimeZone(QDateTime(QDate(2011, 1, 1), QTime(12, 0), Qt::LocalTime)), QStringLiteral("+01:00"));
        qputenv("TZ", oldTz);
        tzset();
    }
};

QTEST_GUILESS_MAIN(EntityTest)
#include "entitytest.moc"
