// The attachment player's loader thread: requests in order, one report each, and stops
// that never lose a request.
#include "AttachmentsFixture.h"
#include "BinaryLoader.h"
#include "LogCapture.h"
#include "NewAttachment.h"
#include "StoreLocker.h"

#include <QSignalSpy>
#include <QThreadPool>

using namespace AttachmentsFixture;

class BinaryLoaderTest : public QObject
{
    Q_OBJECT

private:
    QList<Tavix::Binary*> stored;

    // Stored attachments whose bytes are then freed, so a load must read them back.
    Tavix::Binary* storedBinary(const QByteArray& bytes)
    {
        Tavix::Todo* todo = storeTodo(QStringLiteral("Loader"));
        Tavix::StoreLocker locker;
        Tavix::Binary* binary = NewAttachment::create(Tavix::Text, QStringLiteral("Data"), bytes);
        binary->setTodo(todo);
        pool()->synchronizeToDatabase();
        binary->freeBinaryData();
        return binary;
    }

private slots:
    void initTestCase() { pool(); }

    void shouldReportPagesInRequestOrder()
    {
        BinaryLoader loader;
        QSignalSpy finished(&loader, &BinaryLoader::binaryLoadFinished);
        const QByteArray large(8 * 1024 * 1024, 'x');
        Tavix::Binary* first = storedBinary(large);
        Tavix::Binary* second = storedBinary("small");
        loader.start();
        loader.loadBinary(first, 0);
        loader.loadBinary(second, 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(finished.at(1).at(0).toInt(), 1);
        QCOMPARE(first->data->size(), large.size());
        QCOMPARE(*second->data, QByteArray("small"));
        loader.shutdown();
        QVERIFY(loader.wait(5000));
    }

    // A photo just taken, shown before the task is saved: its bytes are in memory and
    // the store has no row to read them from.
    void shouldShowAnAttachmentNotWrittenYetFromItsOwnBytes()
    {
        Tavix::Binary* binary = nullptr;
        {
            Tavix::StoreLocker locker;
            binary = NewAttachment::create(Tavix::Text, QStringLiteral("Unsaved"), "not written yet");
        }
        QCOMPARE(binary->binary_id, Tavix::UnsetId);
        LogCapture log;
        BinaryLoader loader;
        QSignalSpy finished(&loader, &BinaryLoader::binaryLoadFinished);
        loader.start();
        loader.loadBinary(binary, 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(*binary->data, QByteArray("not written yet"));
        QVERIFY2(!log.contains(QStringLiteral("Can't load binary")), qPrintable(log.plainLines().join('\n')));
        loader.shutdown();
        QVERIFY(loader.wait(5000));
    }

    // Shut down right after asking for a large blob: the thread ends, and a load that had
    // begun finishes on the pool without the loader, leaving the bytes whole.
    void shouldShutDownDuringALargeLoad()
    {
        const QByteArray large(32 * 1024 * 1024, 'y');
        Tavix::Binary* binary = storedBinary(large);
        {
            BinaryLoader loader;
            QSignalSpy reported(&loader, &BinaryLoader::binaryLoadFinished);
            loader.start();
            loader.loadBinary(binary, 0);
            loader.shutdown();
            QVERIFY(loader.wait(20000));
            QVERIFY(reported.count() <= 1);
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        Tavix::StoreLocker locker;
        QVERIFY(!binary->data || binary->data->isEmpty() || *binary->data == large);
    }

    void shouldStopWhileIdleAndRunAgainAfterStart()
    {
        BinaryLoader loader;
        QSignalSpy finished(&loader, &BinaryLoader::binaryLoadFinished);
        loader.start();
        loader.shutdown();
        QVERIFY(loader.wait(5000));
        // A stop asked of the stopped thread is not kept for its next run.
        loader.shutdown();
        loader.loadBinary(storedBinary("queued"), 3);
        QTest::qWait(0);
        QCOMPARE(finished.count(), 0);
        loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(finished.at(0).at(0).toInt(), 3);
    }
};

QTEST_MAIN(BinaryLoaderTest)
#include "binaryloadertest.moc"
