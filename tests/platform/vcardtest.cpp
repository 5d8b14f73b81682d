// vCard 3.0 as the address book reads it and the contact page receives it: escaping,
// folding and line ends on writing, the same contact back on reading, bad cards skipped.
#include "AddressBook.h"
#include "LogCapture.h"
#include "QVersitContactExporter.h"
#include "QVersitWriter.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace QtMobility;

namespace {

// Every contact carries the same number and address, so tests differ only in the name they pass.
QContact sample(const QString& first, const QString& last)
{
    QContact contact;
    QContactName name;
    name.setFirstName(first);
    name.setLastName(last);
    contact.saveDetail(name);
    QContactPhoneNumber number;
    number.setNumber("+49 123");
    contact.saveDetail(number);
    QContactEmailAddress address;
    address.setEmailAddress("pat@example.org");
    contact.saveDetail(address);
    return contact;
}

// The bytes are taken only after waitForFinished() reports success. A failed export or write gives
// an empty array, which the checks on the text then reject.
QByteArray written(const QContact& contact)
{
    QVersitContactExporter exporter;
    if (!exporter.exportContacts({contact}, QVersitDocument::VCard30Type))
        return {};
    QByteArray out;
    QVersitWriter writer(&out);
    writer.startWriting(exporter.documents().value(0), QVersitDocument::VCard30Type);
    return writer.waitForFinished(-1) ? out : QByteArray();
}

QByteArray card(const QByteArray& name, const QByteArray& extra = QByteArray())
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:+49 123\r\n" + extra + "END:VCARD\r\n";
}

QByteArray cards(int first, int count)
{
    QByteArray text;
    for (int i = first; i < first + count; ++i)
        text += card("Person " + QByteArray::number(i));
    return text;
}

// Good cards filling at least the given number of bytes.
QByteArray book(int bytes)
{
    // Whole blocks of 1000 cards are appended, so the text never ends inside a card; it may exceed
    // the requested size by less than one block.
    const QByteArray block = cards(1, 1000);
    QByteArray text;
    text.reserve(bytes + block.size());
    while (text.size() < bytes)
        text += block;
    return text;
}

// How long the address book takes to read a file, in milliseconds.
qint64 readingMs(const QString& path, int* contacts = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    // The count goes back to the caller because a time alone proves little: a reader that gave up
    // on the file would be quick too.
    const int read = AddressBook::readVCardFile(path).size();
    if (contacts)
        *contacts = read;
    return timer.elapsed();
}

} // namespace

class VCardTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldEscapeSpecialCharactersAndEndLinesWithCrLf()
    {
        const QByteArray card = written(sample(QString::fromUtf8("Pat;\\é"), "Sam,\nple"));
        QVERIFY(card.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        // N puts the last name first. "Sam,", a line break and "ple" become Sam\,\nple with a
        // written backslash and n; the semicolon and backslash of the first name are each escaped
        // with a backslash; the three unused name parts leave ";;;".
        QVERIFY2(card.contains(QString::fromUtf8("N:Sam\\,\\nple;Pat\\;\\\\é;;;\r\n").toUtf8()), card.constData());
        QVERIFY(card.contains("TEL:+49 123\r\n"));
        QVERIFY(card.endsWith("END:VCARD\r\n"));
        // Equal counts mean that no line feed stands without its carriage return.
        QCOMPARE(card.count('\n'), card.count("\r\n"));
    }

    void shouldFoldLongLinesOutsideCharacters()
    {
        // The letter takes two bytes in UTF-8, so 100 of them make 200 bytes and the name has to
        // be folded. A fold between the two bytes of one letter would show as a different name
        // when the card is read back below.
        const QByteArray card = written(sample(QString::fromUtf8("é").repeated(100), "Long"));
        for (const QByteArray& line : card.split('\n'))
            QVERIFY2(line.size() <= 76, line.constData());  // 75 octets and the CR
        QCOMPARE(QVersitReader::toContact(QVersitReader::read(card).value(0)).detail(QContactName::DefinitionName),
                 sample(QString::fromUtf8("é").repeated(100), "Long").detail(QContactName::DefinitionName));
    }

    void shouldReadBackWhatItWrote()
    {
        const QContact contact = sample(QString::fromUtf8("Pat; \"Jr\", \\é"), "Sample");
        const QList<QVersitDocument> documents = QVersitReader::read(written(contact));
        QCOMPARE(documents.size(), 1);
        const QContact back = QVersitReader::toContact(documents.first());
        QCOMPARE(back.displayLabel(), contact.displayLabel());
        // Compares the lists element by element, so a lost, added or reordered detail fails as
        // well as a changed value.
        QCOMPARE(back.details(), QList<QContactDetail>(contact.details()));
    }

    void shouldLoadTheUsersBookAndSkipBadCards()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("contacts.vcf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Good and bad cards alternate: the first bad one has a line without a colon, the second
        // runs into the end of the file. Each must cost only itself, which gives two contacts and
        // two "skipped card" messages.
        file.write(written(sample("Pat", "Sample")) + "BEGIN:VCARD\r\nbroken line\r\nEND:VCARD\r\n"
                   + written(sample("Anna", "Berg")) + "BEGIN:VCARD\r\nFN:No end\r\n");
        file.close();
        // The book is shared by the whole process. It is emptied here so that the counts and ids
        // below start afresh, and again at the end so that no contact outlives the test.
        AddressBook::clear();
        LogCapture log;
        QCOMPARE(AddressBook::loadVCardFile(path), 2);
        QCOMPARE(AddressBook::contacts().size(), 2);
        QCOMPARE(AddressBook::contacts().at(1).displayLabel(), QString("Anna Berg"));
        // Ids count the cards kept, not the cards in the file: Anna's is the third card but gets
        // id 2.
        QCOMPARE(AddressBook::contacts().at(1).localId(), 2u);
        QCOMPARE(log.count("skipped card"), 2);
        QCOMPARE(AddressBook::loadVCardFile(dir.filePath("missing.vcf")), 0);
        AddressBook::clear();
    }

    // Damaged and oversized books: the readable cards are kept, every damaged card is
    // logged once with the line it starts on, and nothing takes long.
    void shouldKeepTheGoodCardsOfAHostileFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("sparseSize"); // grown with a hole to this size when > 0
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("logged");
        // The length has to be given, since a byte array made from the literal alone would stop at
        // the NUL and be empty.
        const QByteArray nul("\0", 1);
        QTest::newRow("a NUL byte in the second of 52 cards")
            << cards(1, 1) + card("Bad" + nul + "Name") + cards(3, 50) << qint64(0) << 51
            << "skipped card 2 (from line 6): a NUL byte on line 8";
        QTest::newRow("a NUL byte on a BEGIN line")
            << cards(1, 1) + "BEGIN:VC" + nul + "ARD\r\nFN:X\r\nEND:VCARD\r\n" + cards(3, 3) << qint64(0) << 4
            << "a NUL byte on line 6";
        QTest::newRow("a line without a value in the middle")
            << cards(1, 3) + card("Broken", "no colon here\r\n") + cards(5, 3) << qint64(0) << 6
            << "skipped card 4 (from line 16): a line without a value on line 20";
        // The BEGIN of the next card shows that card 3 was cut off. That next card must not be
        // lost with it: 2 + 2 are kept.
        QTest::newRow("a card without its end")
            << cards(1, 2) + "BEGIN:VCARD\r\nFN:Cut\r\n" + cards(4, 2) << qint64(0) << 4 << "card 3 (from line 11): no END:VCARD";
        // The long line stands outside a card, so it is passed over without a message.
        QTest::newRow("a 16 MB line without an end")
            << cards(1, 2) + "NOTE:" + QByteArray(16 * 1024 * 1024, 'x') << qint64(0) << 2 << QString();
        // Bare line feeds are accepted on reading, and a line starting with a blank continues the
        // one before.
        QTest::newRow("a folded value") << QByteArray("BEGIN:VCARD\nFN:Ann\n a Berg\nEND:VCARD\n") << qint64(0) << 1 << QString();
        // One byte over the limit refuses the file whole, so even the two good cards at its start
        // are not kept. The hole gives the size without writing that much data.
        QTest::newRow("above the size limit, sparse")
            << cards(1, 2) << AddressBook::MaximumFileBytes + 1 << 0 << "above the limit";
    }

    void shouldKeepTheGoodCardsOfAHostileFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, sparseSize);
        QFETCH(int, kept);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        const QString path = dir.filePath("contacts.vcf");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(text), qint64(text.size()));
            if (sparseSize > 0)
                QVERIFY(file.resize(sparseSize));
        }
        // Whatever it holds, a file costs no more than good cards of its size (or of a
        // megabyte, for a small one) read just before it: reading is linear and stops early.
        const QString goodPath = dir.filePath("good.vcf");
        {
            QFile file(goodPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray good = book(qMax(text.size(), 1024 * 1024));
            QCOMPARE(file.write(good), qint64(good.size()));
        }
        int goodCards = 0;
        const qint64 goodMs = readingMs(goodPath, &goodCards);
        // Guards the yardstick: a megabyte of these short cards holds far more than 1000, so a low
        // count would mean the good file was not read through.
        QVERIFY(goodCards > 1000);
        QElapsedTimer timer;
        timer.start();
        LogCapture log;
        const QList<QContact> contacts = AddressBook::readVCardFile(path);
        const qint64 hostileMs = timer.elapsed();
        // Twice the time leaves room for noise, and the extra millisecond covers elapsed()
        // counting whole milliseconds, where goodMs could be 0.
        QVERIFY2(hostileMs <= 2 * goodMs + 1,
                 qPrintable(QStringLiteral("%1 ms against %2 ms for good cards").arg(hostileMs).arg(goodMs)));
        QCOMPARE(contacts.size(), kept);
        if (kept > 1) {
            // The last id equals the number kept, so skipped cards leave no gaps. Rows with one
            // contact or none are left out, as their last contact is missing or is not a "Person".
            QCOMPARE(contacts.last().localId(), QContactLocalId(kept));
            QVERIFY(contacts.last().displayLabel().startsWith("Person"));
        }
        // Its own lines, and the file's when it refuses the file whole.
        const QStringList errors = log.plainLines().filter(
            QRegularExpression("Address book|" + QRegularExpression::escape(path + " is not read")));
        // A damaged book gives exactly one message, and rows with no expected text must log none.
        QCOMPARE(errors.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty())
            QVERIFY2(errors.first().contains(logged), qPrintable(errors.first()));
    }
};

QTEST_GUILESS_MAIN(VCardTest)
#include "vcardtest.moc"
