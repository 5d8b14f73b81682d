// vCard 3.0 as the address book reads it and the contact page receives it: escaping,
// folding and line ends on writing, the same contact back on reading, bad cards skipped.
#include "AddressBook.h"
#include "LogCapture.h"
#include "QVersitContactExporter.h"
#include "QVersitWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace QtMobility;

namespace {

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

} // namespace

class VCardTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldEscapeSpecialCharactersAndEndLinesWithCrLf()
    {
        const QByteArray card = written(sample(QString::fromUtf8("Pat;\\é"), "Sam,\nple"));
        QVERIFY(card.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        QVERIFY2(card.contains(QString::fromUtf8("N:Sam\\,\\nple;Pat\\;\\\\é;;;\r\n").toUtf8()), card.constData());
        QVERIFY(card.contains("TEL:+49 123\r\n"));
        QVERIFY(card.endsWith("END:VCARD\r\n"));
        QCOMPARE(card.count('\n'), card.count("\r\n"));
    }

    void shouldFoldLongLinesOutsideCharacters()
    {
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
        QCOMPARE(back.details(), QList<QContactDetail>(contact.details()));
    }

    void shouldLoadTheUsersBookAndSkipBadCards()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("contacts.vcf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written(sample("Pat", "Sample")) + "BEGIN:VCARD\r\nbroken line\r\nEND:VCARD\r\n"
                   + written(sample("Anna", "Berg")) + "BEGIN:VCARD\r\nFN:No end\r\n");
        file.close();
        AddressBook::clear();
        LogCapture log;
        QCOMPARE(AddressBook::loadVCardFile(path), 2);
        QCOMPARE(AddressBook::contacts().size(), 2);
        QCOMPARE(AddressBook::contacts().at(1).displayLabel(), QString("Anna Berg"));
        QCOMPARE(AddressBook::contacts().at(1).localId(), 2u);
        QCOMPARE(log.count("skipped card"), 2);
        QCOMPARE(AddressBook::loadVCardFile(dir.filePath("missing.vcf")), 0);
        AddressBook::clear();
    }
};

QTEST_GUILESS_MAIN(VCardTest)
#include "vcardtest.moc"
