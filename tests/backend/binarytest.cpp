/*
 * Checks when an attachment's bytes are written, kept, loaded and let go, apart from the rest of
 * its record. Each test starts with a new database and one saved task; attachments are hung on
 * that task, saved, and then compared with the stored blob as hex text. The rule behind the tests
 * is that a record whose row is known may hold no bytes at all, and that saving it in that state
 * must not erase the blob. Freeing is therefore allowed only once the bytes are in the database.
 */
#include "Binary.h"
#include "LogCapture.h"
#include "RecordFixture.h"
#include "Todo.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavix;

class BinaryTest : public QObject
{
    Q_OBJECT

private:
    // The task and its attachments work through this database's connector, so the database has to
    // outlive them; cleanup() resets the task first for the same reason.
    std::unique_ptr<RecordDatabase> m_db;
    std::unique_ptr<Todo> m_todo;

    QString storedHex(const Binary& binary)
    {
        // SQLite's hex() gives two upper-case digits for each byte, so expected texts are upper
        // case and twice as long as the data.
        return m_db->cell(QStringLiteral("SELECT hex(data) FROM BINARY WHERE binary_id=%1").arg(binary.binary_id)).toString();
    }

    // A written attachment holding the given bytes.
    Binary* savedBinary(const QByteArray& bytes)
    {
        auto* binary = new Binary(&m_db->connector);
        // The task was saved in init(), so the attachment has a valid parent id to store. From
        // here on the task holds the record, and the tests do not delete it unless that is what
        // they check.
        m_todo->addBinary(binary);
        *binary->data = bytes;
        binary->save();
        return binary;
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so a row that
    // drops or renames a table does not affect the next one.
    void init()
    {
        m_db = std::make_unique<RecordDatabase>();
        m_todo = std::make_unique<Todo>(&m_db->connector);
        m_todo->save();
    }

    void cleanup()
    {
        m_todo.reset();
        m_db.reset();
    }

    void shouldStartWithDefaults()
    {
        Binary binary(nullptr);
        QCOMPARE(binary.binary_id, INT_MIN);
        QCOMPARE(binary.note, QStringLiteral("Binary data"));
        QCOMPARE(binary.type, NoType);
        QVERIFY(binary.data && binary.data->isEmpty());
    }

    void shouldKeepBlobOnCaptionChangeWithoutBytes()
    {
        // The bytes are given as a string literal, which ends at the first zero, so test data
        // passed this way must not contain a zero byte.
        Binary* binary = savedBinary("\x01\x02\xff");
        QCOMPARE(storedHex(*binary), QStringLiteral("0102FF"));
        // As the loader leaves it: the row is known, the bytes are not.
        binary->data->clear();
        binary->note = QStringLiteral("Sketch");
        binary->modified();
        // Only the caption may reach the row. Writing the empty data as well would replace 0102FF
        // with nothing.
        binary->save();
        QVERIFY(binary->error_text.isEmpty());
        QCOMPARE(storedHex(*binary), QStringLiteral("0102FF"));
        QCOMPARE(m_db->cell(QStringLiteral("SELECT note FROM BINARY")).toString(), QStringLiteral("Sketch"));

        QSignalSpy finished(binary, &Binary::loadBinaryDataFinished);
        binary->loadBinaryData();
        // The signal is counted right after the call with no event loop in between, so it has to
        // be sent before loadBinaryData() returns.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(*binary->data, QByteArray("\x01\x02\xff"));
        binary->data->append('\x07');
        binary->modified();
        binary->save();
        QCOMPARE(storedHex(*binary), QStringLiteral("0102FF07"));

        // Freeing leaves a null pointer, whereas the loader leaves an empty array. A save has to
        // take both to mean that the bytes are not held.
        binary->freeBinaryData();
        QVERIFY(!binary->data);
        binary->modified();
        binary->save(); // no bytes held: the blob stays
        QCOMPARE(storedHex(*binary), QStringLiteral("0102FF07"));
    }

    void shouldSignalLoadFinishedOnEveryPath_data()
    {
        // The bytes column is what the record holds after the call: a load that fails keeps what
        // was there, while a row that no longer exists leaves the record empty and logs no error
        // to look for.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no row yet") << "new" << "Can't load binary, data not saved in the database yet." << QByteArray("mine");
        QTest::newRow("row gone") << "gone" << QString() << QByteArray();
        QTest::newRow("select fails") << "broken" << "Error occured while loading binary data from the database:" << QByteArray("mine");
        QTest::newRow("no connection") << "closed" << "QSqlQuery not initialized!" << QByteArray("mine");
        QTest::newRow("loaded") << "saved" << QString() << QByteArray("mine");
    }

    void shouldSignalLoadFinishedOnEveryPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QFETCH(QByteArray, bytes);
        // The new record is neither saved nor given to the task, so it has no row to load from.
        Binary* binary = path == QLatin1String("new") ? new Binary(&m_db->connector) : savedBinary("mine");
        if (path == QLatin1String("new"))
            *binary->data = "mine";
        else if (path == QLatin1String("gone"))
            m_db->cell(QStringLiteral("DELETE FROM BINARY"));
        else if (path == QLatin1String("broken"))
            m_db->cell(QStringLiteral("ALTER TABLE BINARY RENAME TO BINARY_OLD"));
        else if (path == QLatin1String("closed"))
            m_db->connector.closeConnection();
        QSignalSpy finished(binary, &Binary::loadBinaryDataFinished);
        // Created after the setup, so it holds only the lines of the load itself.
        LogCapture log;
        binary->loadBinaryData();
        // Exactly one signal whatever the outcome, since a caller waiting for it would otherwise
        // hang or act twice.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(*binary->data, bytes);
        if (!error.isEmpty())
            QVERIFY2(log.contains(error), qPrintable(log.plainLines().join(QLatin1Char('\n'))));
        // This one is in no task's list, so nothing else would free it.
        if (path == QLatin1String("new"))
            delete binary;
    }

    void shouldKeepNoBytesOfAWrittenAttachmentOnceItLetsGoOfThem_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("inserted") << false;
        QTest::newRow("updated") << true;
    }

    // The statement stays prepared for the next attachment: it keeps none of this one's
    // bytes, which go once the record lets go of them.
    void shouldKeepNoBytesOfAWrittenAttachmentOnceItLetsGoOfThem()
    {
        QFETCH(bool, update);
        // One mebibyte, 1 << 20 bytes. Copies of a QByteArray share one buffer and count its
        // users, which is what the last check relies on.
        const QByteArray bytes(1 << 20, 'x');
        Binary* binary = savedBinary(update ? QByteArray("first") : bytes);
        if (update) {
            *binary->data = bytes;
            binary->modified();
            binary->save();
        }
        QCOMPARE(storedHex(*binary).size(), 2 * bytes.size());
        binary->freeBinaryData();
        QVERIFY(!binary->data);
        // True only when this variable is the buffer's sole user. A value still bound to the
        // prepared statement would count as a second one.
        QVERIFY(bytes.isDetached());
    }

    void shouldRefuseToFreeUnwrittenBytes()
    {
        LogCapture log;
        Binary fresh(&m_db->connector);
        *fresh.data = "new";
        fresh.freeBinaryData();
        QCOMPARE(*fresh.data, QByteArray("new"));
        QCOMPARE(log.count(QStringLiteral("Can't free binary, data not saved in the database yet.")), 1);

        Binary* binary = savedBinary("first");
        binary->size = 5;
        *binary->data = "second"; // given by an editor, not written yet
        // Marks the record as changed. That alone forbids freeing, although an older version of
        // the bytes is already in the row.
        binary->modified();
        binary->freeBinaryData();
        QCOMPARE(*binary->data, QByteArray("second"));
        QCOMPARE(log.count(QStringLiteral("Can't free binary, data not saved in the database yet.")), 2);

        binary->save();
        // toHex() gives lower-case digits and SQLite's hex() upper-case ones.
        QCOMPARE(storedHex(*binary), QString::fromLatin1(QByteArray("second").toHex().toUpper()));
        binary->freeBinaryData();
        QVERIFY(!binary->data);
        // Neither the save nor the freeing recomputes size: it stays at the 5 set by hand although
        // six bytes were stored. Freeing must not mark the record as changed either.
        QCOMPARE(binary->size, 5);
        QVERIFY(binary->synchronized);
    }

    void shouldLeaveTaskWhenDestroyedOrMoved()
    {
        Todo other(&m_db->connector);
        Binary* first = savedBinary("a");
        Binary* second = savedBinary("b");
        // Adding the attachments may have cleared the flags, so they are set by hand; after this
        // only the move can change them.
        m_todo->synchronized = true;
        other.synchronized = true;
        first->setTodo(&other);
        QCOMPARE(*m_todo->binaries, QList<Binary*>{second});
        QCOMPARE(*other.binaries, QList<Binary*>{first});
        // Only the task that receives the attachment has to be written again.
        QVERIFY(m_todo->synchronized && !other.synchronized);
        // The record takes itself out of the task's list when it is destroyed, so the task is left
        // with no dangling pointer.
        delete second;
        QVERIFY(m_todo->binaries->isEmpty());
    }
};

QTEST_GUILESS_MAIN(BinaryTest)
#include "binarytest.moc"
