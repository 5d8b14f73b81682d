/*
 * Exercises BannerAdLogger against real files, a fake ad server and a fixed clock. Events given to
 * a logger wait in memory and reach the log file later as encrypted blocks, which an upload moves
 * to a temporary file and sends, keeping them there until the server confirms. The tests compare
 * the files with blocks built by hand, so both sides have to use the same Crypto keys. Three paths
 * shared by the tests are emptied before each one. The program can also start itself as a second
 * process that writes until it is killed.
 */
#include "AdTestEnvironment.h"
#include "BannerAdLogger.h"
#include "Clock.h"
#include "Crypto.h"
#include "LogCapture.h"
#include "Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using namespace BannerAdFramework;

namespace {

// In UTC, so that the expected record texts read 2011-06-01T08:15:00Z whatever the machine's time
// zone is.
const QDateTime Now(QDate(2011, 6, 1), QTime(8, 15), Qt::UTC);

// A file that can't be opened reads as empty, so comparing a missing log with an expected block
// fails as a plain mismatch.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces what the file held. The QFile closes at the end of the function, which flushes its
// buffer, so the next statement in a test already sees the content on disk.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

// A block whose text is text, made by hand; with a wrong digest when damaged.
QByteArray handMadeBlock(const QByteArray& text, bool damaged = false)
{
    // The text is filled up with zero bytes to 48 and the digest covers the filling too. 48 bytes
    // of text field and 16 of MD5 make the 64 plain bytes, which the cipher turns into a block of
    // 80.
    QByteArray plain = text.leftJustified(48, '\0');
    QByteArray digest = QCryptographicHash::hash(plain, QCryptographicHash::Md5);
    // Flipping the bits of one digest byte guarantees a mismatch while the text itself still
    // decrypts unchanged.
    if (damaged)
        digest[0] = char(digest.at(0) ^ 0xFF);
    // Tests compare this result byte for byte with what the logger wrote, which works because the
    // same plain text and keys give the same block each time.
    return Crypto::instance()->encrypt(plain + digest);
}

// Bytes this process has handed to write() so far.
qint64 bytesWritten()
{
    // The wchar line of this Linux file counts the bytes passed to write calls, whether or not
    // they have reached the disk. It covers the whole process, so callers take the difference of
    // two readings and allow for other output.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Started with this argument, the test program only writes events until it is killed.
const char* const WriterArgument = "--write-events-until-killed";

// Body of the second process that shouldLeaveAReadableLogWhenKilledAtAnyPoint starts. It has no
// way to end by itself and never enters an event loop, so the logger has to write during the calls
// that give it events.
int writeEventsUntilKilled(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The same keys as in the parent process, which later decrypts the blocks written here.
    Crypto::instance(AdTestEnvironment::PassPhrase, AdTestEnvironment::Salt);
    BannerAdLogger logger;
    logger.logBannerShown(0);
    std::fputs("writing\n", stdout);
    // Standard output is a pipe here and therefore buffered. Without the flush this short line
    // would stay in the buffer and the parent would wait in vain for its sign to begin.
    std::fflush(stdout);
    for (qint32 id = 1;; ++id)
        logger.logBannerShown(id);
}

} // namespace

class BannerAdLoggerTest : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase and deleted in cleanupTestCase, so it can be used in the tests but not
    // while this object is being constructed.
    AdTestEnvironment* env = nullptr;
    // The three paths are fixed when main constructs the test object, which happens after the
    // QApplication exists and before env does.
    const QString logPath = BannerAdLogger::logFilePath();
    const QString tmpPath = BannerAdLogger::temporaryLogFilePath();
    const QString previousPath = BannerAdLogger::previousLogFilePath();


private slots:
    void initTestCase()
    {
        // The QSignalSpy on QNetworkAccessManager::finished stores the signal's argument, for
        // which the pointer type has to be known to the meta-type system.
        qRegisterMetaType<QNetworkReply*>();
        env = new AdTestEnvironment;
    }

    void cleanupTestCase()
    {
        delete env;
        Tavix::Clock::setFixed(QDateTime());
    }

    // Qt Test runs this before each data row, not just once per function. Fresh files, no recorded
    // requests and an answer that confirms uploads are the starting point on which the counts in
    // the tests rest.
    void init()
    {
        Tavix::Clock::setFixed(Now);
        QVERIFY(AdTestEnvironment::goOnline());
        QFile::remove(logPath);
        QFile::remove(previousPath);
        QFile::remove(tmpPath);
        env->server.clearRequests();
        env->server.setAnswer("/log", FakeAdServer::body("<html><textarea>OK</textarea></html>", 200));
    }

    void shouldWriteEachEventAsOneEncryptedBlock_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("adId");
        QTest::addColumn<QString>("text");
        QTest::newRow("shown") << 0 << 512 << "512,2011-06-01T08:15:00Z,SHOWN";
        // The longest text an event gives: 11 characters of id, 20 of time, 7 of event name and
        // two commas make 40, which still fits the 48-byte field.
        QTest::newRow("clicked, lowest id") << 1 << int(INT_MIN) << "-2147483648,2011-06-01T08:15:00Z,CLICKED";
        QTest::newRow("hidden, built-in banner") << 2 << 0 << "0,2011-06-01T08:15:00Z,HIDDEN";
    }

    void shouldWriteEachEventAsOneEncryptedBlock()
    {
        QFETCH(int, event);
        QFETCH(int, adId);
        QFETCH(QString, text);
        BannerAdLogger logger;
        if (event == 0)
            logger.logBannerShown(adId);
        else if (event == 1)
            logger.logBannerClicked(adId);
        else
            logger.logBannerHidden(adId);

        // The logger writes from the event loop, so the size is polled. One event has to give
        // exactly one block of 80 bytes.
        QTRY_COMPARE(QFile(logPath).size(), qint64(80));
        const QByteArray block = fileContent(logPath);
        QCOMPARE(block.size(), 80);
        QCOMPARE(block, handMadeBlock(text.toLatin1()));
        // Decrypting gives 64 bytes: the text, zeros up to byte 48, then the digest. For the 29
        // characters of the first row that is 19 zeros.
        const QByteArray plain = Crypto::instance()->decrypt(block);
        QCOMPARE(plain.size(), 64);
        QCOMPARE(plain.left(text.size()), text.toLatin1());
        QCOMPARE(plain.mid(text.size(), 48 - text.size()), QByteArray(48 - text.size(), '\0'));
        QCOMPARE(logger.readRecords(), QStringList{text});
    }

    // Nothing is encrypted or written while the events are given; whatever writes them
    // writes all of them, in order.
    void shouldWriteGivenRecordsInOrderLater_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("the event loop, shortly after") << "timer";
        QTest::newRow("a read of the log") << "read";
        QTest::newRow("the logger's end") << "destroyed";
        QTest::newRow("the application's quit") << "quit";
    }

    void shouldWriteGivenRecordsInOrderLater()
    {
        QFETCH(QString, writer);
        // Built before the logger exists, as the complete expected file: three blocks in the order
        // of the calls below.
        const QByteArray written = handMadeBlock("1,2011-06-01T08:15:00Z,SHOWN")
            + handMadeBlock("1,2011-06-01T08:15:00Z,CLICKED") + handMadeBlock("2,2011-06-01T08:15:00Z,HIDDEN");
        // On the heap because one row has to end the logger in the middle of the test.
        auto* logger = new BannerAdLogger;
        logger->logBannerShown(1);
        logger->logBannerClicked(1);
        logger->logBannerHidden(2);
        // QFile::size() is 0 for a missing file too, so this holds whether or not the logger has
        // already created its log.
        QCOMPARE(QFile(logPath).size(), qint64(0));

        if (writer == QLatin1String("timer")) {
            QTRY_COMPARE(fileContent(logPath), written);
        } else if (writer == QLatin1String("read")) {
            QCOMPARE(logger->readRecords().size(), 3);
        } else if (writer == QLatin1String("destroyed")) {
            delete logger;
            logger = nullptr;
        } else {
            // Emits the application's signal by name without really quitting. The direct
            // connection runs the emission before the call returns, so the log can be compared at
            // once.
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
            QCOMPARE(fileContent(logPath), written);
            // No event loop runs after the quit: a later record goes straight to the log.
            logger->logBannerShown(3);
            // Compared without waiting: a timer would be too late here, so the fourth block has to
            // be in the file when logBannerShown returns.
            QCOMPARE(fileContent(logPath), written + handMadeBlock("3,2011-06-01T08:15:00Z,SHOWN"));
            delete logger;
            return;
        }
        // For the read and destroyed rows this is the first look at the bytes. The comparison
        // after the delete shows that ending a logger whose records are already written does not
        // append them again.
        QCOMPARE(fileContent(logPath), written);
        delete logger;
        QCOMPARE(fileContent(logPath), written);
    }

    // Without the cipher plug-in the records are dropped with an error, never written in
    // the clear, and nothing fails.
    void shouldDropRecordsWithoutTheCipher_data()
    {
        QTest::addColumn<QByteArray>("pluginFile");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("broken") << QByteArray("not a plug-in");
    }

    void shouldDropRecordsWithoutTheCipher()
    {
        QFETCH(QByteArray, pluginFile);
        QTemporaryDir share;
        QVERIFY(QDir(share.path()).mkpath(QStringLiteral("tavix/lib")));
        if (!pluginFile.isEmpty())
            writeFile(share.path() + QStringLiteral("/tavix/lib/libtavix-cipher.so"), pluginFile);
        // The override has to be in place before the Crypto instance is deleted, so that the next
        // use makes a new instance that looks for its plug-in in the temporary folder.
        Tavix::Paths::setShareDirOverride(share.path());
        delete Crypto::instance();

        LogCapture log;
        {
            // The inner block ends the logger while the cipher is still unavailable, so its last
            // attempt to write pending records is part of the test.
            BannerAdLogger logger;
            logger.logBannerShown(7);
            // Takes the direct way to a file, past the pending records. It reports its refusal
            // with its own message, apart from the one counting dropped records.
            logger.writeRecord(QStringLiteral("8,2011-06-01T08:15:00Z,SHOWN"), tmpPath);
            QVERIFY(logger.readRecords().isEmpty());
        }
        Tavix::Paths::setShareDirOverride(QString());
        delete Crypto::instance();
        // Later tests encrypt and decrypt through this instance, so it is made again with the test
        // keys once the real share folder is back.
        Crypto::instance(AdTestEnvironment::PassPhrase, AdTestEnvironment::Salt);

        QCOMPARE(QFile(logPath).size(), qint64(0));
        QVERIFY(!QFile::exists(tmpPath));
        // Several steps above need the cipher, yet its failed loading is told once. Record 7 then
        // accounts for the dropped-records message and record 8 for the unwritten one.
        QCOMPARE(log.count(QStringLiteral("cannot be loaded")), 1);
        QCOMPARE(log.count(QStringLiteral("[Banner: CRIT] 1 log records dropped: no cipher.")), 1);
        QCOMPARE(log.count(QStringLiteral("[Banner: CRIT] Log record not written to")), 1);
    }

    void shouldUploadTheLogAsAFormAndForgetItOnConfirmation()
    {
        BannerAdLogger logger;
        logger.logBannerShown(512);
        // 61 seconds after 08:15:00 gives 08:16:01. The different times show that a record carries
        // the time of its event, not that of the upload.
        Tavix::Clock::setFixed(Now.addSecs(61));
        logger.logBannerClicked(512);
        const QString a = QStringLiteral("512,2011-06-01T08:15:00Z,SHOWN");
        const QString b = QStringLiteral("512,2011-06-01T08:16:01Z,CLICKED");

        LogCapture log;
        QVERIFY(logger.uploadLog());
        // Checked before the answer is handled: the records have already moved from the log to the
        // temporary file, where they stay in case the upload fails.
        QCOMPARE(QFile(logPath).size(), qint64(0));
        QCOMPARE(logger.readRecords(tmpPath), (QStringList{a, b}));
        QVERIFY(env->server.waitForRequests(1));
        const FakeAdServer::Request request = env->server.requests().first();
        // Each record, the last one included, ends in an encoded CR LF, while commas and colons go
        // out as they are. The body is spelled out so that any change of the form's encoding
        // shows.
        const QByteArray body = ("csv=" + a + "%0D%0A" + b + "%0D%0A" + "&kuldd=zosbk").toUtf8();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/log"));
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Length"), QByteArray::number(body.size()));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.clientSubject, QString::fromLatin1(TestPki::ClientName));
        // The request's arrival at the server is not enough. The file goes once the logger has
        // handled the answer, which needs more turns of the event loop.
        QTRY_VERIFY(!QFile::exists(tmpPath));
        QVERIFY(log.lines().isEmpty());
    }

    void shouldSendNothingForAnEmptyLog()
    {
        // A batch left over from an earlier upload. Without new records it is not sent, and it has
        // to survive the call.
        writeFile(tmpPath, handMadeBlock("7,2011-05-31T10:00:00Z,SHOWN"));
        BannerAdLogger logger;
        LogCapture log;
        // An empty log counts as success for the caller although it is reported with the message
        // for an invalid size.
        QVERIFY(logger.uploadLog());
        QCOMPARE(log.plainLines(),
                 QStringList{QStringLiteral("[Banner: CRIT] Log file size invalid. Possibly the file is corrupted.")});
        QCoreApplication::processEvents();
        QVERIFY(env->server.requests().isEmpty());
        QCOMPARE(logger.readRecords(tmpPath).size(), 1);
    }

    void shouldLeaveBothFilesAloneOffline()
    {
        writeFile(tmpPath, handMadeBlock("7,2011-05-31T10:00:00Z,SHOWN"));
        BannerAdLogger logger;
        logger.logBannerShown(3);
        AdTestEnvironment::goOffline();
        // False tells the caller that no upload was begun. New records must not be moved to the
        // temporary file in this case, hence the separate counts for both files.
        QVERIFY(!logger.uploadLog());
        QCOMPARE(logger.readRecords().size(), 1);
        QCOMPARE(logger.readRecords(tmpPath).size(), 1);
        QVERIFY(env->server.requests().isEmpty());
    }

    void shouldKeepUnconfirmedRecordsForTheNextUpload_data()
    {
        QTest::addColumn<FakeAdServer::Answer>("answer");
        QTest::addColumn<int>("warnings");
        QTest::newRow("no textarea") << FakeAdServer::body("<html>Thanks</html>") << 0;
        // The page has the textarea that would confirm an upload, but status 500 outweighs it.
        // Confirmation thus needs both, and the error status is what adds the warning.
        QTest::newRow("error page with a textarea")
            << FakeAdServer::body("<html><textarea>Internal error</textarea></html>", 500) << 1;
    }

    void shouldKeepUnconfirmedRecordsForTheNextUpload()
    {
        QFETCH(FakeAdServer::Answer, answer);
        QFETCH(int, warnings);
        env->server.setAnswer("/log", answer);
        BannerAdLogger logger;
        logger.logBannerShown(1);
        LogCapture log;
        QVERIFY(logger.uploadLog());
        // The manager is looked up as a child of the logger. Attaching the spy after uploadLog()
        // misses nothing, since the answer is delivered through the event loop that wait() runs.
        QSignalSpy answered(logger.findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QVERIFY(answered.wait(10000));
        QCOMPARE(log.count(QStringLiteral("[Banner: WARN] Ad server request failed. Status: 500")), warnings);
        QCOMPARE(logger.readRecords(tmpPath), QStringList{QStringLiteral("1,2011-06-01T08:15:00Z,SHOWN")});

        // The next upload sends the new records first, then the unconfirmed ones.
        env->server.setAnswer("/log", FakeAdServer::body("<textarea></textarea>"));
        Tavix::Clock::setFixed(Now.addSecs(5));
        // Record 2 carries 08:15:05 and the kept record 1 still 08:15:00, so the body below shows
        // both the order and that old records are sent unchanged.
        logger.logBannerShown(2);
        QVERIFY(logger.uploadLog());
        QVERIFY(env->server.waitForRequests(2));
        QCOMPARE(env->server.requests().last().body,
                 QByteArray("csv=2,2011-06-01T08:15:05Z,SHOWN%0D%0A1,2011-06-01T08:15:00Z,SHOWN%0D%0A&kuldd=zosbk"));
        QTRY_VERIFY(!QFile::exists(tmpPath));
    }

    // The second upload begins before the first answer has been handled. Record 1 is then still in
    // the temporary file, record 2 joins it, and the file may go only when both are covered.
    void shouldLetTheLatestUploadConfirmBothBatches()
    {
        BannerAdLogger logger;
        logger.logBannerShown(1);
        QVERIFY(logger.uploadLog());
        logger.logBannerShown(2);
        QVERIFY(logger.uploadLog());
        QCOMPARE(logger.readRecords(tmpPath).size(), 2);
        QVERIFY(env->server.waitForRequests(2));
        QTRY_VERIFY(!QFile::exists(tmpPath));
    }

    void shouldUploadARecordWhoseDigestIsWrong()
    {
        writeFile(logPath, handMadeBlock("9,2011-06-01T07:00:00Z,SHOWN", true));
        BannerAdLogger logger;
        LogCapture log;
        // A wrong digest is reported but does not cost the record: its text is returned and,
        // further down, uploaded like that of an intact one.
        QCOMPARE(logger.readRecords(), QStringList{QStringLiteral("9,2011-06-01T07:00:00Z,SHOWN")});
        QCOMPARE(log.plainLines().size(), 2);
        QCOMPARE(log.plainLines().at(0),
                 QStringLiteral("[Banner: CRIT] Log record checksum error. Possibly the file is corrupted."));
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray("9,2011-06-01T07:00:00Z,SHOWN").leftJustified(48, '\0'),
                                     QCryptographicHash::Md5);
        // The digest in the message is the one calculated from the 48 bytes read, not the damaged
        // one stored in the block.
        QCOMPARE(log.plainLines().at(1), QStringLiteral("[Banner: CRIT] Calculated MD5: \"%1\"")
                                             .arg(QString::fromLatin1(digest.toHex())));
        QVERIFY(logger.uploadLog());
        QVERIFY(env->server.waitForRequests(1));
        QVERIFY(env->server.requests().first().body.startsWith("csv=9,2011-06-01T07:00:00Z,SHOWN%0D%0A"));
    }

    void shouldCutATornTailBackToWholeRecords()
    {
        // 80 + 37 = 117 bytes, which is no multiple of 80. Left in place, the 37 bytes would shift
        // each later block off its boundary and make it unreadable.
        writeFile(logPath, handMadeBlock("4,2011-06-01T07:00:00Z,SHOWN") + QByteArray(37, 'x'));
        LogCapture log;
        // The constructor does the cutting, so the capture has to exist first and the size is
        // already 80 before any event is given.
        BannerAdLogger logger;
        QVERIFY(log.contains(QStringLiteral("[Banner: CRIT] Log file size invalid. Possibly the file is corrupted.")));
        QCOMPARE(QFile(logPath).size(), qint64(80));
        logger.logBannerShown(5);
        QCOMPARE(logger.readRecords(), (QStringList{QStringLiteral("4,2011-06-01T07:00:00Z,SHOWN"),
                                                   QStringLiteral("5,2011-06-01T08:15:00Z,SHOWN")}));
    }

    void shouldDropTheOldestHalfOnceTheLogIsFull()
    {
        // The log is kept in two files of up to half the limit each, here 50,000 records. Dropping
        // the oldest half is then a replacement of one file and copies no records.
        const int half = BannerAdLogger::MaxRecords / 2;
        const QByteArray oldest = handMadeBlock("1,2011-01-01T00:00:00Z,SHOWN");
        const QByteArray older = handMadeBlock("2,2011-01-01T00:00:00Z,SHOWN");
        writeFile(previousPath, oldest.repeated(half));
        writeFile(logPath, older.repeated(half));

        BannerAdLogger logger;
        LogCapture log;
        // Record 3 finds the log file full: that file takes the place of the previous one, whose
        // 50,000 records are lost, and records 3 and 4 begin a new log.
        logger.logBannerShown(3);
        logger.logBannerShown(4);
        logger.flushPendingRecords();
        QCOMPARE(log.plainLines(),
                 QStringList{QStringLiteral("[Banner: WARN] The log holds 100000 records; the oldest are dropped.")});
        QCOMPARE(fileContent(previousPath), older.repeated(half));
        QCOMPARE(fileContent(logPath), handMadeBlock("3,2011-06-01T08:15:00Z,SHOWN")
                                           + handMadeBlock("4,2011-06-01T08:15:00Z,SHOWN"));
        const QStringList records = logger.readRecords();
        // 50,000 moved records plus 2 new ones. Reading goes through the previous file first, so
        // record 2 leads and record 4 ends the list.
        QCOMPARE(records.size(), half + 2);
        QCOMPARE(records.first(), QStringLiteral("2,2011-01-01T00:00:00Z,SHOWN"));
        QCOMPARE(records.last(), QStringLiteral("4,2011-06-01T08:15:00Z,SHOWN"));
    }

    // 200,000 events without an upload: the log never passes its bound, and each event
    // costs the one block it appends, whatever the log holds.
    void shouldKeepTheLogBoundedWithOneAppendPerEvent()
    {
        BannerAdLogger logger;
        LogCapture log;
        const qint64 before = bytesWritten();
        const int events = 200000;
        for (int i = 0; i < events; ++i)
            logger.logBannerShown(i);
        const qint64 written = bytesWritten() - before;
        // 200,000 events of 80 bytes are 16,000,000 bytes. The 4096 on top leave room for other
        // output such as the warning, but not for rewriting a file, which would take millions.
        QVERIFY2(written <= qint64(events) * BannerAdLogger::BlockSize + 4096, qPrintable(QString::number(written)));
        // Measured before readRecords(), which would itself write pending records. No event loop
        // has run either, so the logger must have written them during the calls.
        const qint64 kept = QFile(logPath).size() + QFile(previousPath).size();
        QCOMPARE(kept, qint64(BannerAdLogger::MaxRecords) * BannerAdLogger::BlockSize);
        const QStringList records = logger.readRecords();
        QCOMPARE(records.size(), BannerAdLogger::MaxRecords);
        QVERIFY(records.first().startsWith(QStringLiteral("100000,")));
        QVERIFY(records.last().startsWith(QStringLiteral("199999,")));
        // Records are dropped twice, at events 100,000 and 150,000, when a full previous file is
        // replaced. The warning still appears once.
        QCOMPARE(log.count(QStringLiteral("[Banner: WARN] The log holds 100000 records; the oldest are dropped.")), 1);
    }

    // A writer killed at any moment, again and again (also while it moves a full file
    // aside), leaves a log whose every record reads back.
    void shouldLeaveAReadableLogWhenKilledAtAnyPoint()
    {
        // The fixed seed gives the same series of waiting times on each run of the test. The six
        // writers continue one log, so later ones start on what a killed one left.
        QRandomGenerator random(6);
        for (int run = 0; run < 6; ++run) {
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(WriterArgument)});
            // A loaded machine can take a minute to start a program.
            QVERIFY(writer.waitForReadyRead(60000)); // it has begun writing
            QTest::qWait(int(random.bounded(50, 1200)));
            // A kill gives the writer no chance to run a destructor or flush, so what is on disk
            // is whatever its last write call left.
            writer.kill();
            QVERIFY(writer.waitForFinished(60000));
        }
        LogCapture log;
        BannerAdLogger logger;
        const QStringList records = logger.readRecords();
        QVERIFY(!records.isEmpty());
        QVERIFY(records.size() <= BannerAdLogger::MaxRecords);
        // An incomplete last block is cut off when a logger opens the file, so what remains has to
        // pass its digest check.
        QCOMPARE(log.count(QStringLiteral("[Banner: CRIT] Log record checksum error. Possibly the file is corrupted.")), 0);
        for (const QString& record : records)
            QVERIFY2(record.endsWith(QStringLiteral("Z,SHOWN")), qPrintable(record));
    }

    // A pipe, a folder or a link to nowhere at the log: events go on without waiting on
    // it, the node is left as it is, and the refusal is told once, not at every write.
    void shouldLeaveANodeAtTheLogAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a missing file") << "link";
    }

    void shouldLeaveANodeAtTheLogAlone()
    {
        QFETCH(QString, kind);
        const QByteArray name = QFile::encodeName(logPath);
        // Opening a pipe for writing blocks until someone reads from it, which would hang the test
        // here if the logger opened it the ordinary way.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(logPath));
        else
            QVERIFY(QFile::link(logPath + ".nowhere", logPath));
        // lstat looks at the node itself and does not follow a link, so the check works for a link
        // without a target and would notice its replacement by a file.
        struct stat before = {};
        QCOMPARE(::lstat(name.constData(), &before), 0);
        {
            // The block also ends the logger before the second lstat, so what it does at its end
            // is covered too.
            LogCapture log;
            BannerAdLogger logger;
            logger.logBannerShown(1);
            logger.flushPendingRecords();
            logger.logBannerShown(2);
            logger.flushPendingRecords();
            // A direct write meets the same node a third time and must not repeat the message
            // either.
            logger.writeRecord(QStringLiteral("3,2011-06-01T08:15:00Z,SHOWN"), logPath);
            QCOMPARE(log.count(QStringLiteral("[Banner: CRIT] Cannot open log file.")), 1);
            QCOMPARE(log.plainLines().filter(logPath).filter("is not written").size(), 1);
        }
        struct stat after = {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        // Writing through the link would have created its target.
        QVERIFY(!QFileInfo::exists(logPath + ".nowhere"));
        // The cleaning in init() can't remove a folder, so the node goes here. rmdir succeeds on
        // an empty folder alone, which also shows that nothing was put inside.
        QVERIFY(kind == "folder" ? QDir().rmdir(logPath) : QFile::remove(logPath));
    }

    void shouldRefuseATextThatDoesNotFitItsBlock()
    {
        BannerAdLogger logger;
        LogCapture log;
        // 48 characters would fill the text field with no zero byte left behind them. The record
        // is refused with one message, not shortened.
        logger.writeRecord(QString(48, QLatin1Char('x')));
        QCOMPARE(log.count(QStringLiteral("[Banner: CRIT]")), 1);
        QCOMPARE(QFile(logPath).size(), qint64(0));
    }
};

int main(int argc, char** argv)
{
    // Decided before any application object exists, because the writer makes its own
    // QCoreApplication and a process may have just one at a time.
    if (argc > 1 && qstrcmp(argv[1], WriterArgument) == 0)
        return writeEventsUntilKilled(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    BannerAdLoggerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "banneradloggertest.moc"
