// The service's copy of the user's address book follows the vCard file: loaded at start,
// loaded again when the file is written in place or replaced.
#include "AddressBook.h"
#include "AddressBookFile.h"
#include "Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

// A loaded machine can take many seconds to let a worker thread read, or to tell of a change.
const int LoadedMachineMs = 60000;

QByteArray cards(const QStringList& names)
{
    QByteArray text;
    for (const QString& name : names)
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name.toUtf8() + "\r\nTEL:040 1234567\r\nEND:VCARD\r\n";
    return text;
}

QStringList labels()
{
    QStringList names;
    for (const QtMobility::QContact& contact : AddressBook::contacts())
        names.append(contact.displayLabel());
    return names;
}

} // namespace

class AddressBookFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QDir().mkpath(Tavix::Paths::userDataDir()); }

    void shouldFollowTheFile_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("written in place") << false;
        QTest::newRow("replaced") << true;
    }

    void shouldFollowTheFile()
    {
        QFETCH(bool, replaced);
        const QString path = Tavix::Paths::addressBookFile();
        QFile::remove(path);
        AddressBook::clear();
        AddressBookFile book(path);
        QSignalSpy reloads(&book, &AddressBookFile::reloaded);
        if (replaced) {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cards({"Anna", "Bert"}));
            QVERIFY(file.commit());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cards({"Anna", "Bert"}));
        }
        // The file is read off the event loop: the book changes when the reading is done.
        QVERIFY2(QTest::qWaitFor([&] { return labels() == QStringList{"Anna", "Bert"}; }, LoadedMachineMs),
                 qPrintable(labels().join(", ")));
        QVERIFY(reloads.count() > 0);
        QCOMPARE(AddressBook::contacts().first().localId(), 1u);

        QFile::remove(path);
        QVERIFY2(QTest::qWaitFor([&] { return labels().isEmpty(); }, LoadedMachineMs), qPrintable(labels().join(", ")));
    }

    // A book just under the size limit is read off the event loop: a timer that should
    // tick every 10 ms is held up only for a small share of the reading. Were the book read
    // on the loop's own thread, one pause would last nearly the whole reading; beside a
    // worker thread the loop only waits its turn on a busy machine.
    void shouldKeepTheEventLoopAnsweringWhileALargeBookLoads()
    {
        const QString path = Tavix::Paths::addressBookFile();
        {
            const QByteArray card = cards({"Person Somebody-Long-Enough"});
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QByteArray block;
            while (block.size() < 1024 * 1024)
                block += card;
            while (file.size() + block.size() <= AddressBook::MaximumFileBytes)
                QCOMPARE(file.write(block), qint64(block.size()));
            QVERIFY(file.size() > 19 * 1024 * 1024);
        }
        AddressBook::clear();
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&] {
            longestGap = qMax(longestGap, sinceTick.restart());
        });
        sinceTick.start();
        ticker.start();
        QElapsedTimer reading;
        reading.start();
        AddressBookFile book(path);
        QSignalSpy reloads(&book, &AddressBookFile::reloaded);
        QVERIFY(reloads.wait(LoadedMachineMs));
        const qint64 read = reading.elapsed();
        QTest::qWait(50);
        ticker.stop();
        QVERIFY(AddressBook::contacts().size() > 100000);
        QVERIFY2(longestGap < read / 4,
                 qPrintable(QStringLiteral("the event loop stood still for %1 ms of %2 ms").arg(longestGap).arg(read)));
        QFile::remove(path);
        QVERIFY(QTest::qWaitFor([&] { return AddressBook::contacts().isEmpty(); }, LoadedMachineMs));
    }
};

QTEST_GUILESS_MAIN(AddressBookFileTest)
#include "addressbookfiletest.moc"
